#!/usr/bin/env bash
# Report intake against the server's own HTTP limit, measured with wrk on one back end:
#   1. one instance: GET /health, then statistics reports (POST /app_bi.php), both at CONNECTIONS;
#   2. two instances on one database behind HAProxy (server/deploy/haproxy.cfg), against the one
#      instance reached directly; /health through HAProxy is shown too, as the balancer's own limit.
# After each report load the stored rows are counted and compared with the replies that said
# "stored": none may be missing (a few more is fine: reports still in flight when wrk stopped).
# With --against OTHER_BIN a second server (an older build, say) is set up beside the first, and
# each load runs on one and then on the other, so that both meet the same machine.
# With --pin, the cores this script may use (its CPU affinity, e.g. under `taskset -c 2-14`) are
# split into four sets that no two take part in: wrk, HAProxy, the first instance and the second,
# as if each ran on a host of its own. The one instance reached directly then has the cores of
# one host, and two instances behind HAProxy have two hosts' cores; without --pin everything
# shares every core, and two instances on one box can only add what one cannot use.
#
#   bench/intake.sh [--server BIN] [--against BIN] [--backend sqlite|postgres] [--connections N]
#                   [--seconds N] [--threads N] [--pin]
#
# The server is build/bin/zandvoeter-server unless given. The last line reads
# "intake_vs_health R two_vs_one R backend B connections N" (for --server; the line before it,
# starting "against", gives the same for the other).
set -euo pipefail
cd "$(dirname "$0")/.."
servers=(build/bin/zandvoeter-server)
backend=sqlite
connections=128
seconds=10
threads=8
pin=0
threads_given=0
while [ $# -gt 0 ]; do
  case "$1" in
    --server) servers[0]="$2"; shift 2 ;;
    --against) servers[1]="$2"; shift 2 ;;
    --backend) backend="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --threads) threads="$2"; threads_given=1; shift 2 ;;
    --pin) pin=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
case "$backend" in sqlite | postgres) ;; *) echo "--backend is sqlite or postgres" >&2; exit 2 ;; esac
for tool in wrk haproxy curl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
for bin in "${servers[@]}"; do
  [ -x "$bin" ] || { echo "no server at $bin: build it first" >&2; exit 1; }
done
# The CPU sets as command prefixes (empty: any core): on_wrk, on_balancer, on_instance1 and 2.
# Cores left over after an even split go to wrk, then to HAProxy; wrk runs a thread a core.
on_wrk=() on_balancer=() on_instance1=() on_instance2=()
if [ "$pin" = 1 ]; then
  read -r cpus_wrk cpus_balancer cpus_instance1 cpus_instance2 < <(python3 -c '
import os
cores = sorted(os.sched_getaffinity(0))
if len(cores) < 4: raise SystemExit("--pin needs at least 4 cores, this script may use %d" % len(cores))
share, extra = divmod(len(cores), 4)
at = 0
for i in range(4):
    n = share + (1 if i < extra else 0)
    print(",".join(map(str, cores[at:at + n])), end=" ")
    at += n
print()')
  on_wrk=(taskset -c "$cpus_wrk") on_balancer=(taskset -c "$cpus_balancer")
  on_instance1=(taskset -c "$cpus_instance1") on_instance2=(taskset -c "$cpus_instance2")
  [ "$threads_given" = 1 ] || threads="$(tr ',' '\n' <<<"$cpus_wrk" | wc -l)"
fi
lua="$(pwd)/bench/intake_report.lua"
content="$(pwd)/server/content"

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
uri_of() { echo "postgresql:///zdv$1?host=$work&user=zdv"; }
count_rows() {
  if [ "$backend" = postgres ]; then
    psql -Atc "SELECT COUNT(*) FROM stats" "$(uri_of "$1")"
  else
    python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM stats").fetchone()[0])' "$work/set$1/data/zandvoeter.sqlite"
  fi
}
if [ "$backend" = postgres ]; then
  mkdir -p "$work/pg"
  [ "$(id -u)" -ne 0 ] || chown nobody "$work" "$work/pg"
  "${as_db[@]}" "$pgbin/initdb" -E UTF8 --locale=C -A trust -U zdv -D "$work/pg" >"$work/initdb.log"
  "${as_db[@]}" "$pgbin/pg_ctl" -D "$work/pg" -w -l "$work/pg/server.log" \
    -o "-k $work -c listen_addresses= -c max_connections=100" start >/dev/null
fi

# Each set: a server's two instances on one store (SQLite: one data folder and its file, which
# holds the pictures too) and HAProxy in front of them.
direct=()
balanced=()
for s in "${!servers[@]}"; do
  database=()
  if [ "$backend" = postgres ]; then
    psql -qc "CREATE DATABASE zdv$s" "postgresql:///postgres?host=$work&user=zdv"
    database=(--database "$(uri_of "$s")")
  fi
  mkdir -p "$work/set$s/data"
  ports=()
  for n in 1 2; do
    pinned="on_instance$n[@]"
    log="$work/set$s/instance$n.log"
    : >"$log"  # there before the server's own redirect, which runs in the background
    "${!pinned}" "${servers[$s]}" --port 0 --data "$work/set$s/data" "${database[@]}" --content "$content" \
      --trusted-proxies 127.0.0.1 >"$log" 2>&1 &
    pids+=($!)
    port=""
    for _ in $(seq 1 100); do
      port="$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)"
      [ -n "$port" ] && break
      sleep 0.1
    done
    [ -n "$port" ] || { echo "${servers[$s]}: instance $n did not start:" >&2; cat "$log" >&2; exit 1; }
    ports+=("$port")
  done
  balancer="$(free_port)"
  ZDV_LISTEN="127.0.0.1:$balancer" ZDV_SERVER1="127.0.0.1:${ports[0]}" ZDV_SERVER2="127.0.0.1:${ports[1]}" \
    "${on_balancer[@]}" haproxy -q -db -f server/deploy/haproxy.cfg &
  pids+=($!)
  for _ in $(seq 1 100); do
    curl -fsS -o /dev/null "http://127.0.0.1:$balancer/health" 2>/dev/null && break
    sleep 0.1
  done
  direct+=("http://127.0.0.1:${ports[0]}")
  balanced+=("http://127.0.0.1:$balancer")
done

rate() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' "$1"; }
# Waits until the count of rows stops growing: the last replies may still be on their way.
settled_rows() {
  local last now
  last="$(count_rows "$1")"
  for _ in $(seq 1 50); do
    sleep 0.2
    now="$(count_rows "$1")"
    [ "$now" = "$last" ] && break
    last="$now"
  done
  echo "$last"
}
# One report load of set $1 against the address; prints the rate and checks the stored rows.
report_load() {
  local s="$1" name="$2" address="$3" before after acked refused p99 out="$work/set$1/$2.txt"
  before="$(settled_rows "$s")"
  "${on_wrk[@]}" wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency -s "$lua" "$address/app_bi.php" >"$out"
  after="$(settled_rows "$s")"
  read -r _ acked _ refused _ p99 < <(grep '^acknowledged' "$out")
  local stored=$((after - before))
  echo "${servers[$s]}: reports, $name: $(rate "$out") reports/s, p99 $p99 ms, acknowledged $acked," \
    "refused $refused, stored $stored, lost $((acked > stored ? acked - stored : 0))" >&2
  if [ "$stored" -lt "$acked" ]; then echo "LOST $((acked - stored)) acknowledged reports" >&2; exit 1; fi
  rate "$out"
}

echo "backend $backend, $connections connections, $threads wrk threads, ${seconds}s each" >&2
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
if [ "$pin" = 1 ]; then
  echo "pinned: wrk on $cpus_wrk, HAProxy on $cpus_balancer, instance 1 on $cpus_instance1, instance 2 on $cpus_instance2" >&2
fi
health=()
one=()
two=()
for s in "${!servers[@]}"; do
  "${on_wrk[@]}" wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "${direct[$s]}/health" >"$work/set$s/health.txt"
  health[$s]="$(rate "$work/set$s/health.txt")"
  echo "${servers[$s]}: health, one instance: ${health[$s]} requests/s, p99 $(sed -n 's/^ *99% *//p' "$work/set$s/health.txt")" >&2
  # What HAProxy itself relays: two instances behind it cannot take more reports than this.
  "${on_wrk[@]}" wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "${balanced[$s]}/health" >"$work/set$s/health-balanced.txt"
  echo "${servers[$s]}: health, through HAProxy: $(rate "$work/set$s/health-balanced.txt") requests/s," \
    "p99 $(sed -n 's/^ *99% *//p' "$work/set$s/health-balanced.txt")" >&2
done
for s in "${!servers[@]}"; do one[$s]="$(report_load "$s" "one instance" "${direct[$s]}")"; done
for s in "${!servers[@]}"; do two[$s]="$(report_load "$s" "two instances behind HAProxy" "${balanced[$s]}")"; done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
ratios() {
  python3 -c 'import sys; h, o, t = map(float, sys.argv[1:4]); print(f"intake_vs_health {o / h:.2f} two_vs_one {t / o:.2f}", end="")' \
    "${health[$1]}" "${one[$1]}" "${two[$1]}"
}
if [ "${#servers[@]}" -gt 1 ]; then echo "against $(ratios 1) backend $backend connections $connections"; fi
echo "$(ratios 0) backend $backend connections $connections"
