#!/bin/sh
# Every module class (deriving from modules::Module) is final and declares its own
# `stage::Lifetime leven_;` as its last member, so that it goes first: no guarded callback runs on
# a half-destroyed module. Prints file:line of every class that breaks this and fails.
src=${1:?source directory}
if ! files=$(git -C "$src" ls-files '*.cpp' '*.h' 2>/dev/null) || [ -z "$files" ]; then
    echo "lifetimes: skipped, $src is not a git checkout"
    exit 77
fi
found=0
bad=$(for f in $files; do
    grep -qE '(class|struct) [A-Za-z_]+( final)? : (public )?(modules::)?Module \{' "$src/$f" || continue
    awk -v file="$f" '
        /(class|struct) [A-Za-z_]+( final)? : (public )?(modules::)?Module \{/ {
            inside = 1; depth = 0; start = FNR; name = $2; last = ""
            if ($0 !~ / final /) print file ":" FNR ": " name " is not final"
        }
        inside {
            line = $0
            opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
            depth += opens - closes
            if (depth == 0 && FNR > start || (depth == 0 && $0 ~ /^};/)) {
                if (last !~ /^[ \t]*stage::Lifetime leven_;/)
                    print file ":" start ": " name " does not end with its own stage::Lifetime leven_;"
                inside = 0
                next
            }
            if ($0 !~ /^[ \t]*$/ && $0 !~ /^[ \t]*\/\//) last = $0
        }
    ' "$src/$f"
done)
count=$(for f in $files; do grep -cE '(class|struct) [A-Za-z_]+( final)? : (public )?(modules::)?Module \{' "$src/$f"; done | awk '{s+=$1} END {print s+0}')
if [ -n "$bad" ]; then
    echo "$bad"
    exit 1
fi
echo "lifetimes: $count module classes, each final with its own guard last"
