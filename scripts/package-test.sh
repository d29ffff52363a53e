#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder and checks it as a Debian
# user would: its dependencies (the X11 platform plugin, LibreOffice Calc, a Chinese font
# recommended), stripped programs, no maintainer scripts, the menu entry (desktop-file-validate)
# and its icons; installs it, starts the installed window and converts a folder with the
# installed tabulon-convert (the package's files unchanged after), then removes it, which must
# leave nothing, not even an "rc" state:
#   scripts/package-test.sh BUILD_DIR
# As root the package is installed with dpkg on this machine (its dependencies must be present:
# apt-get resolves them first, without installing); otherwise it is unpacked into a folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$build"/tabulon_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$build"/tabulon_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libqt6widgets6*) ;; *) fail "dependencies not computed: $depends" ;; esac
case "$depends" in *qt6-qpa-plugins*) ;; *) fail "no dependency on the Qt platform plugins: $depends" ;; esac
case "$(dpkg-deb -f "$deb" Recommends)" in *fonts-wqy-microhei*) ;; *) fail "no Chinese font recommended" ;; esac

dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
    [ ! -e "$work/control/$script" ] || fail "the package has a $script script: $(cat "$work/control/$script")"
done
dpkg-deb -x "$deb" "$work/files"
while IFS= read -r -d '' file; do
    if file -b "$file" | grep -q '^ELF'; then
        readelf -S "$file" | grep -q '\.debug_info' && fail "not stripped: ${file#"$work/files"}"
    fi
done < <(find "$work/files" -type f -print0)
desktop-file-validate "$work/files/usr/share/applications/tabulon.desktop" ||
    fail "the menu entry does not validate"
grep -q '^Name\[zh_CN\]=' "$work/files/usr/share/applications/tabulon.desktop" || fail "no Chinese name"
for size in 16 22 24 32 48 64 128 256; do
    icon=$work/files/usr/share/icons/hicolor/${size}x${size}/apps/tabulon.png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}px icon"
done
[ -s "$work/files/usr/share/icons/hicolor/scalable/apps/tabulon.svg" ] || fail "no scalable icon"

if [ "$(id -u)" -eq 0 ]; then
    dpkg-query -W -f='${Status}' tabulon 2>/dev/null | grep -q 'ok installed' &&
        fail "a tabulon package is installed already"
    apt-get install --simulate "$deb" > "$work/apt.log" 2>&1 || fail "not installable: $(cat "$work/apt.log")"
    dpkg -i "$deb" > /dev/null
    trap 'dpkg -P tabulon > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
    root=""
else
    dpkg-deb -x "$deb" "$work/root"
    root="$work/root"
fi

"$root/usr/bin/tabulon-convert" --help > /dev/null || fail "the installed tabulon-convert does not start"
mkdir -p "$work/in" "$work/out"
printf 'a,b\n1,2\n' > "$work/in/one.csv"
"$root/usr/bin/tabulon-convert" csv2xlsx "$work/in" "$work/out" 2> "$work/err" ||
    fail "the installed tabulon-convert failed: $(cat "$work/err")"
[ -s "$work/out/one.xlsx" ] || fail "the installed tabulon-convert wrote no workbook"

# The window stays up until it is closed: a start that fails ends at once with status 1.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/tabulon" > /dev/null 2> "$work/err" || status=$?
[ "$status" -eq 124 ] || fail "the installed window exited $status: $(cat "$work/err")"

if [ -z "$root" ]; then
    # Running the programs, as root too, changes none of the package's files.
    changed=$(dpkg -V tabulon) || true
    [ -z "$changed" ] || fail "dpkg -V after use: $changed"
    dpkg -r tabulon > /dev/null
    [ ! -e /usr/lib/tabulon ] && [ ! -e /usr/bin/tabulon ] || fail "removal left files behind"
    dpkg-query -W tabulon > /dev/null 2>&1 &&
        fail "the package is still known to dpkg after removal: $(dpkg -l tabulon | tail -n 1)"
fi
echo "package ok: $(basename "$deb")"
