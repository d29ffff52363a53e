#!/usr/bin/env bash
# tabulon-convert.exe under Wine, interrupted by Ctrl-C (Wine turns SIGINT into the console's
# Ctrl-C event) while several files convert at once: the process ends, with status 130, and no
# temporary is left in the save folder; over several tries, since a hang on the way out came
# in some tries only. Then the console keeps its own code page after the program has ended.
# usage: windows_interrupt_test.sh WINE_RUNNER TABULON_CONVERT_EXE CODE_PAGE_PROBE_EXE
set -u
tool=("$1" "$2")
probe_exe=$3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
windows() { local p="Z:$1"; printf '%s' "${p//\//\\}"; }
temporaries() { find "$work/out" -name '.~*.tabulon-part' | wc -l; }

mkdir -p "$work/src"
for file in 0 1 2 3 4 5 6 7; do
  awk -v f="$file" 'BEGIN { for (r = 1; r <= 300000; r++) print f "," r ",some text,0.125" }' \
    >"$work/src/table$file.csv"
done

for try in 1 2 3; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  "${tool[@]}" csv2xlsx "$(windows "$work/src")" "$(windows "$work/out")" --jobs 4 -q \
    </dev/null 2>"$work/err" &
  pid=$!
  for ((waited = 0; waited < 1200 && $(temporaries) < 3; waited++)); do
    kill -0 "$pid" 2>/dev/null || fail "try $try: the run ended before the interruption"
    sleep 0.1
  done
  [ "$(temporaries)" -ge 3 ] || fail "try $try: fewer than 3 files in work after 2 minutes"
  kill -INT "$pid"
  for ((waited = 0; waited < 600; waited++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "try $try: tabulon-convert.exe still runs 60 s after Ctrl-C"
  fi
  wait "$pid"
  status=$?
  [ "$status" = 130 ] || fail "try $try: exit status $status after Ctrl-C, not 130: $(cat "$work/err")"
  [ "$(temporaries)" = 0 ] || fail "try $try: temporaries left: $(ls -A "$work/out")"
done

# The console's output code page before and after the program, in one console: Wine makes one
# only for a terminal, so the commands run under `script` (its drawing codes taken out).
probe=$(windows "$(realpath "$probe_exe")")
convert=$(windows "$(realpath "${tool[1]}")")
pages=$(script -qec "'${tool[0]}' cmd /c \"$probe & $convert --version & $probe\"" /dev/null \
  </dev/null 2>/dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | grep -ao 'output-code-page=[0-9]*' |
  grep -o '[0-9]*$')
[ "$(echo "$pages" | wc -l)" = 2 ] || fail "the probe did not answer twice: $pages"
[ "$(echo "$pages" | sort -u | wc -l)" = 1 ] ||
  fail "the console's output code page changed across the program: $(echo $pages)"
echo ok
