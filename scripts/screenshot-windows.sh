#!/usr/bin/env bash
# Takes the README's screenshot of the Windows program's main window:
#     scripts/screenshot-windows.sh BUILD_DIR [OUTPUT.png]
# BUILD_DIR is a Windows build made by scripts/windows/build.sh (its staged Tabulon/ folder and
# its wine-run). The window runs under Xvfb and Wine in a Wine prefix of its own, inside a Wine
# virtual desktop so that Wine draws the Windows frame; the shot is trimmed to the window.
# Needs xvfb-run and ImageMagick (import, convert).
set -euo pipefail
build_dir=$(realpath "${1:?usage: scripts/screenshot-windows.sh BUILD_DIR [OUTPUT.png]}")
out=$(realpath -m "${2:-$(dirname "$0")/../docs/screenshot-windows.png}")
work=$(mktemp -d)
export TABULON_WINEPREFIX=$work/wine WINEQT_QPA_PLATFORM=windows
trap 'WINEPREFIX=$work/wine /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
run=$build_dir/wine-run
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A copy of the staged folder, so that the settings file is the one shipped.
cp -r "$build_dir/Tabulon" "$work/app"
"$run" wineboot -i </dev/null >/dev/null 2>&1

# Fonts as on a Chinese Windows: WenQuanYi Micro Hei for the dialog fonts (named by the family
# name Wine lists in a Chinese locale), Liberation Sans for Arial and Helvetica (the status
# line), Marlett for the caption buttons.
fonts=$work/wine/drive_c/windows/Fonts
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/wine/fonts/marlett.ttf "$fonts/"
substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "Microsoft YaHei" "Segoe UI"; do
  "$run" reg add "$substitutes" /v "$face" /d "文泉驿微米黑" /f </dev/null >/dev/null 2>&1
done
for face in "Arial" "Helvetica"; do
  "$run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "Liberation Sans" /f \
    </dev/null >/dev/null 2>&1
done
WINEPREFIX=$work/wine /usr/lib/wine/wineserver -w

program=$(winpath "$work/app/Tabulon.exe")
export run work program
xvfb-run -a -s "-screen 0 1100x460x24" bash -c '
  "$run" explorer /desktop=Tabulon,1100x460 "$program" </dev/null >"$work/window.log" 2>&1 &
  sleep 25
  import -window root "$work/desktop.png"'
if [ -s "$work/window.log" ]; then cat "$work/window.log" >&2; fi
convert "$work/desktop.png" -fuzz 8% -trim +repage "$out"
echo "$out"
