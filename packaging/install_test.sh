#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves that prefix elsewhere, and runs both programs from
# there with the source and build folders out of sight (in a mount namespace of its own, where
# one can be made): an installed tree needs nothing else.
#   packaging/install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d /tmp/zdv-install-test-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log"
mv "$tmp/prefix" "$tmp/moved"
for f in bin/zandvoeter-server share/zandvoeter-server/content share/zandvoeter/artwork \
  share/zandvoeter/zandvoeter.ini; do
  [ -e "$tmp/moved/$f" ] || { echo "FAIL: $f was not installed" >&2; exit 1; }
done
cp "$here/run_installed.sh" "$tmp/run_installed.sh"
run=("$tmp/run_installed.sh" "$tmp/moved" bin "$tmp/work")
mkdir -p "$tmp/empty"
hide="mount --bind '$tmp/empty' '$build' && mount --bind '$tmp/empty' '$source' && exec \"\$@\""
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m sh -c "$hide" sh "${run[@]}"
elif unshare -rm true 2>/dev/null; then
  unshare -rm sh -c "$hide" sh "${run[@]}"
else
  echo "no mount namespace here: the source and build folders stay visible"
  "${run[@]}"
fi
