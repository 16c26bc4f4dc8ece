#!/usr/bin/env bash
# Starts the content server and the app (script mode, offscreen) from an installed tree ROOT whose
# programs are in ROOT/BIN, and checks that the front page fills from that server: the programs read
# their data from the tree alone. Used on a `cmake --install` prefix and on unpacked .deb files.
#   packaging/run_installed.sh ROOT BIN WORK
set -euo pipefail
root="$1"
bin="$root/$2"
work="$3"
mkdir -p "$work"
server_pid=""
app_pid=""
finish() {
  for pid in $app_pid $server_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $app_pid $server_pid; do wait "$pid" 2>/dev/null || true; done
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/server.log "$work"/app.log; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
  exit 1
}
# Waits up to 60 s for a command to succeed, while the process given still runs.
wait_for() {
  local pid="$1"
  shift
  for _ in $(seq 1 600); do
    if "$@"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$bin/zandvoeter-server" --port 0 --data "$work/server-data" >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
wait_for "$server_pid" grep -q "listening on" "$work/server.out" || fail "the server did not start"
base="$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$work/server.out" | head -n 1)"
# The feed is built from the sample content installed beside the server.
curl -fsS -o "$work/feed.xml" "${base}site/rss.php?tem=ZDV_RSS_APP_ALL" || fail "the server gave no feed"
grep -q "<item>" "$work/feed.xml" || fail "the feed has no items: no content found"

[ -x "$bin/zandvoeter" ] || { echo "no app in this tree: the server alone ran"; exit 0; }
# The installed edition settings, pointed at this server.
sed "s|http://127.0.0.1:847[01]/\?|$base|" "$root/share/zandvoeter/zandvoeter.ini" >"$work/settings.ini"
script="$work/script.txt"
: >"$script"
for i in $(seq 1 120); do printf 'wait 500\ntree %s/tree.txt\n' "$work" >>"$script"; done
echo quit >>"$script"
QT_QPA_PLATFORM=offscreen ZDV_DATA_DIR="$work/app-data" \
  "$bin/zandvoeter" --script "$script" --settings "$work/settings.ini" >"$work/app.log" 2>&1 &
app_pid=$!
front_page() { grep -q "gestart true" "$work/tree.txt" 2>/dev/null && grep -q 'categorie_txt text.*"Algemeen"' "$work/tree.txt"; }
wait_for "$app_pid" front_page || fail "the app did not show the front page from the server"
echo "server and app ran from $root"
