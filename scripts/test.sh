#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs the
# whole suite (with a throwaway PostgreSQL cluster for the translator's
# PostgreSQL cases, stopped and removed afterwards whatever happens); runs each
# fuzz target for a minute; runs the server's tests once more under
# ThreadSanitizer (a small separate build of the server and its tests only);
# then checks that every C++ file matches .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh asan
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
source scripts/pg_cluster.sh
pg_cluster_start
(cd build/asan && ctest --output-on-failure -j "$(nproc)" --timeout 600)
pg_cluster_stop

# A minute of fuzzing for each target, from the seeds kept in the repository:
# a crash, a hang or an unbounded allocation fails the run.
bash scripts/fuzz.sh 60

bash scripts/build.sh tsan server_tests
# Tests that fork a server process are left to the run above: ThreadSanitizer
# does not follow threads started after a fork.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/server/tsan.supp" \
  build/tsan/tests/server/server_tests --gtest_filter='-CrashSafety.*:CleanStop.*'

# Every C++ file in the house format (.clang-format, clang-format 14).
bash scripts/format-check.sh
