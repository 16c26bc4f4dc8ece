#!/usr/bin/env bash
# What a web page costs the rest of the app, in one run of the real app under Xvfb against the demo
# server: the app's CPU per 10 s (measured over two of the slider's 6 s pictures) with the
# front-page slider running before any page and after an article, the CPU per frame of three flicks
# before any page and after one, and, after a visit to every screen and back to the front page, the
# memory of the app and of its web processes.
# Usage: bench/web_views.sh [BUILD_DIR] [OUT_DIR] [WxH]   (defaults: build, out/web-views, 480x800)
# Not a test: the figures depend on the machine; compare them within one run.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
b=${1:-$top/build}; out=${2:-$top/out/web-views}; size=${3:-480x800}
app=$b/bin/zandvoeter; srv=$b/bin/zandvoeter-server
[ -x "$app" ] && [ -x "$srv" ] || { echo "web_views: build the app first (no $app or $srv)"; exit 1; }
mkdir -p "$out"; out=$(cd "$out" && pwd); rm -f "$out"/*.stats "$out"/memory.txt
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
data=$(mktemp -d); spid=""; apid=""
trap '[ -n "$apid" ] && kill $apid 2>/dev/null; [ -n "$spid" ] && kill $spid 2>/dev/null; rm -rf "$data"' EXIT
( cd "$top" && exec "$srv" --port "$port" --data "$data/server" >"$out/server.log" 2>&1 ) & spid=$!
for _ in $(seq 1 100); do curl -fsS -o /dev/null "http://127.0.0.1:$port/health" 2>/dev/null && break; sleep 0.1; done
sed "s#127.0.0.1:8470#127.0.0.1:$port#g; s#127.0.0.1:8471#127.0.0.1:1#g" "$top/assets/zandvoeter.ini" >"$out/bench.ini"

# Canvas units; the rows of the front page start under the slider. Three flicks, since one is noisy.
flicks=""; for _ in 1 2 3; do flicks+=$'drag 160 400 160 160 200\nwait 1000\n'; done
cat >"$out/script.txt" <<SCRIPT
wait 9000
stats $out/start.stats
wait 12000
stats $out/slider-before.stats
${flicks}stats $out/flick-before.stats
tap 218 33
wait 2500
tap 178 33
wait 3000
shot $out/top.png
tap 200 300
wait 3000
shot $out/article.png
back
wait 2000
stats $out/between.stats
wait 12000
stats $out/slider-after.stats
${flicks}stats $out/flick-after.stats
tap 298 33
wait 3000
tap 84 250
wait 4000
shot $out/weather.png
back
wait 1500
tap 160 50
wait 4000
shot $out/statement.png
back
wait 1500
tap 160 330
wait 4000
shot $out/wall.png
back
wait 1200
back
wait 1200
tap 258 33
wait 2000
tap 160 120
wait 3000
tap 218 33
wait 3000
tap 178 33
wait 2000
tap 200 300
wait 3000
tap 204 $(python3 -c "w,h='$size'.split('x');print(round(320*int(h)/int(w)-20,1))")
wait 4000
shot $out/share.png
back
wait 1500
back
wait 8000
shot $out/visited.png
stats $out/visited.stats
wait 6000
quit
SCRIPT

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
xvfb-run -a -s "-screen 0 1280x1024x24" "$app" --script "$out/script.txt" --screen "$size" \
  --settings "$out/bench.ini" >"$out/app.log" 2>&1 &
xpid=$!

# The app and every process under it, as "pid rss_kb name" lines.
descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }
for _ in $(seq 1 1800); do
  [ -f "$out/visited.stats" ] && break
  kill -0 $xpid 2>/dev/null || break
  sleep 0.1
done
apid=$(pgrep -n -f "$app --script $out/script.txt" || true)
if [ -f "$out/visited.stats" ] && [ -n "$apid" ]; then
  sleep 3
  {
    echo "app $(awk '/VmRSS/{print $2}' /proc/$apid/status) kB"
    web=0; n=0
    for p in $(descendants "$apid"); do
      r=$(awk '/VmRSS/{print $2}' /proc/$p/status 2>/dev/null) || continue
      [ -n "$r" ] || continue
      # Renderers are forked by a zygote and keep its command line: told apart by their parent.
      kind=$(tr '\0' ' ' </proc/$p/cmdline | grep -o -- '--type=[a-z-]*' | sed 's/--type=//')
      [ "$(awk '/PPid/{print $2}' /proc/$p/status)" != "$apid" ] && [ "$kind" = zygote ] && kind=renderer
      echo "  web process $p $kind $r kB"
      web=$((web + r)); n=$((n + 1))
    done
    echo "web processes $n, $web kB"
  } >"$out/memory.txt"
fi
apid=""
wait $xpid

value() { awk -v k="$2" '$1==k{print $2}' "$out/$1.stats" 2>/dev/null; }
ratio() { python3 -c "a,b=float('$1' or 0),float('$2' or 0);print(f'{a/b:.2f}' if b else 'n/a')"; }
per_frame() { python3 -c "c,f=float('$1' or 0),float('$2' or 0);print(f'{c/f:.2f}' if f else 'n/a')"; }
# Over 12 s, two whole pictures' time of the slider whatever its phase, told per 10 s.
per10() { python3 -c "print(round(float('$1' or 0) * 10 / 12))"; }
s0=$(per10 "$(value slider-before cpu_ms)"); s1=$(per10 "$(value slider-after cpu_ms)")
echo "slider, cpu ms per 10 s: before any page $s0 (frames in 12 s $(value slider-before frames)), after an article $s1 (frames $(value slider-after frames)), ratio $(ratio "$s1" "$s0")"
f0=$(per_frame "$(value flick-before cpu_ms)" "$(value flick-before frames)")
f1=$(per_frame "$(value flick-after cpu_ms)" "$(value flick-after frames)")
echo "three flicks, cpu ms per frame: fresh start $f0 ($(value flick-before frames) frames), after a page $f1 ($(value flick-after frames) frames), ratio $(ratio "$f1" "$f0")"
if [ -f "$out/memory.txt" ]; then
  echo "memory after every screen, back on the front page:"; sed 's/^/  /' "$out/memory.txt"
else
  echo "memory: the app did not reach the end of its tour, see $out/app.log"
fi
