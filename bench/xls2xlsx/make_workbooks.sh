#!/usr/bin/env bash
# Writes FILES small Excel 97-2003 workbooks into OUT (made if missing): 40 rows of text, whole
# numbers, decimals and dates each under a header row, saved as .xls by LibreOffice itself.
#
# usage: bench/xls2xlsx/make_workbooks.sh FILES OUT
set -euo pipefail
files=$1
out=$(realpath -m "$2")
mkdir -p "$out"
scratch=$(mktemp -d /tmp/bench-xls-make-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/csv"
for i in $(seq -w 1 "$files"); do
    {
        echo "name,amount,price,date"
        for row in $(seq 1 40); do
            echo "item-$i-$row,$((row * 7)),$row.25,2024-01-$(printf %02d $((row % 28 + 1)))"
        done
    } > "$scratch/csv/book$i.csv"
done
soffice -env:UserInstallation="file://$scratch/profile" --headless \
    --convert-to 'xls:MS Excel 97' --outdir "$out" "$scratch"/csv/*.csv > /dev/null 2>&1
made=$(find "$out" -maxdepth 1 -name 'book*.xls' | wc -l)
[ "$made" -ge "$files" ] || { echo "LibreOffice wrote $made of $files workbooks" >&2; exit 1; }
