#!/usr/bin/env bash
# XLS to XLSX: one office per run (tabulon-convert xls2xlsx) against one `soffice --convert-to`
# per file, side by side in one hyperfine run, on small .xls workbooks that LibreOffice writes
# first. Also an empty folder and a single workbook, for the per-file cost beyond the start.
#
# usage: bench/xls2xlsx/run.sh [BUILD DIR, default build] [FILES, default 20] [RUNS, default 5]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
files=${2:-20}
runs=${3:-5}
convert="$build/Tabulon/tabulon-convert"
[ -x "$convert" ] || { echo "build $build first (no $convert)" >&2; exit 2; }
command -v hyperfine > /dev/null || { echo "hyperfine is missing" >&2; exit 2; }
command -v soffice > /dev/null || { echo "LibreOffice (soffice) is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/bench-xls2xlsx-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/many" "$work/one" "$work/none" "$work/out"

bench/xls2xlsx/make_workbooks.sh "$files" "$work/many"
cp "$(ls "$work"/many/*.xls | head -1)" "$work/one/"

# The per-file office gets a profile of its own, made once beforehand (its best case).
soffice -env:UserInstallation="file://$work/profile-each" --headless --terminate_after_init \
    > /dev/null 2>&1 || true

hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/table.md" --export-json "$work/times.json" \
    --prepare "rm -rf '$work/out' && mkdir '$work/out'" \
    -n "tabulon-convert xls2xlsx, $files files" \
    "'$convert' xls2xlsx '$work/many' '$work/out' 2> /dev/null" \
    -n "soffice --convert-to xlsx once per file, $files files" \
    "for f in '$work'/many/*.xls; do soffice -env:UserInstallation='file://$work/profile-each' --headless --convert-to xlsx --outdir '$work/out' \"\$f\" > /dev/null 2>&1; done" \
    -n "tabulon-convert xls2xlsx, 1 file" \
    "'$convert' xls2xlsx '$work/one' '$work/out' 2> /dev/null" \
    -n "tabulon-convert xls2xlsx, empty folder (office start and quit)" \
    "'$convert' xls2xlsx '$work/none' '$work/out' 2> /dev/null"
cat "$work/table.md"
# The two figures the targets speak of: the speed-up on the whole folder, and what each workbook
# costs beyond the office's own start and quit.
python3 - "$work/times.json" "$files" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
files = int(sys.argv[2])
print(f"\none office per run is {means[1] / means[0]:.1f}x faster than one soffice per file")
print(f"per file beyond the office's start: {(means[0] - means[3]) / files * 1000:.0f} ms")
PY
