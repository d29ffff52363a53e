#!/usr/bin/env bash
# The README's command-line examples, typed as they stand into a new user's empty home folder
# (only ~/in made, holding a CSV file and a workbook): each exits 0 and fills ~/out.
#   readme_examples_test.sh TABULON-CONVERT README.md
set -u
tool="$1"
readme="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/home/in" "$work/cwd/build/Tabulon" "$work/made"
ln -s "$tool" "$work/cwd/build/Tabulon/tabulon-convert"
printf 'x;y\n1;2\n' > "$work/home/in/a.csv"
printf 'p,q\n3,4\n' > "$work/made/book.csv"
"$tool" csv2xlsx "$work/made" "$work/made" 2> /dev/null || fail "could not make the workbook"
cp "$work/made/book.xlsx" "$work/home/in/"

examples=$(grep -E '^    build/Tabulon/tabulon-convert ' "$readme" | sed 's/^    //')
[ "$(printf '%s\n' "$examples" | wc -l)" -ge 3 ] || fail "the README shows fewer than 3 examples"
while IFS= read -r example; do
    case "$example" in
        *xls2xlsx*) [ -x /usr/lib/libreoffice/program/soffice.bin ] || continue ;;
    esac
    (cd "$work/cwd" && HOME="$work/home" bash -c "$example") > /dev/null 2> "$work/err" ||
        fail "'$example' exited $?: $(cat "$work/err")"
    [ -n "$(ls -A "$work/home/out")" ] || fail "'$example' left ~/out empty"
done <<< "$examples"
echo ok
