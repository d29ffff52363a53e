#!/usr/bin/env bash
# Runs the Windows build's test suite under Wine: scripts/windows/test.sh BUILD_DIR [CTEST ARGS...]
# (for example -R 'cli\.' to run a chosen set). BUILD_DIR is one made by scripts/windows/build.sh;
# its Wine prefix is BUILD_DIR/wine, made here on first use, with a Chinese locale so that the
# ANSI code page is 936 as on the users' machines.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(realpath "${1:?usage: scripts/windows/test.sh BUILD_DIR [CTEST ARGS...]}")
shift
run=$build_dir/wine-run
export WINEPREFIX=$build_dir/wine WINEDEBUG=-all
bash "$here/install-deps.sh"

wineserver=/usr/lib/wine/wineserver
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "== making the Wine prefix $WINEPREFIX"
  "$run" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
  # Widgets text in a font that has both Latin and Chinese letters.
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"
  for face in "MS Shell Dlg" "MS Shell Dlg 2" "SimSun" "Microsoft YaHei"; do
    "$run" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "$face" /d "WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
  done
  "$wineserver" -w
fi

# One persistent wineserver for every test process (each start costs seconds without it),
# started detached so that ctest does not wait on pipes it inherited.
setsid "$wineserver" -p </dev/null >/dev/null 2>&1 &
setsid "$run" cmd /c exit </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# The one wineserver is the bottleneck beyond two parallel tests. A test that fails is run once
# more: about one full suite in three saw a test process end inside Wine or glibc itself (a
# loader assertion at exit after the test had passed, or no output at all), which no test of
# ours can cause; a test that fails twice still fails the suite, and the first failure's output
# stays in the log.
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "${TABULON_WINE_JOBS:-2}" \
  --repeat until-pass:2 "$@"
