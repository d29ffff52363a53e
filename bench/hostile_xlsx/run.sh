#!/usr/bin/env bash
# Hostile XLSX shapes of growing size through `tabulon-convert xlsx2csv`: one comment, text or
# attribute value of 16, 32 and 64 MB, a shared-strings table of 10, 20 and 40 million empty
# items, one shared string of 256, 512 and 1024 MB, and 25, 50 and 100 sheets whose entries all
# share one sheet's bytes. Prints seconds and peak memory beside
# the input's size, so that a cost growing faster than the input shows.
#
#     bench/hostile_xlsx/run.sh [BUILD-DIR, default build] [WORK-DIR, default /tmp/tabulon-bench-hostile]
#
# Needs GNU time (/usr/bin/time) and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
work=${2:-/tmp/tabulon-bench-hostile}
convert=$build/Tabulon/tabulon-convert
mkdir -p "$work"

printf '| shape | size | file KiB | inflated MiB | seconds | peak MiB | exit |\n|---|---:|---:|---:|---:|---:|---:|\n'
run() {
    local shape=$1 size=$2 label=$3
    local src=$work/$shape-$size out=$work/out-$shape-$size
    rm -rf "$src" "$out"
    mkdir -p "$src" "$out"
    python3 "$here/generate.py" "$src/book.xlsx" "$shape" "$size"
    local kib inflated
    kib=$(( $(stat -c %s "$src/book.xlsx") / 1024 ))
    inflated=$(python3 -c "import zipfile,sys; print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()) >> 20)" "$src/book.xlsx")
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$convert" xlsx2csv "$src" "$out" 2>"$work/stderr" || status=$?
    read -r seconds kb < <(tail -1 "$work/time")
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$shape" "$label" "$kib" "$inflated" "$seconds" "$((kb / 1024))" "$status"
    rm -rf "$src" "$out"
}
for mb in 16 32 64; do run comment $((mb * 1000000)) "$mb MB"; done
for mb in 16 32 64; do run text $((mb * 1000000)) "$mb MB"; done
for mb in 16 32 64; do run attribute $((mb * 1000000)) "$mb MB"; done
for m in 10 20 40; do run empty_items $((m * 1000000)) "${m}M items"; done
for mb in 256 512 1024; do run huge_string $((mb << 20)) "$mb MiB"; done
for n in 25 50 100; do run overlap "$n" "$n sheets"; done
