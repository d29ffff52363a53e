#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder, installs it, starts the
# installed window and converts a folder with the installed tabulon-convert, then removes it:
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
    dpkg -P tabulon > /dev/null
    [ ! -e /usr/lib/tabulon ] && [ ! -e /usr/bin/tabulon ] || fail "removal left files behind"
    dpkg-query -W tabulon > /dev/null 2>&1 && fail "the package is still known to dpkg after removal"
fi
echo "package ok: $(basename "$deb")"
