#!/usr/bin/env bash
# Installs the server into a fresh prefix and checks its systemd units there: systemd-analyze
# verify must have nothing to say about them, and their exposure (systemd-analyze security, 0 to
# 10) must stay at 2 or below. Exits 77 (skipped) without systemd-analyze.
#   packaging/units_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze here"; exit 77; }
tmp="$(mktemp -d /tmp/zdv-units-test-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" --component server >/dev/null
units="$tmp/prefix/lib/systemd/system"
status=0
# The template is checked as an instance of it.
for unit in "$units/zandvoeter-server.service" "$units/zandvoeter-server@1.service"; do
  # verify reports a misspelt or unknown option and still exits 0: any remark fails the check.
  remarks="$(systemd-analyze verify "$unit" 2>&1 || true)"
  if [ -n "$remarks" ]; then
    echo "FAIL: systemd-analyze verify $(basename "$unit"):" >&2
    echo "$remarks" >&2
    status=1
  fi
  if ! systemd-analyze security --offline=yes --threshold=20 "$unit" >"$tmp/security.txt" 2>&1; then
    echo "FAIL: $(basename "$unit") is exposed more than 2.0:" >&2
    tail -n 1 "$tmp/security.txt" >&2
    status=1
  fi
  grep "Overall exposure" "$tmp/security.txt" || true
done
exit "$status"
