#!/usr/bin/env bash
# Builds everything and runs every test (headless): the suite, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the libftdi1 backend
# against a fake chip under ThreadSanitizer, and each fuzz target
# for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
bash scripts/run-sanitized-tests.sh
bash scripts/run-thread-sanitized-tests.sh
bash scripts/run-fuzz.sh 10
