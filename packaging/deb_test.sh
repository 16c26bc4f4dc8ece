#!/usr/bin/env bash
# Makes the Debian packages from the existing build (cpack, no second build), checks what they
# declare, unpacks both into a throwaway root and starts the programs from there.
#   packaging/deb_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "no $tool here (scripts/install-deps.sh installs dpkg-dev)"; exit 77; }
done
tmp="$(mktemp -d /tmp/zdv-deb-test-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }
app="$(ls "$tmp"/out/zandvoeter_*.deb)"
server="$(ls "$tmp"/out/zandvoeter-server_*.deb)"
depends() { dpkg-deb -f "$1" Depends; }
for need in libqt6webenginecore6 libqt6widgets6 fonts-liberation; do
  depends "$app" | grep -q "$need" || fail "the app's package does not depend on $need: $(depends "$app")"
done
for need in libpq5 libsqlite3-0 libssl3; do
  depends "$server" | grep -q "$need" || fail "the server's package does not depend on $need: $(depends "$server")"
done
mkdir -p "$tmp/root"
dpkg -x "$app" "$tmp/root"
dpkg -x "$server" "$tmp/root"
grep -q "^ExecStart=/usr/bin/zandvoeter-server " "$tmp/root/usr/lib/systemd/system/zandvoeter-server@.service" ||
  fail "the server's package has no unit that starts /usr/bin/zandvoeter-server"
[ -f "$tmp/root/usr/share/applications/example.dezandvoeter.Zandvoeter.desktop" ] ||
  fail "the app's package has no desktop entry"
bash "$here/run_installed.sh" "$tmp/root/usr" bin "$tmp/work"
