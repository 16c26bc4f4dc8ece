#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev libexpat1-dev libcpp-httplib-dev libboost-dev libsqlite3-dev libsodium-dev libssl-dev libjpeg62-turbo-dev zlib1g-dev
  libpq-dev postgresql-15 haproxy wrk
  qt6-base-dev qt6-webengine-dev libgl-dev
  xvfb xauth fonts-liberation curl
  dbus dbus-x11 at-spi2-core python3-pyatspi xdotool orca
  desktop-file-utils appstream dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
