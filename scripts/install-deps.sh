#!/usr/bin/env bash
# Installs the Debian 12 packages of the named parts, and only those that are missing:
#   scripts/install-deps.sh [run] [build] [test] [bench]     (no part named: all four)
# run: what the built program needs when it runs, beyond what building brings (the office for
# XLS to XLSX, the Qt platform plugins and Chinese texts, a Chinese font); build: compilers and libraries;
# test: the test suite's, fuzzing's and the benchmarks' tools and peers; bench: every tool and
# peer of bench/run_all.py, SheetJS included (from npm, at the versions and SHA-512 sums that
# bench/sheetjs/package-lock.json pins, without install scripts).
# Runs as root, or through sudo otherwise.
set -euo pipefail

run_packages=(
  qt6-qpa-plugins qt6-translations-l10n libreoffice-calc-nogui fonts-wqy-microhei
)
build_packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev
  libzip-dev zlib1g-dev libisal-dev libexpat1-dev libicu-dev libuchardet-dev
  libgtest-dev libgmock-dev libreoffice-dev libcli11-dev
)
test_packages=(
  clang-format shellcheck clang libclang-rt-14-dev mingw-w64
  xvfb xauth x11-utils imagemagick
  hyperfine time python3-openpyxl python3-xlsxwriter xlsx2csv libxlsxwriter-dev desktop-file-utils file
  groff-base man-db
)

# The floors are compiled against ISA-L, libzip and zlib; node comes with npm (from Debian when
# neither is there; a node that already brings its own npm is kept).
bench_packages=(
  build-essential libisal-dev libzip-dev zlib1g-dev libxlsxwriter-dev
  hyperfine time unzip python3-openpyxl python3-xlsxwriter xlsx2csv gnumeric libreoffice-calc-nogui
  uchardet python3-chardet python3-charset-normalizer
)
command -v npm > /dev/null || bench_packages+=(nodejs npm)

parts=("$@")
[ "${#parts[@]}" -gt 0 ] || parts=(run build test bench)
packages=()
for part in "${parts[@]}"; do
  case "$part" in
    run) packages+=("${run_packages[@]}") ;;
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    *) echo "install-deps.sh: unknown part '$part' (run, build, test or bench)" >&2; exit 2 ;;
  esac
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# SheetJS for the benchmark: npm ci installs exactly the locked packages and checks each against
# its SHA-512 sum in the lock; it runs again only when the installed version is not the locked one.
if [[ " ${parts[*]} " == *" bench "* ]]; then
  sheetjs="$(cd "$(dirname "$0")/../bench/sheetjs" && pwd)"
  installed=$(node -p 'require(process.argv[1]).version' "$sheetjs/node_modules/xlsx/package.json" 2> /dev/null || true)
  wanted=$(node -p 'require(process.argv[1]).packages["node_modules/xlsx"].version' "$sheetjs/package-lock.json")
  if [ "$installed" != "$wanted" ]; then
    echo "installing SheetJS into $sheetjs/node_modules" >&2
    npm ci --prefix "$sheetjs" --ignore-scripts --no-audit --no-fund
  fi
fi
