#!/usr/bin/env bash
# Builds the two Debian packages (shopdesk-server, shopdesk-client) from a
# release build into build/release/packages, and checks them with lintian.
# Usage: scripts/package.sh [build kind, default release]
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
bash scripts/deps.sh
bash scripts/build.sh "$kind" shopdesk-server shopdesk
out="build/$kind/packages"
rm -rf "$out"
mkdir -p "$out"
(cd "build/$kind" && cpack -G DEB -B "$PWD/packages" > packages/cpack.log 2>&1) || { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb
# Errors fail the build; warnings are shown.
lintian --fail-on error --suppress-tags-from-file packaging/lintian-suppressed "$out"/*.deb
