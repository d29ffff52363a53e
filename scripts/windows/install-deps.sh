#!/usr/bin/env bash
# Installs what building and testing the Windows program needs, and only what is missing: the
# mingw-w64 compilers, Wine, what the library builds run on this machine (the assemblers, a
# native compiler, ICU's tools, Qt's host tools and their CMake packages), NSIS for the installer,
# a Chinese locale for Wine's code page 936, and a deb-src entry for Debian's source packages.
set -euo pipefail
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(mingw-w64 mingw-w64-tools g++-mingw-w64-x86-64-posix wine wine64 fonts-wine
  fonts-wqy-microhei nasm yasm build-essential dpkg-dev icu-devtools qt6-base-dev
  qt6-base-dev-tools cmake ninja-build pkg-config zip unzip locales xvfb xauth nsis)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sources_entry=/etc/apt/sources.list.d/tabulon-windows-src.sources
need_update=false
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  as_root tee "$sources_entry" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=true
fi
if [ "${#missing[@]}" -gt 0 ] || $need_update; then
  as_root apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ! locale -a | grep -qi '^zh_CN\.utf-\?8$'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
