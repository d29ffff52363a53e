#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time, starting from its own
# corpus and the seeds kept in fuzz/seeds/TARGET (hostile shapes: long tokens, floods of empty
# strings, cells over the text limit):
#   scripts/fuzz.sh [SECONDS PER TARGET, default 30]     builds the targets, then runs them
#   scripts/fuzz.sh build        builds everything with clang and the instrumentation, warnings
#                                as errors (the program and its tests too: CI's clang build)
#   scripts/fuzz.sh run [SECONDS]    runs the targets built before
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz

# build TARGETS [CMAKE OPTIONS...]; TARGETS is one word of space-separated targets.
build() {
  local targets
  read -r -a targets <<<"$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
  cmake --build "$dir" --target "${targets[@]}" --parallel "$(nproc)"
}

run() {
  local seconds=$1 target corpus seeds
  shopt -s nullglob
  for target in "$dir"/fuzz/bin/*; do
    corpus="$dir/fuzz/corpus/$(basename "$target")"
    mkdir -p "$corpus"
    seeds=(fuzz/seeds/"$(basename "$target")")
    [[ -d ${seeds[0]} ]] || seeds=()
    echo "-- $(basename "$target") for ${seconds}s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$dir/fuzz/" "$corpus" "${seeds[@]}"
  done
}

case "${1:-30}" in
  build) build "all fuzz_all" -DTABULON_WERROR=ON ;;
  run) run "${2:-30}" ;;
  *) build fuzz_all && run "${1:-30}" ;;
esac
