#!/usr/bin/env bash
# Cross-builds the libraries of the Windows program into a cache folder outside the clone and
# prints the folder (PREFIX) on stdout, its progress on stderr: scripts/windows/libraries.sh [--fetch]
#
# Installs what is missing, fetches Debian's source packages once, and builds into
# TABULON_WINDOWS_CACHE (default /var/cache/tabulon-windows) one sub-folder per key of source
# versions, compiler version and the library script's content, so a second run rebuilds nothing.
# Two runs of one key at a time: the second waits for the first and builds nothing after it.
# With --fetch it only installs and fetches, and builds nothing.
set -euo pipefail
fetch_only=false
[ "${1:-}" = --fetch ] && fetch_only=true
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/../.." && pwd)/cmake/MingwW64Toolchain.cmake
# At most 8 parallel jobs (the machine is shared), fewer where there are fewer cores.
export TABULON_JOBS=${TABULON_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
cache=${TABULON_WINDOWS_CACHE:-/var/cache/tabulon-windows}
triplet=x86_64-w64-mingw32
source_packages=(qt6-base icu libzip expat uchardet zlib libisal googletest)

bash "$here/install-deps.sh" >&2

# Debian's source packages of the libraries, kept once for every key.
mkdir -p "$cache/src"
for name in "${source_packages[@]}"; do
  if ! ls "$cache/src/${name}"_*.dsc >/dev/null 2>&1; then
    (cd "$cache/src" && apt-get source --download-only "$name" >/dev/null)
  fi
done
$fetch_only && exit 0

key=$(
  {
    # Only the packages built here: a cache kept from older scripts may hold others.
    (cd "$cache/src" && for name in "${source_packages[@]}"; do cat "$name"_*.dsc; done | sha256sum)
    $triplet-g++-posix --version | head -n 1
    sha256sum <"$here/deps.sh"
    sha256sum <"$toolchain"
  } | sha256sum | cut -c1-16
)
prefix=$cache/$key/prefix
mkdir -p "$cache/$key"
exec 9>"$cache/$key/.lock"
flock 9
if [ ! -e "$prefix/.complete" ]; then
  bash "$here/deps.sh" "$prefix" "$cache/$key/work" "$cache/src" "$toolchain" >&2
  # The build trees are large and never read again.
  rm -rf "$cache/$key/work"
fi
flock -u 9
echo "$prefix"
