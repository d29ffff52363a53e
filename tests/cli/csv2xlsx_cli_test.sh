#!/usr/bin/env bash
# tabulon-convert csv2xlsx from a terminal: exit status 0 only for a complete run, the
# window's texts on stderr, the workbook at the mirrored place.
set -u
# The program, after the runner that starts it where it is built for another system (Wine).
tool=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/sub" "$work/save"
printf 'a;b;;c\n' > "$work/src/sub/one.csv"

"${tool[@]}" csv2xlsx --help | grep -q -- '--delimiter' || fail "--help does not list --delimiter"

"${tool[@]}" csv2xlsx "$work/src" "$work/save" --delimiter semicolon --sheet-name 汇总 2> "$work/err"
[ $? -eq 0 ] || fail "complete run did not exit 0: $(cat "$work/err")"
[ -f "$work/save/sub/one.xlsx" ] || fail "no workbook"
grep -q '成功转换1个文件，耗时' "$work/err" || fail "no end message: $(cat "$work/err")"

"${tool[@]}" csv2xlsx "$work/none" "$work/save" 2> "$work/err"
[ $? -eq 1 ] || fail "missing source folder did not exit 1"
grep -q 'Err Message: 源文件夹路径不存在,请选选择文件夹!' "$work/err" || fail "no folder message"

"${tool[@]}" csv2xlsx "$work/src" "$work/save" --encoding no-such 2> "$work/err"
[ $? -eq 2 ] || fail "unknown encoding did not exit 2"
grep -q "unknown encoding 'no-such'" "$work/err" || fail "no encoding message: $(cat "$work/err")"

# auto is the spelling of detection; a file no reading decodes cleanly is named, with -q too.
printf 'id,name,remark,city,and,some,more\n1,\xff\xfe\xff\x80\x81\n' > "$work/src/bad.csv"
"${tool[@]}" csv2xlsx "$work/src" "$work/save2" --encoding auto -q 2> "$work/err"
[ $? -eq 1 ] || fail "undecodable file did not exit 1"
grep -q '无法解析csv文件字符编码!' "$work/err" || fail "no refusal: $(cat "$work/err")"
grep -q 'bad.csv' "$work/err" || fail "refusal does not name the file: $(cat "$work/err")"
grep -q 'utf-8, utf-16le' "$work/err" || fail "refusal does not name the encodings: $(cat "$work/err")"
[ ! -e "$work/save2/bad.xlsx" ] || fail "a workbook for the refused file"

"${tool[@]}" csv2xlsx "$work/src" 2> /dev/null
[ $? -eq 2 ] || fail "missing SAVE did not exit 2"
echo ok
