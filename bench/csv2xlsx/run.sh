#!/usr/bin/env bash
# CSV to XLSX side by side: tabulon-convert csv2xlsx, openpyxl (write-only), Python XlsxWriter
# (constant_memory), LibreOffice headless and, as the floor, a bare C program on libxlsxwriter
# (bare_libxlsxwriter.c) on generated inputs. Prints, from one run of each,
# the wall time, the ratio to tabulon, the peak resident memory (/usr/bin/time) and the size of
# the workbooks written, then the per-file overhead on 200 small files and tabulon's time and
# peak memory on a 1 GiB file.
# usage: bench/csv2xlsx/run.sh BUILD_DIR [ROWS, default 200000] [--no-huge]
set -euo pipefail
build="$(cd "$1" && pwd)"
rows="${2:-200000}"
huge=--huge
[ "${3:-}" = --no-huge ] && huge=
here="$(cd "$(dirname "$0")" && pwd)"
tool="$build/Tabulon/tabulon-convert"
python=/usr/bin/python3  # Debian's, with python3-openpyxl and python3-xlsxwriter
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" "$here/generate.py" "$work/in" "$rows" $huge
cc -O2 -o "$work/bare" "$here/bare_libxlsxwriter.c" -lxlsxwriter

# "seconds peak-MiB" of one run of a command
measure() {
    local log="$work/time.log"
    /usr/bin/time -f '%e %M' -o "$log" "$@" > /dev/null 2> "$work/stderr" || {
        cat "$work/stderr" >&2
        return 1
    }
    read -r seconds kib < "$log"
    echo "$seconds $((kib / 1024))"
}

# one tool on one input folder, into a fresh output folder
run_tool() {
    local tool_name=$1 input=$2 encoding=$3
    rm -rf "$work/out" && mkdir -p "$work/out"
    case $tool_name in
        tabulon) measure "$tool" csv2xlsx "$work/in/$input" "$work/out" --encoding "$encoding" ;;
        bare) measure "$work/bare" "$work/in/$input/data.csv" "$work/out/data.xlsx" ;;
        openpyxl | xlsxwriter)
            measure "$python" "$here/python_convert.py" "$tool_name" "$work/in/$input" "$work/out" "$encoding" ;;
        libreoffice)
            # 76 = UTF-8 (GBK: 29 is not offered for CSV input, so UTF-8 only); own profile.
            measure soffice -env:UserInstallation="file://$work/lo-profile" --headless \
                --infilter=CSV:44,34,76 --convert-to xlsx --outdir "$work/out" \
                "$work/in/$input"/*.csv ;;
    esac
}

ratio() { "$python" -c "print(f'{$1 / max($2, 0.005):.1f}')"; }
# total size in MB (10^6 bytes) of the workbooks in the output folder
output_mb() { find "$work/out" -name '*.xlsx' -printf '%s\n' | awk '{s += $1} END {printf "%.2f", s / 1e6}'; }

declare -A seconds_of
printf '%-10s %-12s %9s %9s %9s %9s\n' input tool seconds "x tabulon" "peak MiB" "MB out"
for input in big_utf8:utf-8 big_gbk:gbk small:utf-8 small_one:utf-8; do
    name="${input%%:*}"
    encoding="${input##*:}"
    tools="tabulon openpyxl xlsxwriter"
    [ "$name" = big_utf8 ] && tools="tabulon bare openpyxl xlsxwriter libreoffice"
    for t in $tools; do
        read -r s mem < <(run_tool "$t" "$name" "$encoding")
        seconds_of[$name:$t]=$s
        printf '%-10s %-12s %9s %9s %9s %9s\n' "$name" "$t" "$s" "$(ratio "$s" "${seconds_of[$name:tabulon]}")" "$mem" "$(output_mb)"
    done
done

echo
echo "per-file overhead: (200 files of 20 rows - 1 file of the same 4,000 rows) / 199"
for t in tabulon openpyxl xlsxwriter; do
    "$python" -c "print(f'  {\"$t\":<12} {(${seconds_of[small:$t]} - ${seconds_of[small_one:$t]}) / 199 * 1000:6.2f} ms per file')"
done

if [ -n "$huge" ]; then
    echo
    size=$(du -m "$work/in/huge/huge.csv" | cut -f1)
    read -r s mem < <(run_tool tabulon huge utf-8)
    echo "tabulon on one ${size} MiB file: $s s, peak $mem MiB, workbook $(output_mb) MB"
fi
