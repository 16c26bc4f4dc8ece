#!/bin/sh
# The screen table is checked when it is compiled: a screen added to state::Scherm without its
# case in the table's list, or with its case but without its row, must stop the build. Compiles
# the real headers, then the two slips, with the compiler given; only the real ones may build.
src=${1:?source directory}
cxx=${2:?c++ compiler}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/state"
printf '#include "state/screen_table.h"\nint main() { return state::rij(state::Scherm::weer).scherm == state::Scherm::weer ? 0 : 1; }\n' >"$work/t.cpp"
build() { "$cxx" -std=c++20 -fsyntax-only -I"$work" -I"$src" "$work/t.cpp" >"$work/log" 2>&1; }

cp "$src/state/screen.h" "$src/state/screen_table.h" "$work/state/"
build || { echo "screen_table: the real table does not build:"; cat "$work/log"; exit 1; }

# Slip 1: a new screen, nowhere else.
sed 's|tipBezig = 204,.*|&\n    tekstproef = 300,|' "$src/state/screen.h" >"$work/state/screen.h"
grep -q tekstproef "$work/state/screen.h" || { echo "screen_table: could not add a screen"; exit 1; }
if build; then echo "screen_table: a screen without a case built"; exit 1; fi
grep -q "tekstproef" "$work/log" || { echo "screen_table: the failure does not name the screen:"; cat "$work/log"; exit 1; }

# Slip 2: the case added, the row forgotten.
sed 's|        case Scherm::tipBezig:|&\n        case Scherm::tekstproef:|' "$src/state/screen_table.h" >"$work/state/screen_table.h"
if build; then echo "screen_table: a screen without a row built"; exit 1; fi
grep -q "every Scherm needs its row" "$work/log" || { echo "screen_table: the failure does not say why:"; cat "$work/log"; exit 1; }

echo "screen_table: both slips stop the build"
