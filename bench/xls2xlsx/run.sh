#!/usr/bin/env bash
# XLS to XLSX: tabulon-convert xls2xlsx (several offices at once, each on a copy of the user's
# settled profile) against `soffice --headless --convert-to xlsx` given all files in one call,
# side by side in one hyperfine run, on 20 and on 200 small .xls workbooks that LibreOffice
# writes first; also tabulon-convert with --jobs 1 (one office) and on an empty folder (the
# office's start and quit alone).
#
# usage: bench/xls2xlsx/run.sh [BUILD DIR, default build] [RUNS, default 5]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
runs=${2:-5}
convert="$build/Tabulon/tabulon-convert"
[ -x "$convert" ] || { echo "build $build first (no $convert)" >&2; exit 2; }
command -v hyperfine > /dev/null || { echo "hyperfine is missing" >&2; exit 2; }
command -v soffice > /dev/null || { echo "LibreOffice (soffice) is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/bench-xls2xlsx-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/200" "$work/20" "$work/none" "$work/out"

bench/xls2xlsx/make_workbooks.sh 200 "$work/200"
cp $(ls "$work"/200/*.xls | head -20) "$work/20/"

# soffice gets a profile of its own, made once beforehand (its best case); ours is the user's
# profile template in a cache folder of the run, made by the warm-up run.
soffice -env:UserInstallation="file://$work/profile-soffice" --headless --terminate_after_init \
    > /dev/null 2>&1 || true
export XDG_CACHE_HOME="$work/cache"

soffice_all() {
    echo "soffice -env:UserInstallation='file://$work/profile-soffice' --headless --convert-to xlsx --outdir '$work/out' '$work'/$1/*.xls > /dev/null 2>&1"
}

hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/table.md" --export-json "$work/times.json" \
    --prepare "rm -rf '$work/out' && mkdir '$work/out'" \
    -n "tabulon-convert xls2xlsx, 20 files" "'$convert' xls2xlsx '$work/20' '$work/out' -q" \
    -n "soffice --convert-to xlsx, 20 files in one call" "$(soffice_all 20)" \
    -n "tabulon-convert xls2xlsx, 200 files" "'$convert' xls2xlsx '$work/200' '$work/out' -q" \
    -n "soffice --convert-to xlsx, 200 files in one call" "$(soffice_all 200)" \
    -n "tabulon-convert xls2xlsx --jobs 1, 200 files" \
    "'$convert' xls2xlsx '$work/200' '$work/out' -q --jobs 1" \
    -n "tabulon-convert xls2xlsx, empty folder (office start and quit)" \
    "'$convert' xls2xlsx '$work/none' '$work/out' -q"
cat "$work/table.md"
python3 - "$work/times.json" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
print(f"\n20 files: {means[1] / means[0]:.2f}x faster than soffice --convert-to (target 1.3x)")
print(f"200 files: {means[3] / means[2]:.2f}x faster than soffice --convert-to (target 3x)")
print(f"one office, per file beyond its start: {(means[4] - means[5]) / 200 * 1000:.0f} ms")
PY
