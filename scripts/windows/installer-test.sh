#!/usr/bin/env bash
# Tries the Windows installer as a user would, under Wine in a fresh Wine prefix with nothing
# else installed: scripts/windows/installer-test.sh BUILD_DIR
# A silent install (/S) into the default folder, the entry in "Apps & features" and the
# shortcuts, tabulon-convert.exe run from the installed folder, the window started offscreen,
# then a silent uninstall that must leave nothing behind; a second silent install into a
# folder given with /D= whose name has Chinese letters, removed the same way (Wine quotes an
# argument with a space, which /D= does not take).
set -euo pipefail
build_dir=$(realpath "${1:?usage: scripts/windows/installer-test.sh BUILD_DIR}")
setup=$build_dir/$(cat "$build_dir/installer/name")
work=$(mktemp -d)
# A home of the test's own: Wine links the profile's Desktop to $HOME/Desktop. Wine's menu
# builder, which copies shortcuts into the Linux menus, stays off.
mkdir -p "$work/home/Desktop"
export HOME=$work/home WINEPREFIX=$work/wine WINEDEBUG=-all \
  WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' \
  LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 WINEQT_QPA_PLATFORM=offscreen \
  WINEQT_QPA_FONTDIR=/usr/share/fonts/truetype/wqy
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Runs a Windows program and waits until every process of the prefix has ended (an NSIS
# uninstaller hands its work to a copy of itself and returns at once).
run() { "$wine" "$@" </dev/null; "$wineserver" -w; }

[ -f "$setup" ] || fail "no installer $setup"
run wineboot -i >/dev/null 2>&1
users=$WINEPREFIX/drive_c/users
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabulon'
# What a user's profile holds, but for Wine's temporary files.
profile() { find "$users" "$HOME" -path '*/Temp' -prune -o -print | sort; }
before=$(profile)

check_installed() {
  local folder=$1
  for file in Tabulon.exe tabulon-convert.exe libTabulon.dll Tabulon.dll Tabulon.tvq images/tvq.ico \
    Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "the install lacks $file ($folder)"
  done
  local entry
  # reg prints in the ANSI code page (GBK here).
  entry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r' | iconv -f GBK -t UTF-8) ||
    fail "no entry in Apps & features"
  for value in "DisplayName.*Morvane" "DisplayVersion" "Publisher" "DisplayIcon.*Tabulon.exe" \
    "UninstallString.*Uninstall.exe" "QuietUninstallString.*/S"; do
    grep -q "$value" <<<"$entry" || fail "the Apps & features entry lacks $value: $entry"
  done
  find "$users" -path '*Start Menu/Programs/Morvane*.lnk' | grep -q . || fail "no Start-menu shortcut"
  find "$HOME/Desktop" -name 'Morvane*.lnk' | grep -q . || fail "no desktop shortcut"
}

check_removed() {
  local after
  after=$(profile)
  [ "$before" = "$after" ] || fail "the uninstall left: $(comm -13 <(echo "$before") <(echo "$after"))"
  "$wine" reg query "$key" >/dev/null 2>&1 && fail "the Apps & features entry is still there"
  return 0
}

echo "-- silent install into the default folder"
run "$setup" /S
folder=$(find "$users" -maxdepth 5 -path '*/AppData/Local/Programs/Tabulon' -type d)
[ -n "$folder" ] || fail "nothing installed under %LOCALAPPDATA%\\Programs\\Tabulon"
check_installed "$folder"

echo "-- tabulon-convert.exe from the installed folder"
mkdir -p "$work/in" "$work/out"
printf 'a,b\n1,2\n' >"$work/in/one.csv"
"$wine" "$(winpath "$folder/tabulon-convert.exe")" csv2xlsx "$(winpath "$work/in")" \
  "$(winpath "$work/out")" </dev/null >"$work/convert.log" 2>&1 ||
  fail "the installed tabulon-convert.exe failed: $(cat "$work/convert.log")"
[ -s "$work/out/one.xlsx" ] || fail "the installed tabulon-convert.exe wrote no workbook"

echo "-- the installed window, offscreen"
# The window stays up until it is closed: a start that fails ends at once.
status=0
timeout 20 "$wine" "$(winpath "$folder/Tabulon.exe")" </dev/null >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the installed window exited $status: $(cat "$work/window.log")"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

echo "-- silent uninstall"
run "$(winpath "$folder/Uninstall.exe")" /S
check_removed

echo "-- silent install into a folder given with /D=, then uninstall"
run "$setup" /S '/D=C:\测试目录\Tabulon'
check_installed "$WINEPREFIX/drive_c/测试目录/Tabulon"
run 'C:\测试目录\Tabulon\Uninstall.exe' /S
# The folder around the install is the user's: it stays, empty.
rmdir "$WINEPREFIX/drive_c/测试目录" || fail "the uninstall left files in C:\测试目录\Tabulon"
check_removed
echo "installer ok: $(basename "$setup")"
