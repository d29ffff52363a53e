#!/usr/bin/env bash
# The staged installation folder stands on its own: copied elsewhere, its programs find their
# modules in their own folder only, and with one module removed the program stops with the
# cause instead of loading the build tree's copy.
set -u
stage="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for file in "$stage"/*; do
    [ -f "$file" ] || continue
    runpath=$(readelf -d "$file" 2>/dev/null | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    case "$(basename "$file")" in
        tabulon-office) ;;  # finds the office's own libraries where the office is installed
        *) [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] ||
               fail "$(basename "$file") searches $runpath" ;;
    esac
done

cp -a "$stage" "$work/whole"
"$work/whole/tabulon-convert" --help > /dev/null 2>&1 || fail "the copied tabulon-convert does not start"

# tabulon-office, the LibreOffice helper, exists where the build found LibreOffice's SDK.
for module in libTabulonUi.so libpellkit.so tabulon-office; do
    [ "$module" != tabulon-office ] || [ -e "$stage/$module" ] || continue
    cp -a "$stage" "$work/without"
    rm "$work/without/$module"
    QT_QPA_PLATFORM=offscreen timeout 30 "$work/without/Tabulon" > /dev/null 2> "$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "without $module the window program exited $status: $(cat "$work/err")"
    grep -q "$module" "$work/err" || fail "without $module the cause does not name it: $(cat "$work/err")"
    rm -rf "$work/without"
done
echo ok
