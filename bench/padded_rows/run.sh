#!/usr/bin/env bash
# Sheets whose rows are padded far beyond their values, through `tabulon-convert xlsx2csv` on
# 1 and 4 cores (taskset): numbers in A1:A12000 and A1:A30000 with one stray cell in XFD1 (every
# row written with 16,384 fields), and `--cells A1:XFD4000` on a sheet of 200 rows. Prints
# seconds and peak memory beside the input's and the output's size.
#
#     bench/padded_rows/run.sh [BUILD-DIR, default build] [WORK-DIR, default /tmp/tabulon-bench-padded]
#
# Needs GNU time (/usr/bin/time), taskset and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
work=${2:-/tmp/tabulon-bench-padded}
convert=$build/Tabulon/tabulon-convert
mkdir -p "$work"

printf '| shape | cores | file KiB | CSV MiB | seconds | peak MiB | exit |\n|---|---:|---:|---:|---:|---:|---:|\n'
run() {
    local label=$1 shape=$2 rows=$3 cores=$4
    shift 4
    local src=$work/$shape-$rows out=$work/out
    if [ ! -f "$src/book.xlsx" ]; then
        mkdir -p "$src"
        python3 "$here/generate.py" "$src/book.xlsx" "$shape" "$rows"
    fi
    rm -rf "$out"
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$cores" \
        "$convert" xlsx2csv "$src" "$out" -q --encoding utf-8 "$@" 2>"$work/stderr" || status=$?
    read -r seconds kb < <(tail -1 "$work/time")
    local csv=0
    [ -d "$out" ] && csv=$(( $(du -sb "$out" | cut -f1) >> 20 ))
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$cores" \
        "$(( $(stat -c %s "$src/book.xlsx") / 1024 ))" "$csv" "$seconds" "$((kb / 1024))" "$status"
    rm -rf "$out"
}
for cores in 0 0-3; do
    run "A1:A12000 and XFD1" stray 12000 "$cores"
    run "A1:A30000 and XFD1" stray 30000 "$cores"
    run "--cells A1:XFD4000 on A1:C200" narrow 200 "$cores" --cells A1:XFD4000
done
