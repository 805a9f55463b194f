#!/usr/bin/env bash
# Usage: scripts/format-check.sh [git revision]
# Checks that the C++ files under src/, tests/ and benchmarks/ match the house
# style (.clang-format, with clang-format 14 as Debian ships it): with a
# revision, the files changed since it (and still there); without, every
# tracked file. Lists the files that differ and fails when there are any;
# `clang-format-14 -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null || { echo "$format is missing (scripts/deps.sh installs it)" >&2; exit 2; }
dirs=(src tests benchmarks)
patterns=()
for d in "${dirs[@]}"; do patterns+=("$d/*.cpp" "$d/*.h"); done
if [ $# -gt 0 ]; then
  git rev-parse --verify --quiet "$1^{commit}" >/dev/null || { echo "not a revision: $1" >&2; exit 2; }
  # changed since the revision, committed or not, deleted files left out
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- "${patterns[@]}")
else
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}" >&2
  echo "${#bad[@]} of ${#files[@]} files differ from .clang-format" >&2
  exit 1
fi
echo "${#files[@]} files checked, all formatted"
