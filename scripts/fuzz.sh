#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a bounded time (as many at a time as
# there are cores), starting from its own corpus and the seeds kept in fuzz/seeds/TARGET
# (hostile shapes: long tokens, floods of empty strings, cells over the text limit):
# scripts/fuzz.sh [SECONDS PER TARGET, default 30] [SEED, default 1]
# The fixed seed makes a run repeatable: CI walks the same inputs on every machine (a slower one
# walks fewer of them), and whatever it finds can be run again. Give another seed, or 0 for a
# random one, to look further; keep each input found under fuzz/seeds/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
seed=${2:-1}
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir" --target fuzz_all --parallel "$(nproc)"
shopt -s nullglob
# As many targets at a time as there are cores, each with a log of its own, shown when it ends.
logs="$dir/fuzz/logs"
mkdir -p "$logs"
fuzz_one() {
    local target=$1 name corpus seeds
    name=$(basename "$target")
    corpus="$dir/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=(fuzz/seeds/"$name")
    [[ -d ${seeds[0]} ]] || seeds=()
    "$target" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$dir/fuzz/" "$corpus" "${seeds[@]}" > "$logs/$name.log" 2>&1
}
pids=() names=() failed=0
for target in "$dir"/fuzz/bin/*; do
    echo "-- $(basename "$target") for ${seconds}s"
    fuzz_one "$target" &
    pids+=($!) names+=("$(basename "$target")")
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
done
for i in "${!pids[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    tail -n 3 "$logs/${names[$i]}.log"
    if [ "$status" -ne 0 ]; then
        echo "FAIL: ${names[$i]} ended with status $status (whole log: $logs/${names[$i]}.log)" >&2
        failed=1
    fi
done
exit "$failed"
