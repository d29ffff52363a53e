#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time, starting from its own
# corpus and the seeds kept in fuzz/seeds/TARGET (hostile shapes: long tokens, floods of empty
# strings, cells over the text limit):
# scripts/fuzz.sh [SECONDS PER TARGET, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir" --target fuzz_all --parallel "$(nproc)"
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
