#!/usr/bin/env bash
# Builds the libftdi1 backend's tests against the fake devices with
# ThreadSanitizer into build-tsan/ and runs them; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEN_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kalven_ftdi_tests
export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 300 -L fake_ftdi
