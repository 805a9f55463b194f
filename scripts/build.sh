#!/usr/bin/env bash
# Usage: scripts/build.sh [release|asan|tsan] [ninja targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"; shift || true
case "$kind" in
  release) type=RelWithDebInfo; extra=(-DSHOPDESK_SANITIZE=OFF) ;;
  asan)    type=Debug;          extra=(-DSHOPDESK_SANITIZE=ON) ;;
  tsan)    type=Debug;          extra=(-DSHOPDESK_TSAN=ON -DSHOPDESK_BENCHMARKS=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
dir="build/$kind"
launcher=()
# Paths relative to the checkout, so that every clone and worktree of the
# project shares one compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "${launcher[@]}" \
        -DSHOPDESK_WERROR="${CI:+ON}"
fi
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
