#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the test suite, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, a product-only Release build and its Debian
# package, a clang build, the fuzz targets, the source format, and the Windows build with its
# installer and its suite under Wine. Warnings are errors in every build made here. Each stage
# prints its start, its length and the processor time it took; a table of them closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

stage "packages" scripts/install-deps.sh run build test

# Widgets draw off screen: the tests need no display.
export QT_QPA_PLATFORM=offscreen

# The C++ format, and the shell scripts free of shellcheck's warnings and errors (its notes
# on style are left to judgement).
format() {
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    shellcheck --severity=warning scripts/*.sh scripts/windows/*.sh
}
stage "format" format

stage "build" scripts/build.sh build -DTABULON_WERROR=ON
stage "test" ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"

stage "build with sanitizers" scripts/build.sh build-asan -DTABULON_WERROR=ON -DTABULON_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug -DTABULON_BENCH=OFF
# Qt and fontconfig keep caches until exit; leaks are not what this run looks for.
asan_test() {
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$(nproc)"
}
stage "test with sanitizers" asan_test

# What a packager or a user's cmake -DCMAKE_BUILD_TYPE=Release makes: the program alone, which
# must configure with no test library present.
stage "Release build, product only" scripts/build.sh build-release -DTABULON_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
# The package of the suite's build, whose programs carry debugging information that the
# package must not.
stage "Debian package: built, checked, installed, started, removed" scripts/package-test.sh build

# The program and its tests built by clang (the benchmarks once, above, are enough); a build
# of everything with the fuzzing instrumentation would take more processor time than this one
# and the fuzz targets' own.
stage "clang build" scripts/build.sh build-clang -DTABULON_WERROR=ON -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTABULON_BENCH=OFF
stage "fuzz every parser of outside input for a bounded time" scripts/fuzz.sh 30

stage "Windows program: cross-built" scripts/windows/build.sh build-windows
stage "Windows program: the same bytes as the Linux build" \
    scripts/windows/compare-outputs.sh build build-windows
stage "Windows program: installed, run and removed under Wine" \
    scripts/windows/installer-test.sh build-windows
stage "Windows suite under Wine" scripts/windows/test.sh build-windows

stage_table
