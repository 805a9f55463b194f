#!/usr/bin/env bash
# Usage: scripts/format-check.sh [git revision] | --lines REVISION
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
if [ "${1:-}" = "--lines" ]; then
  # Only the lines changed since the revision (committed): what a change
  # wrote must be formatted, the untouched lines of older files are left.
  [ $# -eq 2 ] || { echo "usage: $0 --lines REVISION" >&2; exit 2; }
  if ! git rev-parse --verify --quiet "$2^{commit}" >/dev/null; then
    # a shallow clone that lacks the revision: say so rather than fail
    echo "revision $2 is not in this clone: changed lines not checked" >&2
    exit 0
  fi
  out="$(git clang-format-14 --binary "$format" --style file --diff "$2" HEAD -- "${dirs[@]}" 2>&1)" || true
  if grep -q '^diff --git' <<<"$out"; then
    printf '%s\n' "$out" >&2
    echo "lines changed since $2 differ from .clang-format (git clang-format-14 $2 mends them)" >&2
    exit 1
  fi
  echo "lines changed since $2: all formatted"
  exit 0
fi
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
