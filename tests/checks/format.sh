#!/bin/sh
# Every tracked C++ file as clang-format (the root's .clang-format) would write it. Prints the
# name of each file that differs and fails; skipped when clang-format or git is not there.
src=${1:?source directory}
cf=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
if [ -z "$cf" ]; then
    echo "format: skipped, clang-format is not installed"
    exit 77
fi
if ! files=$(git -C "$src" ls-files '*.cpp' '*.h' 2>/dev/null) || [ -z "$files" ]; then
    echo "format: skipped, $src is not a git checkout"
    exit 77
fi
echo "format: $("$cf" --version)"
# One run over all files; each difference is reported as "file:line:col: error: ...".
bad=$(cd "$src" && printf '%s\n' $files | xargs "$cf" --dry-run -Werror 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    printf 'not formatted: %s\n' $bad
    exit 1
fi
echo "format: every tracked C++ file is formatted"
