#!/usr/bin/env bash
# Builds the app, starts the demo server and opens the app's window. Without a display the app
# runs a short script under Xvfb and writes its screenshots to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
mkdir -p out

# Chromium's sandbox refuses to run as root; Xvfb has no GPU.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

if [ -x build/bin/zandvoeter-server ]; then
  mkdir -p out/server-data
  build/bin/zandvoeter-server --port 8470 --data out/server-data >out/server.log 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    if curl -fsS -o /dev/null http://127.0.0.1:8470/health; then break; fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "the demo server did not start, see out/server.log" >&2
      server_pid=""
      break
    fi
    sleep 0.1
  done
else
  echo "no demo server built (build/bin/zandvoeter-server); the app runs without it" >&2
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/bin/zandvoeter "$@"
else
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
  cat >out/demo-script.txt <<SCRIPT
wait 1000
shot out/splash.png
wait 4000
shot out/start.png
tree out/start.txt
tap 200 300
wait 1500
shot out/article.png
back
wait 800
tap 298 33
wait 1500
shot out/menu.png
tap 298 500
wait 1200
back
wait 300
shot out/exit.png
quit
SCRIPT
  xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/zandvoeter --script out/demo-script.txt "$@"
  echo "No display: the screenshots are in out/ (splash, start, article, menu, exit) with the display tree in out/start.txt"
fi
