#!/usr/bin/env bash
# The streaming reader on a generated sheet of 500,000 rows x 10 columns, side by side with
# `unzip -p` of the same worksheet part to /dev/null (zlib inflate alone, no XML), in one
# hyperfine run; then the peak memory of each reader run.
#
#     bench/xlsx_reader/run.sh [BUILD-DIR, default build] [WORK-DIR, default /tmp/tabulon-bench-xlsx]
#
# Needs hyperfine, unzip, GNU time and Debian's python3-xlsxwriter; build the target
# xlsx_reader_bench first (cmake --build BUILD-DIR --target xlsx_reader_bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
work=${2:-/tmp/tabulon-bench-xlsx}
reader=$(cd "$build" && pwd)/bench/xlsx_reader/xlsx_reader_bench
mkdir -p "$work"
cd "$work"

[ -f shared.xlsx ] || /usr/bin/python3 "$here/generate_sheet.py" shared.xlsx
[ -f inline.xlsx ] || /usr/bin/python3 "$here/generate_sheet.py" inline.xlsx --inline
[ -f reversed.xlsx ] || /usr/bin/python3 "$here/reverse_rows.py" shared.xlsx reversed.xlsx

part=xl/worksheets/sheet1.xml
for book in shared inline; do
    unzip -lv "$book.xlsx" "$part" | tail -3 | head -1
done
hyperfine -N --warmup 1 --runs 7 --export-markdown "$work/times.md" \
    "$reader shared.xlsx" "unzip -p shared.xlsx $part" \
    "$reader inline.xlsx" "unzip -p inline.xlsx $part"
cat "$work/times.md"

for book in shared inline reversed; do
    /usr/bin/time -f "$book.xlsx: %e s, peak %M KiB" "$reader" "$book.xlsx"
done
