#!/usr/bin/env bash
# Files of one run converted at once: tabulon-convert --jobs N against --jobs 1 on a folder of
# 200 small files and a folder of 8 big ones, XLSX to CSV and CSV to XLSX, on 4 cores
# (taskset -c 0-3, N = 4) and on 15 (taskset -c 0-14, N = 15), side by side in one run.
#
#   bench/pool/run.sh BUILD [WORK]     (default WORK: /tmp/tabulon-bench-pool)
#
# Prints one table row per case: the median wall seconds of --jobs 1 and of --jobs N
# (hyperfine, 3 runs after a warm-up), the speed-up, the target 0.7 x min(cores, files), and the
# CPU seconds of one run of each (/usr/bin/time: user + system).
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-/tmp/tabulon-bench-pool}
convert="$build/Tabulon/tabulon-convert"
mkdir -p "$work"
cd "$work"

# The CSV inputs: rows of ten mixed fields; the XLSX inputs are the CSV ones converted.
write_csv() {  # FILE ROWS SEED
    awk -v rows="$2" -v seed="$3" -f "$here/rows.awk" > "$1"
}
if [ ! -d inputs ]; then
    mkdir -p inputs/small_csv inputs/big_csv
    for i in $(seq -w 1 200); do write_csv "inputs/small_csv/file$i.csv" 500 "$i"; done
    for i in $(seq 1 8); do write_csv "inputs/big_csv/big$i.csv" 200000 "$i"; done
    "$convert" csv2xlsx inputs/small_csv inputs/small_xlsx -q
    "$convert" csv2xlsx inputs/big_csv inputs/big_xlsx -q
fi

cpu_seconds() {  # CMD... : user + system seconds of one run
    /usr/bin/time -f "%U %S" -o time.txt "$@" > /dev/null 2>&1
    awk '{ printf "%.2f", $1 + $2 }' time.txt
}

printf "| case | cores | files | --jobs 1 s | --jobs N s | speed-up | target | CPU s jobs 1 | CPU s jobs N |\n"
printf "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
for cores in 4 15; do
    cpus="0-$((cores - 1))"
    for case in xlsx2csv:small_xlsx:200 xlsx2csv:big_xlsx:8 csv2xlsx:small_csv:200 csv2xlsx:big_csv:8; do
        IFS=: read -r command folder files <<< "$case"
        run() { echo "taskset -c $cpus $convert $command inputs/$folder out_$1 -q --jobs $1"; }
        hyperfine --warmup 1 --runs 3 --export-json result.json --prepare "rm -rf out_1 out_$cores" \
            "$(run 1)" "$(run "$cores")" > /dev/null
        read -r one many < <(python3 -c '
import json, sys
r = json.load(open("result.json"))["results"]
print(r[0]["median"], r[1]["median"])')
        cpu_one=$(cpu_seconds taskset -c "$cpus" "$convert" "$command" "inputs/$folder" out_1 -q --jobs 1)
        cpu_many=$(cpu_seconds taskset -c "$cpus" "$convert" "$command" "inputs/$folder" out_n -q --jobs "$cores")
        rm -rf out_1 "out_$cores" out_n
        python3 -c "
one, many, cores, files = $one, $many, $cores, $files
target = 0.7 * min(cores, files)
print(f'| $command $folder | {cores} | {files} | {one:.3f} | {many:.3f} | {one / many:.2f} | {target:.1f} | $cpu_one | $cpu_many |')"
    done
done
