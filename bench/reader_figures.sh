#!/usr/bin/env bash
# What a reader feels, measured on the real app (offscreen) against the demo server, in one run:
# frames drawn while the menu covers the running slider, the CPU time of the front page with its
# slider running, and the network bytes of a second start with the same data folder.
#
#   bench/reader_figures.sh [BUILD_DIR] [APP_BINARY]
#
# The last line reads
# "menu_frames_per_10s N slider_cpu_ms_per_10s N second_start_net_bytes N first_start_net_bytes N".
set -euo pipefail
build="${1:-build}"
app="${2:-$build/bin/zandvoeter}"
server_bin="$build/bin/zandvoeter-server"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
export QT_QPA_PLATFORM=offscreen
# shellcheck source=bench/demo_server.sh
source "$(dirname "$0")/demo_server.sh"

mkdir -p "$work/server" "$work/data"
"$server_bin" --port 0 --data "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
base="$(server_base "$work/server.log")"
write_app_settings "$base" "$work/settings.ini"

# One start: the front page complete, 10 s of it with the slider running, the menu opened over
# it, 10 s of that.
run() {
  local tag="$1"
  cat >"$work/$tag.txt" <<SCRIPT
wait 9000
stats $work/$tag-0.txt
wait 10000
stats $work/$tag-front.txt
tap 298 33
wait 1500
stats $work/$tag-1.txt
wait 10000
stats $work/$tag-menu.txt
quit
SCRIPT
  "$app" --settings "$work/settings.ini" --data "$work/data" --script "$work/$tag.txt" >/dev/null 2>&1
}
value() { sed -n "s/^$2 //p" "$work/$1.txt"; }

run first
run second
menu_frames="$(value first-menu frames)"
slider_cpu="$(value first-front cpu_ms)"
first_bytes="$(value first-menu net_bytes)"
second_bytes="$(value second-menu net_bytes)"
echo "menu open over the running slider: $menu_frames frames in 10 s (goal <= 20);" \
  "second start: $(value second-menu frames) frames"
echo "front page with the slider running, 480x800: $slider_cpu ms CPU in 10 s (goal <= 300);" \
  "second start: $(value second-front cpu_ms) ms"
if [ -n "$first_bytes" ] && [ "$first_bytes" -gt 0 ]; then
  echo "network bytes of reply bodies: first start $first_bytes, second start with the same data folder" \
    "$second_bytes ($(awk "BEGIN { printf \"%.2f\", $second_bytes / $first_bytes }")x, goal <= 0.3x)"
fi
echo "menu_frames_per_10s $menu_frames slider_cpu_ms_per_10s $slider_cpu" \
  "second_start_net_bytes ${second_bytes:-0} first_start_net_bytes ${first_bytes:-0}"
