#!/usr/bin/env bash
# Installs every Debian 12 package that building, running, testing and benchmarking need,
# and only those that are missing. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev libgl-dev qt6-translations-l10n
  libxlsxwriter-dev libzip-dev zlib1g-dev libisal-dev libexpat1-dev libicu-dev libuchardet-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libreoffice-calc-nogui libreoffice-dev
  mingw-w64
  fonts-wqy-microhei xvfb xauth x11-utils imagemagick
  hyperfine time python3-openpyxl python3-xlsxwriter xlsx2csv
)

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
