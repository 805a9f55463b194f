#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds] [target...]   (default 60 seconds each; targets: jetsql request)
# Builds the libFuzzer targets with clang and runs each for the given time:
#   jetsql   the Jet SQL parser and translator
#   request  the HTTP front's handling of a request (path, session, token, JSON body)
#            against a real server core on a temporary data root
# New interesting inputs collect in build/fuzz/<target>-corpus; crashes land in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(jetsql request)
out=build/fuzz
mkdir -p "$out/obj"
read -r -a qt_flags <<< "$(pkg-config --cflags Qt6Core cpp-httplib libpq)"
# Every folder of the server and src/common on the include path, whichever
# way a file names the headers of its neighbours.
includes=()
while IFS= read -r d; do includes+=("-I$d"); done < <(find src/server src/common -type d | sort)
# The same strict Qt string defines as the CMake build (cmake/Hygiene.cmake).
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_CAST_FROM_BYTEARRAY -DQT_NO_URL_CAST_FROM_STRING
       -DQT_NO_NARROWING_CONVERSIONS_IN_CONNECT "${includes[@]}" "${qt_flags[@]}"
       "-DSHOPDESK_VERSION=\"$(sed -n 's/^project(ShopDesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)\"")

# Compiles a source once (again when it or any header of ours is newer) and prints its object.
object() {
  local src="$1" obj="$out/obj/$(echo "${1%.cpp}" | tr '/' '_').o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find src/server src/common -name '*.h' -newer "$obj" | head -1)" ]; then
    clang++ "${flags[@]}" -c "$src" -o "$obj" >&2
  fi
  echo "$obj"
}

# The seeds in the repository are the shapes that matter (nested parentheses,
# joins, subqueries, unions), written by hand; beside them, when there is
# one, the corpus kept from longer runs (merged to the inputs that add
# coverage). A dictionary of the dialect's words, when there is one, lets
# mutations keep to its structure.
run() {
  local name="$1" corpus="$out/$1-corpus" seeds="$2" dict=()
  mkdir -p "$corpus"
  cp -n "$seeds"/* "$corpus/" 2>/dev/null || true
  [ -d "$seeds/../corpus" ] && cp -n "$seeds/../corpus"/* "$corpus/" 2>/dev/null || true
  [ -f "$seeds/../$name.dict" ] && dict=(-dict="$PWD/$seeds/../$name.dict")
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
      "${dict[@]}" -print_final_stats=1 "$name-corpus")
}

for target in "${targets[@]}"; do
  case "$target" in
    jetsql)
      objs=()
      # the translator, and the text order of src/common its sort collation uses
      for src in src/server/jetsql/*.cpp src/common/TextOrder.cpp; do objs+=("$(object "$src")"); done
      clang++ "${flags[@]}" -fsanitize=fuzzer tests/jetsql/fuzz/ParserFuzz.cpp "${objs[@]}" \
        $(pkg-config --libs Qt6Core) -lsqlite3 -licui18n -licuuc -o "$out/jetsql_fuzz"
      run jetsql tests/jetsql/fuzz/seeds ;;
    request)
      # The PostgreSQL setup script, compiled in as the CMake build does it.
      setup="$out/PostgresSetupSql.cpp"
      if [ ! -f "$setup" ] || [ src/server/jetsql/PostgresSetup.sql -nt "$setup" ]; then
        awk -v sql=src/server/jetsql/PostgresSetup.sql '{
              at = index($0, "@JETSQL_PG_SETUP_SQL@")
              if (at == 0) { print; next }
              printf "%s", substr($0, 1, at - 1)
              while ((getline line < sql) > 0) print line
              print substr($0, at + length("@JETSQL_PG_SETUP_SQL@"))
            }' src/server/jetsql/PostgresSetupSql.cpp.in > "$setup"
      fi
      objs=("$(object "$setup")")
      # every source of src/common and of the server (in whatever folder) but the program's main
      while IFS= read -r src; do objs+=("$(object "$src")"); done \
        < <(find src/common src/server -name '*.cpp' ! -name main.cpp | sort)
      clang++ "${flags[@]}" -fsanitize=fuzzer tests/server/fuzz/RequestFuzz.cpp "${objs[@]}" \
        $(pkg-config --libs Qt6Core cpp-httplib libpq) -lsqlite3 -licui18n -licuuc -lssl -lcrypto -o "$out/request_fuzz"
      run request tests/server/fuzz/seeds ;;
    *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
  esac
done
