#!/usr/bin/env bash
# Builds the app and shows it. Until the desktop window exists, the simulated start-up writes
# a picture of what the screen shows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
mkdir -p out
QT_QPA_PLATFORM=offscreen ./build/bin/zandvoeter-splash --out out/splash.png --ms 1500
echo "The splash is in out/splash.png"
