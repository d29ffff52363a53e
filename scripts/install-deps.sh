#!/usr/bin/env bash
# Installs the Debian 12 packages of the named parts, and only those that are missing:
#   scripts/install-deps.sh [run] [build] [test]     (no part named: all three)
# run: what the built program needs when it runs, beyond what building brings (the office for
# XLS to XLSX, the Qt platform plugins and Chinese texts, a Chinese font); build: compilers and libraries;
# test: the test suite's, fuzzing's and the benchmarks' tools and peers.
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
  clang-format clang libclang-rt-14-dev mingw-w64
  xvfb xauth x11-utils imagemagick
  hyperfine time python3-openpyxl python3-xlsxwriter xlsx2csv libxlsxwriter-dev
)

parts=("$@")
[ "${#parts[@]}" -gt 0 ] || parts=(run build test)
packages=()
for part in "${parts[@]}"; do
  case "$part" in
    run) packages+=("${run_packages[@]}") ;;
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    *) echo "install-deps.sh: unknown part '$part' (run, build or test)" >&2; exit 2 ;;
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
