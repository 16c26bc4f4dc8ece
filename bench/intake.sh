#!/usr/bin/env bash
# Report intake against the server's own HTTP limit, measured with wrk on one back end:
#   1. one instance: GET /health, then statistics reports (POST /app_bi.php), both at CONNECTIONS;
#   2. two instances on one database behind HAProxy (server/deploy/haproxy.cfg), against the one
#      instance reached directly.
# After each report load the stored rows are counted and compared with the replies that said
# "stored": none may be missing (a few more is fine: reports still in flight when wrk stopped).
#
#   bench/intake.sh [--server BIN] [--backend sqlite|postgres] [--connections N] [--seconds N] [--threads N]
#
# The server is build/bin/zandvoeter-server unless given. The last line reads
# "intake_vs_health R two_vs_one R backend B connections N".
set -euo pipefail
cd "$(dirname "$0")/.."
server_bin=build/bin/zandvoeter-server
backend=sqlite
connections=128
seconds=10
threads=8
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server_bin="$2"; shift 2 ;;
    --backend) backend="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
case "$backend" in sqlite | postgres) ;; *) echo "--backend is sqlite or postgres" >&2; exit 2 ;; esac
for tool in wrk haproxy curl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$server_bin" ] || { echo "no server at $server_bin: build it first" >&2; exit 1; }
lua="$(pwd)/bench/intake_report.lua"

# Under /tmp, where PostgreSQL's unprivileged user can reach it.
work="$(mktemp -d /tmp/zdv-intake-XXXXXX)"
pids=()
pgbin=/usr/lib/postgresql/15/bin
as_db=()
[ "$(id -u)" -ne 0 ] || as_db=(runuser -u nobody --)
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -f "$work/pg/postmaster.pid" ]; then "${as_db[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

database=()
count_rows() {
  if [ "$backend" = postgres ]; then
    psql -Atc "SELECT COUNT(*) FROM stats" "$uri"
  else
    python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM stats").fetchone()[0])' "$work/data/zandvoeter.sqlite"
  fi
}
if [ "$backend" = postgres ]; then
  mkdir -p "$work/pg"
  [ "$(id -u)" -ne 0 ] || chown nobody "$work" "$work/pg"
  "${as_db[@]}" "$pgbin/initdb" -E UTF8 --locale=C -A trust -U zdv -D "$work/pg" >"$work/initdb.log"
  "${as_db[@]}" "$pgbin/pg_ctl" -D "$work/pg" -w -l "$work/pg/server.log" \
    -o "-k $work -c listen_addresses= -c max_connections=100" start >/dev/null
  psql -qc "CREATE DATABASE zdv" "postgresql:///postgres?host=$work&user=zdv"
  uri="postgresql:///zdv?host=$work&user=zdv"
  database=(--database "$uri")
fi

# Both instances keep their pictures in one data folder (SQLite: the database file too).
ports=()
for n in 1 2; do
  mkdir -p "$work/data"
  "$server_bin" --port 0 --data "$work/data" "${database[@]}" --content "$(pwd)/server/content" --trusted-proxies 127.0.0.1 >"$work/instance$n.log" 2>&1 &
  pids+=($!)
  port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/instance$n.log" | head -1)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "instance $n did not start:" >&2; cat "$work/instance$n.log" >&2; exit 1; }
  ports+=("$port")
done
balancer="$(free_port)"
ZDV_LISTEN="127.0.0.1:$balancer" ZDV_SERVER1="127.0.0.1:${ports[0]}" ZDV_SERVER2="127.0.0.1:${ports[1]}" \
  haproxy -q -db -f server/deploy/haproxy.cfg &
pids+=($!)
for _ in $(seq 1 100); do
  curl -fsS -o /dev/null "http://127.0.0.1:$balancer/health" 2>/dev/null && break
  sleep 0.1
done

rate() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' "$1"; }
# Waits until the count of rows stops growing: the last replies may still be on their way.
settled_rows() {
  local last now
  last="$(count_rows)"
  for _ in $(seq 1 50); do
    sleep 0.2
    now="$(count_rows)"
    [ "$now" = "$last" ] && break
    last="$now"
  done
  echo "$last"
}
# One report load against the address; prints "RATE P99_MS" and checks the stored rows.
report_load() {
  local name="$1" address="$2" before after acked p99 out="$work/$1.txt"
  before="$(settled_rows)"
  wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency -s "$lua" "$address/app_bi.php" >"$out"
  after="$(settled_rows)"
  read -r _ acked _ refused _ p99 < <(grep '^acknowledged' "$out")
  local stored=$((after - before))
  echo "$name: $(rate "$out") reports/s, p99 $p99 ms, acknowledged $acked, refused $refused, stored $stored, lost $((acked > stored ? acked - stored : 0))" >&2
  if [ "$stored" -lt "$acked" ]; then echo "LOST $((acked - stored)) acknowledged reports" >&2; exit 1; fi
  echo "$(rate "$out") $p99"
}

direct="http://127.0.0.1:${ports[0]}"
echo "backend $backend, $connections connections, $threads wrk threads, ${seconds}s each, server $server_bin" >&2
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "$direct/health" >"$work/health.txt"
health="$(rate "$work/health.txt")"
echo "health, one instance: $health requests/s, p99 $(sed -n 's/^ *99% *//p' "$work/health.txt")" >&2
read -r one one_p99 < <(report_load "reports, one instance" "$direct")
read -r two two_p99 < <(report_load "reports, two instances behind HAProxy" "http://127.0.0.1:$balancer")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
python3 - "$health" "$one" "$two" "$backend" "$connections" <<'PY'
import sys
health, one, two = map(float, sys.argv[1:4])
print(f"intake_vs_health {one / health:.2f} two_vs_one {two / one:.2f} backend {sys.argv[4]} connections {sys.argv[5]}")
PY
