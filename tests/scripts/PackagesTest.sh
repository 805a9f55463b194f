#!/usr/bin/env bash
# The two Debian packages as a shop gets them: made by cpack from this build,
# holding what each should, unpacked into a scratch root (dpkg-deb -x) where
# the server starts from its packaged configuration on loopback, answers
# /v1/health and stops cleanly on SIGTERM; systemd accepts the unit; lintian
# finds no error.
# Usage: PackagesTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkgs" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
server_deb=$(ls "$work"/pkgs/shopdesk-server_*.deb) || fail "no server package"
client_deb=$(ls "$work"/pkgs/shopdesk-client_*.deb) || fail "no client package"

# What each package holds and depends on (libraries found by dpkg-shlibdeps).
contents() { dpkg-deb -c "$1" | awk '{print $6}'; }
for f in ./usr/bin/shopdesk-server ./lib/systemd/system/shopdesk-server.service ./etc/shopdesk/server.conf \
         ./usr/share/doc/shopdesk-server/copyright; do
  contents "$server_deb" | grep -qx "$f" || fail "$f missing from the server package"
done
for f in ./usr/bin/shopdesk ./usr/share/applications/shopdesk.desktop ./usr/share/icons/hicolor/48x48/apps/shopdesk.png \
         ./usr/share/icons/hicolor/scalable/apps/shopdesk.svg ./usr/share/shopdesk/help/index.html \
         ./usr/share/shopdesk/help/bills.html ./usr/share/doc/shopdesk-client/copyright; do
  contents "$client_deb" | grep -qx "$f" || fail "$f missing from the client package"
done
dpkg-deb -I "$server_deb" conffiles | grep -qx /etc/shopdesk/server.conf || fail "server.conf is not a conffile"
server_depends=$(dpkg-deb -f "$server_deb" Depends)
client_depends=$(dpkg-deb -f "$client_deb" Depends)
for d in adduser libsqlite3-0 libssl3 libpq5 libqt6core6; do
  [[ "$server_depends" == *"$d"* ]] || fail "the server package does not depend on $d: $server_depends"
done
for d in libqt6widgets6 libqt6network6 qt6-translations-l10n fonts-noto-cjk; do
  [[ "$client_depends" == *"$d"* ]] || fail "the client package does not depend on $d: $client_depends"
done

# Unpacked, the programs run from their packaged places.
root="$work/root"
dpkg-deb -x "$server_deb" "$root"
dpkg-deb -x "$client_deb" "$root"
"$root/usr/bin/shopdesk" --version | grep -q "^shopdesk [0-9]" || fail "shopdesk --version"
"$root/usr/bin/shopdesk-server" --version | grep -q "^shopdesk-server [0-9]" || fail "shopdesk-server --version"
grep -q '^Icon=shopdesk$' "$root/usr/share/applications/shopdesk.desktop" || fail "the desktop entry names no icon"

"$root/usr/bin/shopdesk-server" --config "$root/etc/shopdesk/server.conf" --data "$work/data" \
    --listen 127.0.0.1:0 > "$work/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 300); do
  port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.out" | head -1 | sed 's/.*://') || true
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.out"; fail "the unpacked server ended"; }
  sleep 0.2
done
[ -n "$port" ] || { cat "$work/server.out"; fail "the unpacked server did not come up"; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /v1/health HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n' >&3
answer=$(cat <&3)
exec 3>&-
[[ "$answer" == *'"status":"ok"'* ]] || fail "health: $answer"
grep -q "backups daily at 02:00" "$work/data/server.log" || fail "the packaged configuration was not read: $(cat "$work/data/server.log")"
kill -TERM "$server_pid"
for _ in $(seq 1 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server_pid" 2>/dev/null; then fail "the server did not stop within 10 s of SIGTERM"; fi
wait "$server_pid" || fail "the server's exit status after SIGTERM: $?"
server_pid=""

# systemd accepts the unit (the program it starts is taken from the scratch root).
if command -v systemd-analyze > /dev/null; then
  mkdir -p "$work/unit"
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$root/lib/systemd/system/shopdesk-server.service" \
      > "$work/unit/shopdesk-server.service"
  systemd-analyze verify "$work/unit/shopdesk-server.service" > "$work/verify.out" 2>&1 \
    || { cat "$work/verify.out"; fail "systemd-analyze verify"; }
  if grep -v "^$" "$work/verify.out" | grep -q .; then cat "$work/verify.out"; fail "systemd-analyze verify complained"; fi
fi

if command -v lintian > /dev/null; then
  lintian --fail-on error --suppress-tags-from-file "$src/packaging/lintian-suppressed" "$server_deb" "$client_deb" \
    || fail "lintian"
fi
echo "packages: made, unpacked, server started and stopped, unit verified, lintian clean"
