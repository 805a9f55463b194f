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
# Precompiled headers (cmake/Hygiene.cmake) are cached only so: their defines
# and time macros are not compared, and the .gch made just before a compile
# does not count as a header changed too recently to trust.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Warnings are errors for CI (CI set to anything but false/0, or
# SHOPDESK_WERROR=ON): then the folder is configured afresh every time, its
# cache dropped, so that neither an option left from an earlier configure
# nor a folder first configured without CI turns the check off. Elsewhere a
# folder is configured once, and keeps what it was configured with.
werror=OFF
case "${CI:-}" in ""|false|0) ;; *) werror=ON ;; esac
[ "${SHOPDESK_WERROR:-}" = ON ] && werror=ON
if [ "$werror" = ON ]; then
  cmake --fresh -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "${launcher[@]}" -DSHOPDESK_WERROR=ON
elif [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "${launcher[@]}" -DSHOPDESK_WERROR=OFF
fi
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
