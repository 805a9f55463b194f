#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the packages and the run
# scripts use. Packages are named as Debian installs them (what `dpkg-query -W`
# knows), so that once everything is there this script reads only the local
# package database and never touches the network: a shop machine without one
# still runs the README's commands.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-svg-dev qt6-tools-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libcpp-httplib-dev libssl-dev zlib1g-dev
  libicu-dev libxlsxwriter-dev libquazip1-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format-14
  fonts-noto-cjk xvfb xauth imagemagick xdotool
  poppler-utils libminizip-dev libfreexl-dev
  postgresql postgresql-contrib libpq-dev
  dpkg-dev fakeroot file lintian systemd
)
missing=()
for p in "${PKGS[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = "installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
