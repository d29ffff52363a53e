#!/usr/bin/env bash
# Builds the Windows program: scripts/windows/build.sh BUILD_DIR [CMAKE OPTIONS...]
#
# Installs what is missing, cross-builds the libraries into a cache folder outside the clone
# (scripts/windows/libraries.sh), builds the project with cmake/MingwW64Toolchain.cmake and
# stages BUILD_DIR/Tabulon/ with every DLL and plugin it needs, plus BUILD_DIR/Tabulon-win64.zip
# and the installer BUILD_DIR/Tabulon-VERSION-win64-setup.exe (NSIS), both of the folder without
# debugging symbols.
# TABULON_SOURCE_DIR names the source tree to build (default: the tree holding this script);
# TABULON_BUILD_TARGETS, the targets to build (default: all).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools_tree=$(cd "$here/../.." && pwd)
source_tree=$(cd "${TABULON_SOURCE_DIR:-$tools_tree}" && pwd)
build_dir=$(realpath -m "${1:?usage: scripts/windows/build.sh BUILD_DIR [CMAKE OPTIONS...]}")
shift
# At most 8 parallel jobs (the machine is shared), fewer where there are fewer cores.
export TABULON_JOBS=${TABULON_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
jobs=$TABULON_JOBS
toolchain=$tools_tree/cmake/MingwW64Toolchain.cmake
triplet=x86_64-w64-mingw32

prefix=$(bash "$here/libraries.sh")
echo "== windows libraries: $prefix"

# The runner through which CMake and CTest start Windows programs of this build.
mkdir -p "$build_dir"
gcc_dir=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
sed -e "s|@PREFIX@|$prefix|g" -e "s|@BUILD_DIR@|$build_dir|g" -e "s|@GCC_DIR@|$gcc_dir|g" \
  "$here/wine-run.in" >"$build_dir/wine-run"
chmod +x "$build_dir/wine-run"

# Libraries found in another prefix stay in CMake's cache: start that configuration afresh.
# The benchmarks are run on Linux only: not built here.
if [ -e "$build_dir/CMakeCache.txt" ] &&
  ! grep -q "^Qt6_DIR:PATH=$prefix/" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
cmake -S "$source_tree" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTABULON_WINDOWS_PREFIX="$prefix" \
  -DTABULON_WINDOWS_RUNNER="$build_dir/wine-run" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
  -DTABULON_BENCH=OFF \
  -DTABULON_CORPUS_DIR="$(realpath -m "$source_tree/../shared/corpus")" "$@" >/dev/null
# TABULON_BUILD_TARGETS limits the build to the targets named (space-separated).
read -r -a targets <<<"${TABULON_BUILD_TARGETS:-all}"
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

bash "$here/stage.sh" "$build_dir/Tabulon" "$prefix"
# The zip and the installer hold the folder without debugging symbols (a third of the size).
zip_tree=$build_dir/zip-tree
rm -rf "$zip_tree" "$build_dir/Tabulon-win64.zip"
mkdir -p "$zip_tree"
cp -a "$build_dir/Tabulon" "$zip_tree/"
find "$zip_tree" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec $triplet-strip --strip-unneeded {} +
(cd "$zip_tree" && zip -qr9 "$build_dir/Tabulon-win64.zip" Tabulon)
echo "== windows program: $build_dir/Tabulon-win64.zip"

bash "$here/installer.sh" "$zip_tree/Tabulon" "$build_dir/installer"
rm -rf "$zip_tree"
echo "== windows installer: $build_dir/$(cat "$build_dir/installer/name")"
