#!/bin/sh
# Includes run downward only. For each folder, the folders of ours it may include (besides
# itself); tests, benches and fuzz targets (in folders of those names) may include anything. Prints file:line of every
# include that runs upward and fails.
src=${1:?source directory}
if ! files=$(git -C "$src" ls-files '*.cpp' '*.h' 2>/dev/null) || [ -z "$files" ]; then
    echo "layers: skipped, $src is not a git checkout"
    exit 77
fi
allowed() {
    case "$1" in
        text | stage) echo "" ;;
        platform) echo "stage text" ;;
        state) echo "platform stage text" ;;
        edition) echo "state platform stage text" ;;
        news) echo "edition state platform stage text" ;;
        modules) echo "news edition state platform stage text" ;;
        shell) echo "modules news edition state platform stage text" ;;
        ports) echo "ports platform stage text" ;;
        server) echo "text" ;;
        *) echo "*" ;;
    esac
}
ours="text stage platform state edition news modules shell ports server app tests bench fuzz"
upward=$(for f in $files; do
    case "/$f" in */tests/* | */bench/* | */fuzz/*) continue ;; esac
    layer=${f%%/*}
    may=$(allowed "$layer")
    [ "$may" = "*" ] && continue
    # "folder/..." includes of ours, with their line numbers.
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$src/$f" 2>/dev/null |
        while IFS= read -r hit; do
            line=${hit%%:*}
            target=$(printf '%s' "$hit" | sed 's/^[^"]*"\([^"/]*\)\/.*/\1/')
            case " $ours " in *" $target "*) ;; *) continue ;; esac
            [ "$target" = "$layer" ] && continue
            case " $may " in *" $target "*) continue ;; esac
            echo "$f:$line: $layer may not include $target/"
        done
done)
if [ -n "$upward" ]; then
    printf '%s\n' "$upward"
    exit 1
fi
echo "layers: every include runs downward"
