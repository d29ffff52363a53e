#!/usr/bin/env bash
# tabulon-convert.exe under Wine with the paths Windows users type: drive letters, backslashes,
# a trailing separator, folder names in Chinese and in letters GBK cannot encode (so only the
# wide command line carries them), and a folder named with the \\?\ prefix.
set -u
# The Wine runner, then the program.
tool=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A Unix path as Windows programs under Wine see it: drive Z: is the root, with backslashes.
windows() { local p="Z:$1"; printf '%s' "${p//\//\\}"; }

# The ANSI code page is that of Chinese Windows.
acp=$("${tool[0]}" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP </dev/null |
  tr -d '\r' | awk '$1 == "ACP" { print $3 }')
[ "$acp" = 936 ] || fail "the ANSI code page is $acp, not 936"

for name in "报表 2024" "한글 ☃" ; do
  src="$work/源/$name"
  mkdir -p "$src/子" "$work/存" "$work/回"
  printf 'a,b\r\n1,二\r\n' >"$src/子/数据.csv"
  "${tool[@]}" csv2xlsx "$(windows "$src")\\" "$(windows "$work/存")\\" --encoding utf-8 \
    2>"$work/err" </dev/null || fail "$name: csv2xlsx did not complete: $(cat "$work/err")"
  [ -f "$work/存/子/数据.xlsx" ] || fail "$name: no workbook at the mirrored place: $(ls -R "$work/存")"
  "${tool[@]}" xlsx2csv "$(windows "$work/存")" "$(windows "$work/回")" --encoding utf-8 \
    2>"$work/err" </dev/null || fail "$name: xlsx2csv did not complete: $(cat "$work/err")"
  [ "$(cat "$work/回/子/数据_Sheet1.csv")" = "$(printf 'a,b\r\n1,二\r')" ] ||
    fail "$name: the round trip changed the cells: $(od -c "$work/回/子/数据_Sheet1.csv" | head)"
  rm -rf "$work/源" "$work/存" "$work/回"
done

# A folder named through the \\?\ prefix.
mkdir -p "$work/p/src" "$work/p/save"
printf 'x\n' >"$work/p/src/a.csv"
"${tool[@]}" csv2xlsx "\\\\?\\$(windows "$work/p/src")" "\\\\?\\$(windows "$work/p/save")" \
  2>"$work/err" </dev/null || fail "\\?\ path: csv2xlsx did not complete: $(cat "$work/err")"
[ -f "$work/p/save/a.xlsx" ] || fail "\\?\ path: no workbook: $(cat "$work/err")"
echo ok
