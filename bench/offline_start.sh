#!/usr/bin/env bash
# A start without a connection against one with it, on the real app (offscreen) and the demo
# server, in one run: a first start fills the data folder, then RUNS starts each with the server
# up and with it stopped. Each start writes `front_page_ms` once its front page is complete.
#
#   bench/offline_start.sh [BUILD_DIR] [RUNS]
#
# The last line reads "online_front_page_ms N offline_front_page_ms N" (the medians).
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
app="$build/bin/zandvoeter"
server_bin="$build/bin/zandvoeter-server"
work="$(mktemp -d)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
trap 'stop_server; rm -rf "$work"' EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
export QT_QPA_PLATFORM=offscreen
# shellcheck source=bench/demo_server.sh
source "$(dirname "$0")/demo_server.sh"
mkdir -p "$work/server" "$work/data"

# The server on a fixed free port, so that a restart answers at the same address.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
base="http://127.0.0.1:$port/"
start_server() {
  "$server_bin" --port "$port" --data "$work/server" >>"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    curl -fs "${base}health" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the demo server did not start" >&2
  exit 1
}
write_app_settings "$base" "$work/settings.ini"
one_start() {
  printf 'until compleet true\nstats %s\nquit\n' "$work/stats.txt" >"$work/script.txt"
  "$app" --settings "$work/settings.ini" --data "$work/data" --script "$work/script.txt" >/dev/null 2>&1
  sed -n 's/^front_page_ms //p' "$work/stats.txt"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_server
one_start >/dev/null
online=()
offline=()
for _ in $(seq 1 "$runs"); do
  online+=("$(one_start)")
  stop_server
  offline+=("$(one_start)")
  start_server
done
on="$(printf '%s\n' "${online[@]}" | median)"
off="$(printf '%s\n' "${offline[@]}" | median)"
echo "front page complete, median of $runs: online ${on} ms (${online[*]}), offline from the kept copy ${off} ms (${offline[*]})"
echo "online_front_page_ms $on offline_front_page_ms $off"
