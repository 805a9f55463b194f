#!/usr/bin/env bash
# Once scripts/deps.sh has installed everything, a second run must find every
# package installed and reach for neither apt-get nor sudo (a shop machine
# without a network runs the README's commands too). apt-get and sudo are
# replaced by stand-ins that note being called and fail.
set -euo pipefail
root="$1"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "$0 $*" >> "%s/called"\nexit 1\n' "$fake" > "$fake/$tool"
  chmod +x "$fake/$tool"
done
if ! PATH="$fake:$PATH" bash "$root/scripts/deps.sh" > "$fake/out" 2>&1; then
  echo "deps.sh failed:"; cat "$fake/out"; exit 1
fi
if [ -e "$fake/called" ]; then
  echo "deps.sh reached for the package manager although everything is installed:"
  cat "$fake/called" "$fake/out"
  exit 1
fi
echo "deps.sh: nothing to install, no package manager called"
