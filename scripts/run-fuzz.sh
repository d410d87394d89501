#!/usr/bin/env bash
# Builds every fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/, and runs each for the given number of seconds (default 60),
# starting from its seeds in fuzz/corpus/. A finding stops the run with the
# target's report; the input that found it is left in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh

targets=()
for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKALVEN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    log="build-fuzz/$target.log"
    if ! (cd build-fuzz && "./$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            "corpus/$target" "../fuzz/corpus/$target") >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "$target: finding (input saved in build-fuzz/)"
        exit 1
    fi
    echo "$target: $(grep -oE 'number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$') runs in ${seconds} s, nothing found"
done
