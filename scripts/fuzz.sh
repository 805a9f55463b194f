#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds]   (default 60)
# Builds the libFuzzer target of the Jet SQL parser with clang and runs it.
# New interesting inputs collect in build/fuzz/corpus; crashes land in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build/fuzz
mkdir -p "$out/obj" "$out/corpus"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -Isrc/server)
objs=()
for src in src/server/jetsql/*.cpp; do
  obj="$out/obj/$(basename "${src%.cpp}").o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find src/server/jetsql -name '*.h' -newer "$obj")" ]; then
    clang++ "${flags[@]}" -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done
clang++ "${flags[@]}" -fsanitize=fuzzer tests/jetsql/fuzz/ParserFuzz.cpp "${objs[@]}" -lsqlite3 -licui18n -licuuc -o "$out/jetsql_fuzz"
cp -n tests/jetsql/fuzz/seeds/* "$out/corpus/" 2>/dev/null || true
cd "$out"
./jetsql_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=5 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus
