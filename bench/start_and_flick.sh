#!/usr/bin/env bash
# Two figures of the real app (offscreen) against the demo server, in one run:
# - the network's share of a first start: front_page_ms with every reply held DELAY ms (50 by
#   default) minus front_page_ms with none, each the median of RUNS starts, the two kinds taken in
#   turn so that the machine's drift falls on both;
# - what a flick of the front page's list paints: painted_px per frame over three flicks.
#
#   bench/start_and_flick.sh [BUILD_DIR] [RUNS] [DELAY]
#
# The last line reads
# "front_page_ms_0 N front_page_ms_delayed N network_share_ms N flick_frames N flick_painted_px_per_frame N".
set -euo pipefail
build="${1:-build}"
runs="${2:-3}"
delay="${3:-50}"
app="$build/bin/zandvoeter"
server_bin="$build/bin/zandvoeter-server"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
export QT_QPA_PLATFORM=offscreen
# shellcheck source=bench/demo_server.sh
source "$(dirname "$0")/demo_server.sh"

# A demo server whose replies wait $2 ms; its settings file for the app goes to $1.ini.
serve() {
  local tag="$1" ms="$2" base=""
  mkdir -p "$work/$tag"
  "$server_bin" --port 0 --data "$work/$tag" --delay-ms "$ms" >"$work/$tag.log" 2>&1 &
  pids+=($!)
  base="$(server_base "$work/$tag.log")"
  write_app_settings "$base" "$work/$tag.ini"
}
serve plain 0
serve delayed "$delay"

# A first start (a fresh data folder, so nothing comes from a cache) up to the front page.
start() {
  local tag="$1" n="$2"
  rm -rf "$work/data-$tag-$n"
  cat >"$work/start.txt" <<SCRIPT
wait 8000
stats $work/$tag-$n.txt
quit
SCRIPT
  "$app" --settings "$work/$tag.ini" --data "$work/data-$tag-$n" --script "$work/start.txt" >/dev/null 2>&1
  sed -n 's/^front_page_ms //p' "$work/$tag-$n.txt"
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : int((v[NR/2]+v[NR/2+1])/2)}'; }
plain=(); delayed=()
for n in $(seq 1 "$runs"); do
  plain+=("$(start plain "$n")")
  delayed+=("$(start delayed "$n")")
done
p0="$(printf '%s\n' "${plain[@]}" | median)"
p1="$(printf '%s\n' "${delayed[@]}" | median)"
echo "front_page_ms with replies at once: ${plain[*]} (median $p0)"
echo "front_page_ms with replies held $delay ms: ${delayed[*]} (median $p1)"
echo "the network's share at $delay ms a reply: $((p1 - p0)) ms"

# Three flicks of the list once the front page is in.
flicks=""
for _ in 1 2 3; do flicks+=$'drag 160 400 160 160 200\nwait 1000\n'; done
cat >"$work/flick.txt" <<SCRIPT
wait 8000
stats $work/flick-0.txt
${flicks}stats $work/flick-1.txt
quit
SCRIPT
"$app" --settings "$work/plain.ini" --data "$work/data-flick" --script "$work/flick.txt" >/dev/null 2>&1
frames="$(sed -n 's/^frames //p' "$work/flick-1.txt")"
painted="$(sed -n 's/^painted_px //p' "$work/flick-1.txt")"
per_frame=$((frames > 0 ? painted / frames : 0))
echo "three flicks: $frames frames, $painted pixels painted, $per_frame a frame"
echo "front_page_ms_0 $p0 front_page_ms_delayed $p1 network_share_ms $((p1 - p0))" \
  "flick_frames $frames flick_painted_px_per_frame $per_frame"
