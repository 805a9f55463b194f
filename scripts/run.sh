#!/usr/bin/env bash
# Installs what is missing, builds, starts the server on loopback with the demo
# account set, then the desktop client. Without a display (or before the client
# exists) the server runs in the foreground.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release shopdesk-server shopdesk
DATA="${SHOPDESK_DATA:-$PWD/run-data}"
LISTEN="${SHOPDESK_LISTEN:-127.0.0.1:7350}"
SERVER=build/release/src/server/shopdesk-server
CLIENT=build/release/src/client/shopdesk

if [ ! -x "$CLIENT" ]; then
  echo "Starting the server in the foreground; stop it with Ctrl+C."
  exec "$SERVER" --data "$DATA" --listen "$LISTEN"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available. Run the client under a virtual display:"
  echo "    $SERVER --data \"$DATA\" --listen $LISTEN &"
  echo "    xvfb-run -a $CLIENT"
  echo "or the server alone (stop it with Ctrl+C):"
  exec "$SERVER" --data "$DATA" --listen "$LISTEN"
fi

"$SERVER" --data "$DATA" --listen "$LISTEN" &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  (exec 3<>"/dev/tcp/${LISTEN%:*}/${LISTEN##*:}") 2>/dev/null && break
  sleep 0.1
done
"$CLIENT"
