#!/usr/bin/env bash
# The Windows program gives the same bytes as the Linux one apart from line ends (LF is CR LF
# on Windows): converts a few corpus workbooks with both tabulon-convert builds and compares.
# scripts/windows/compare-outputs.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
corpus=$(realpath "${3:-$here/../../../shared/corpus}")
books=(x2c_xlsx2csv-test-file.xlsx x2c_datetime.xlsx tea_inlineStrings.xlsx tea_testcelltypes.xlsx
  roo_1904_base.xlsx php_issue.3613.xlsx edr_Test_Issue_11573_BlankValues.xlsx)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two workbooks hold characters GBK cannot encode: the GBK run, which would end at the first
# of them leaving nothing (a whole file or none), goes without them.
gbk_refused=(edr_Test_Issue_11573_BlankValues.xlsx tea_inlineStrings.xlsx)
for encoding in utf-8 gbk; do
  mkdir -p "$work/src-$encoding/子目录"
  for book in "${books[@]}"; do
    if [ "$encoding" = gbk ] && [[ " ${gbk_refused[*]} " == *" $book "* ]]; then continue; fi
    cp "$corpus/xlsx/$book" "$work/src-$encoding/"
  done
  # A sub-folder and a file with Chinese names: the mirrored names must match as well.
  cp "$corpus/xlsx/${books[0]}" "$work/src-$encoding/子目录/报表.xlsx"
done

export WINEPREFIX=$windows_build/wine
setsid "$windows_build/wine-run" cmd /c exit </dev/null >/dev/null 2>&1
# Relative folders, as a user types them; both runs must end the same way.
cd "$work"
for encoding in utf-8 gbk; do
  mkdir "linux-$encoding" "windows-$encoding"
  status=0
  "$linux_build/Tabulon/tabulon-convert" xlsx2csv "src-$encoding" "linux-$encoding" --encoding "$encoding" \
    2>"linux-$encoding.log" || status=$?
  windows_status=0
  "$windows_build/wine-run" "$windows_build/Tabulon/tabulon-convert.exe" xlsx2csv "src-$encoding" \
    "windows-$encoding\\" --encoding "$encoding" 2>"windows-$encoding.log" </dev/null ||
    windows_status=$?
  if [ "$status" != "$windows_status" ]; then
    echo "FAIL: $encoding: exit status $status on Linux, $windows_status on Windows" >&2
    cat "linux-$encoding.log" "windows-$encoding.log" >&2
    exit 1
  fi
done

python3 - "$work" <<'PY'
import pathlib, sys
work = pathlib.Path(sys.argv[1])
failures, compared = [], 0
for encoding in ("utf-8", "gbk"):
    linux, windows = work / f"linux-{encoding}", work / f"windows-{encoding}"
    names = lambda root: sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())
    if not linux.is_dir() or not names(linux):
        failures.append(f"{encoding}: the Linux build wrote nothing")
        continue
    if names(linux) != names(windows):
        failures.append(f"{encoding}: other files: {names(linux)} / {names(windows)}")
        continue
    for name in names(linux):
        expected = (linux / name).read_bytes().replace(b"\n", b"\r\n")
        if (windows / name).read_bytes() != expected:
            failures.append(f"{encoding}: {name} differs")
        compared += 1
for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
print(f"compared {compared} CSV files of the two builds")
sys.exit(1 if failures else 0)
PY
