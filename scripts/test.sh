#!/usr/bin/env bash
# Builds and runs every test, under the sanitizers too.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# With ZDV_DROP_BUILDS=1 (CI) each build tree goes once its tests pass, so that the run needs room
# for one tree at a time rather than all four.
drop_build() {
    if [[ "${ZDV_DROP_BUILDS:-0}" == 1 ]]; then rm -rf "$1"; fi
}
bash scripts/build.sh default
ctest --preset default -j "$(nproc)"
drop_build build
# The server alone, configured so that nothing may ask for Qt (a server host has none).
bash scripts/build.sh server
ctest --preset server -j "$(nproc)"
drop_build build-server
bash scripts/build.sh asan
ctest --preset asan -j "$(nproc)"
drop_build build-asan
# A bounded fuzz run of every reader of outside input, on a copy of its seed corpus; a crash
# leaves its input in build-fuzz/ and fails the run.
bash scripts/build.sh fuzz
root="$PWD"
fuzzdir="$(mktemp -d)"
trap 'rm -rf "$fuzzdir"' EXIT
for corpus in fuzz/corpus/*/; do
    target="$(basename "$corpus")"
    cp -r "$corpus" "$fuzzdir/$target"
    "$root/build-fuzz/bin/fuzz_$target" -max_total_time=20 -artifact_prefix="$root/build-fuzz/" \
        "$fuzzdir/$target"
done
