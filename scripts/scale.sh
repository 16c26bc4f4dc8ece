#!/usr/bin/env bash
# The content server as it runs past one machine: PostgreSQL, two server instances on it and
# HAProxy in front (server/deploy/haproxy.cfg). Prints the address to use; Ctrl+C stops it all.
#   scripts/scale.sh [PORT]          (PORT: where HAProxy listens, 8470 by default)
#   scripts/scale.sh metrics [PORT]  (while it runs: the main figures of both instances' /metrics)
# The instances listen on PORT+1 and PORT+2; the database lives in out/scale/ between runs (in
# /var/tmp/zdv-scale-postgres when run as root from a folder its user cannot reach).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = metrics ]; then
  port="${2:-8470}"
  for n in 1 2; do
    echo "instance $n (127.0.0.1:$((port + n))):"
    if ! metrics="$(curl -fsS "http://127.0.0.1:$((port + n))/metrics")"; then
      echo "  no answer" >&2
      continue
    fi
    # Requests by route and status, then the gauges and the counters without labels.
    grep -E '^zandvoeter_(http_requests_total|db_|proxy_|uploads_refused_total)' <<<"$metrics" |
      grep -v '_bucket' | sed 's/^zandvoeter_/  /'
  done
  exit 0
fi
port="${1:-8470}"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zandvoeter-server

pgbin=/usr/lib/postgresql/15/bin
mkdir -p out/scale
state="$(cd out/scale && pwd)"
# PostgreSQL does not run as root, and needs a short socket path that its user can reach.
socket="$(mktemp -d /tmp/zdv-scale-XXXXXX)"
pgdir="$state/postgres"
as_db=()
if [ "$(id -u)" -eq 0 ]; then
  as_db=(runuser -u nobody --)
  chown nobody "$socket"
  mkdir -p "$pgdir" && chown nobody "$pgdir"
  # A checkout in root's home is out of the database user's reach.
  if ! runuser -u nobody -- test -w "$pgdir"; then
    pgdir=/var/tmp/zdv-scale-postgres
    mkdir -p "$pgdir" && chown nobody "$pgdir"
  fi
fi

pids=()
stopping=""
stop_all() {
  trap - INT TERM EXIT
  stopping=1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -f "$pgdir/data/postmaster.pid" ]; then
    "${as_db[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$socket"
  echo "stopped"
}
trap stop_all INT TERM EXIT

if [ ! -f "$pgdir/data/PG_VERSION" ]; then
  "${as_db[@]}" "$pgbin/initdb" -E UTF8 --locale=C -A trust -U zdv -D "$pgdir/data" >"$state/initdb.log"
fi
"${as_db[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/data/server.log" \
  -o "-k $socket -c listen_addresses= -c max_connections=100" start >/dev/null
database="postgresql:///zdv?host=$socket&user=zdv"
if [ -z "$(psql -Atc "SELECT 1 FROM pg_database WHERE datname = 'zdv'" "postgresql:///postgres?host=$socket&user=zdv")" ]; then
  psql -qc "CREATE DATABASE zdv" "postgresql:///postgres?host=$socket&user=zdv"
fi

for n in 1 2; do
  mkdir -p "$state/instance$n"
  build/bin/zandvoeter-server --port $((port + n)) --data "$state/instance$n" --database "$database" \
    --trusted-proxies 127.0.0.1 --base-url "http://127.0.0.1:$port/" >"$state/instance$n.log" 2>&1 &
  pids+=($!)
done
for n in 1 2; do
  for _ in $(seq 1 100); do
    if curl -fsS -o /dev/null "http://127.0.0.1:$((port + n))/health"; then break; fi
    if ! kill -0 "${pids[$((n - 1))]}" 2>/dev/null; then
      echo "instance $n did not start, see out/scale/instance$n.log" >&2
      exit 1
    fi
    sleep 0.1
  done
done

ZDV_LISTEN="127.0.0.1:$port" ZDV_SERVER1="127.0.0.1:$((port + 1))" ZDV_SERVER2="127.0.0.1:$((port + 2))" \
  haproxy -q -db -f server/deploy/haproxy.cfg &
pids+=($!)
for _ in $(seq 1 100); do
  if curl -fsS -o /dev/null "http://127.0.0.1:$port/health"; then break; fi
  sleep 0.1
done
echo "De Zandvoeter content server: http://127.0.0.1:$port/ (HAProxy over two instances on PostgreSQL; Ctrl+C stops)"
echo "their metrics: scripts/scale.sh metrics $port; their logs (JSON lines): out/scale/instance1.log, instance2.log"
wait -n "${pids[@]}" || true
[ -n "$stopping" ] || echo "a process ended on its own; stopping the rest" >&2
