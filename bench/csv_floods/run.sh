#!/usr/bin/env bash
# CSV to XLSX on floods that carry no text: bare line ends, rows of 16,384 empty fields
# (16,383 commas and a line end), and commas without a line end, at a few sizes each. Prints
# the wall time, the peak resident memory (/usr/bin/time) and the exit status of one run of
# tabulon-convert csv2xlsx beside the input size, so that a cost growing faster than the
# input, or memory growing with it, shows. Line ends stop at the first row past 1,048,576 and
# a line of commas at column 16,385 (exit status 1, the limit message).
# usage: bench/csv_floods/run.sh BUILD_DIR [LARGEST MiB, default 1024]
set -euo pipefail
build="$(cd "$1" && pwd)"
largest="${2:-1024}"
tool="$build/Tabulon/tabulon-convert"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# make_input SHAPE MIB: one file of that shape and size in $work/in
make_input() {
    local shape=$1 mib=$2
    rm -rf "$work/in" && mkdir -p "$work/in"
    local bytes=$((mib << 20))
    case $shape in
        line_ends) head -c "$bytes" /dev/zero | tr '\0' '\n' > "$work/in/flood.csv" ;;
        comma_rows)
            python3 -c '
import sys
row = b"," * 16383 + b"\n"
left = int(sys.argv[1])
with open(sys.argv[2], "wb") as f:
    while left > 0:
        chunk = row * min(64, left // len(row) + 1)
        f.write(chunk[:left])
        left -= len(chunk[:left])
' "$bytes" "$work/in/flood.csv" ;;
        commas) head -c "$bytes" /dev/zero | tr '\0' ',' > "$work/in/flood.csv" ;;
    esac
}

printf '%-11s %9s %9s %9s %5s\n' input MiB seconds "peak MiB" exit
for shape in line_ends comma_rows commas; do
    for mib in 64 256 "$largest"; do
        [ "$shape" = comma_rows ] && [ "$mib" -gt 512 ] && mib=512
        make_input "$shape" "$mib"
        rm -rf "$work/out" && mkdir -p "$work/out"
        status=0
        /usr/bin/time -f '%e %M' -o "$work/time.log" \
            "$tool" csv2xlsx "$work/in" "$work/out" --encoding utf-8 \
            > /dev/null 2> "$work/stderr" || status=$?
        read -r seconds kib < <(tail -n 1 "$work/time.log")
        printf '%-11s %9s %9s %9s %5s\n' "$shape" "$mib" "$seconds" "$((kib / 1024))" "$status"
    done
done
