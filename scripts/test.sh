#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the test suite, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, Release and clang builds, the source format,
# and the Windows build with its suite under Wine. Warnings are errors in every build made here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run build test

# Widgets draw off screen: the tests need no display.
export QT_QPA_PLATFORM=offscreen

echo "== format"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test"
scripts/build.sh build -DTABULON_WERROR=ON
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"

echo "== build and test with sanitizers"
scripts/build.sh build-asan -DTABULON_WERROR=ON -DTABULON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# Qt and fontconfig keep caches until exit; leaks are not what this run looks for.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$(nproc)"

echo "== Release build (what a user's cmake -DCMAKE_BUILD_TYPE=Release makes) and a clang build"
scripts/build.sh build-release -DTABULON_WERROR=ON -DCMAKE_BUILD_TYPE=Release
scripts/build.sh build-clang -DTABULON_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

echo "== the Debian package of the Release build: built, installed, started, removed"
scripts/package-test.sh build-release

echo "== fuzz every parser of outside input for a bounded time"
scripts/fuzz.sh 30

echo "== the Windows program: cross-built, the same bytes as the Linux build, its suite under Wine"
scripts/windows/build.sh build-windows
scripts/windows/compare-outputs.sh build build-windows
scripts/windows/test.sh build-windows
