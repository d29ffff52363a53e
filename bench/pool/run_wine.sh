#!/usr/bin/env bash
# The Windows program's files at once under Wine: tabulon-convert.exe --jobs 1, 2, 4, one per
# core and the default, on 15 big files (200,000 rows of ten mixed fields each), XLSX to CSV and
# CSV to XLSX, side by side in one run, ROUNDS rounds (default 3), each round all the cases.
#
#   bench/pool/run_wine.sh BUILD_WINDOWS [WORK] [ROUNDS]   (default WORK: /tmp/tabulon-bench-wine)
#
# BUILD_WINDOWS is a folder made by scripts/windows/build.sh. Prints one table row per case:
# the median wall seconds and the ratio to --jobs 1.
set -euo pipefail
build=$(realpath "$1")
work=${2:-/tmp/tabulon-bench-wine}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$build/wine WINEDEBUG=-all
mkdir -p "$work"
cd "$work"
windows() { local p="Z:$1"; printf '%s' "${p//\//\\}"; }
cores=$(nproc)

if [ ! -d inputs/big_xlsx ]; then
    mkdir -p inputs/big_csv
    # The same rows as bench/pool/run.sh writes.
    for i in $(seq 1 15); do
        awk -v rows=200000 -v seed="$i" -f "$here/rows.awk" > "inputs/big_csv/big$i.csv"
    done
    "$build/wine-run" "$build/Tabulon/tabulon-convert.exe" csv2xlsx \
        "$(windows "$work/inputs/big_csv")" "$(windows "$work/inputs/big_xlsx")" -q </dev/null
fi

# One wineserver for every run, as scripts/windows/test.sh has it.
setsid /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 &
setsid "$build/wine-run" cmd /c exit </dev/null >/dev/null 2>&1

: > times.txt
for round in $(seq 1 "$rounds"); do
    for case in xlsx2csv:big_xlsx csv2xlsx:big_csv; do
        IFS=: read -r command folder <<< "$case"
        for jobs in 1 2 4 "$cores" default; do
            options=(--jobs "$jobs")
            [ "$jobs" = default ] && options=()
            rm -rf out
            start=$(date +%s.%N)
            "$build/wine-run" "$build/Tabulon/tabulon-convert.exe" "$command" \
                "$(windows "$work/inputs/$folder")" "$(windows "$work/out")" -q "${options[@]}" </dev/null
            end=$(date +%s.%N)
            echo "$command $jobs $start $end" >> times.txt
        done
    done
done
rm -rf out
python3 - "$cores" <<'PY'
import statistics, sys
cores = sys.argv[1]
times = {}
for line in open("times.txt"):
    command, jobs, start, end = line.split()
    times.setdefault((command, jobs), []).append(float(end) - float(start))
print("| case | --jobs | median s | runs | ÷ --jobs 1 |")
print("|---|---:|---:|---|---:|")
for command in ("xlsx2csv", "csv2xlsx"):
    one = statistics.median(times[(command, "1")])
    for jobs in ("1", "2", "4", cores, "default"):
        runs = times[(command, jobs)]
        median = statistics.median(runs)
        shown = ", ".join(f"{t:.1f}" for t in runs)
        print(f"| {command} 15 big files | {jobs} | {median:.2f} | {shown} | {median / one:.2f} |")
PY
