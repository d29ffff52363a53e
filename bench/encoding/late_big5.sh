#!/usr/bin/env bash
# The cost of detection on a file whose first half is ASCII and whose second half is Big5:
# tabulon-convert csv2xlsx with the encoding detected (the window at the first Big5 byte, half
# way in) against the same conversion with `--encoding big5`, medians of 3 runs each.
# usage: bench/encoding/late_big5.sh BUILD_DIR [SIZE_MB, default 128; 1024 for the 1 GB case]
set -euo pipefail
build="$(cd "$1" && pwd)"
size_mb="${2:-128}"
tool="$build/Tabulon/tabulon-convert"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# Rows of about 1 KB, so that 1 GB stays within a sheet's 1,048,576 rows.
/usr/bin/python3 - "$work/in/late_big5.csv" "$size_mb" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
ascii_fields = ",".join(f"field {n} of an English row, plain ASCII text" for n in range(28))
big5_fields = ",".join(f"臺北市第{n}號,業務部經理張偉,已經出貨" for n in range(32)).encode("big5")
with open(path, "wb") as out:
    written, row = 0, 0
    while written < size:
        body = ascii_fields.encode() if written < size // 2 else big5_fields
        line = str(row).encode() + b"," + body + b"\n"
        out.write(line)
        written += len(line)
        row += 1
PY
ls -l "$work/in/late_big5.csv" | awk '{printf "input: %.0f MB\n", $5 / 1048576}'

median() { sort -n | sed -n 2p; }
run() {
    for _ in 1 2 3; do
        rm -rf "$work/out"
        /usr/bin/time -f '%e' -o "$work/t" "$tool" csv2xlsx "$work/in" "$work/out" -q "$@"
        cat "$work/t"
    done | median
}
chosen=$(run --encoding big5)
detected=$(run)
echo "| case | seconds |"
echo "|---|---:|"
echo "| --encoding big5 | $chosen |"
echo "| detected | $detected |"
awk -v c="$chosen" -v d="$detected" 'BEGIN { printf "extra time of detection: %.1f%%\n", (d - c) / c * 100 }'
