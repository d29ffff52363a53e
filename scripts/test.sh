#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the test suite, a clang build whose
# suite runs under AddressSanitizer and UndefinedBehaviorSanitizer, a product-only build and the
# Debian package, the fuzz targets, the source format, and the Windows build with its
# installer and its suite under Wine. Warnings are errors in every build made here. Each stage
# prints its start, its length and the processor time it took; a table of them closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

stage "packages for Windows, and the Windows libraries' sources" scripts/windows/libraries.sh --fetch

# The Windows libraries (Qt above all) take longer than any stage and need only the packages
# above: they are built in the background at the lowest priority, on the processor time that
# the other stages leave idle (installing packages, configuring, linking, tests that wait), and
# waited for before the Windows program. The build runs in a process group of its own, ended
# with this script.
mkdir -p build-windows
set -m
nice -n 19 scripts/windows/libraries.sh >build-windows/libraries.log 2>&1 &
libraries=$!
set +m
trap 'kill -- -"$libraries" 2>/dev/null || true' EXIT
windows_libraries() {
    local status=0
    wait "$libraries" || status=$?
    trap - EXIT
    cat build-windows/libraries.log
    return "$status"
}

stage "packages" scripts/install-deps.sh run build test

# Widgets draw off screen: the tests need no display.
export QT_QPA_PLATFORM=offscreen

# The C++ format, and the shell scripts free of shellcheck's warnings and errors (its notes
# on style are left to judgement).
# A stage runs its function as the left side of `||`, where `set -e` stops nothing: the first
# check's failure is returned by hand.
format() {
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || return
    shellcheck --severity=warning scripts/*.sh scripts/windows/*.sh
}
stage "format" format

# The debugging information of these builds is line tables only: all that a backtrace or a
# sanitizer's report reads, for about a quarter less compiling and linking than full information.
line_tables=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# One build folder serves two checks. First the program alone, as a packager builds it: the
# suite and the benchmarks off, and no test library to be found (-DBUILD_TESTING=OFF must need
# none). Then the same folder with the suite and the benchmarks, which compiles only what the
# first left out: the program's own objects are the same, so they are compiled once.
stage "build: the program alone, with no test library" scripts/build.sh build -DTABULON_WERROR=ON \
    "${line_tables[@]}" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
stage "build: the suite and the benchmarks" scripts/build.sh build -DBUILD_TESTING=ON \
    -DTABULON_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=OFF
stage "test" ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"

# One clang build serves two checks: the program and its tests compiled by clang with warnings
# as errors (clang warns on other things than GCC), and the suite under the sanitizers. Its
# assertions are on (a Debug build), its optimisation is -O1, which the sanitizers' makers
# advise: the suite runs several times faster than at -O0, and no tail call hides a frame.
sanitizer_flags="-O1 -g1 -fno-optimize-sibling-calls"
stage "clang build with sanitizers" scripts/build.sh build-asan -DTABULON_WERROR=ON \
    -DTABULON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTABULON_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="$sanitizer_flags" -DCMAKE_CXX_FLAGS_DEBUG="$sanitizer_flags"
# Qt and fontconfig keep caches until exit; leaks are not what this run looks for. The checks
# that run the Windows cross compiler ran in the suite above: no sanitizer changes their verdict.
asan_test() {
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$(nproc)" \
        --label-exclude cross-compiler
}
stage "test with sanitizers" asan_test

# The package of the suite's build, whose programs carry debugging information that the
# package must not.
stage "Debian package: built, checked, installed, started, removed" scripts/package-test.sh build

stage "fuzz every parser of outside input for a bounded time" scripts/fuzz.sh 30

stage "Windows libraries, built in the background since the packages for Windows" windows_libraries
stage "Windows program: cross-built" scripts/windows/build.sh build-windows -DTABULON_WERROR=ON \
    "${line_tables[@]}"
# The installer's test makes a Wine prefix of its own and spends three quarters of its time
# waiting on Wine: it runs beside the comparison and the Windows suite, and its verdict and
# output come after theirs.
scripts/windows/installer-test.sh build-windows >build-windows/installer-test.log 2>&1 &
installer=$!
trap 'kill "$installer" 2>/dev/null || true' EXIT
installer_test() {
    local status=0
    wait "$installer" || status=$?
    trap - EXIT
    cat build-windows/installer-test.log
    return "$status"
}
stage "Windows program: the same bytes as the Linux build" \
    scripts/windows/compare-outputs.sh build build-windows
stage "Windows suite under Wine" scripts/windows/test.sh build-windows
stage "Windows program: installed, run and removed under Wine (beside the two stages above)" \
    installer_test

stage_table
