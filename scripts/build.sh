#!/usr/bin/env bash
# build.sh [--editor] [TARGET...]: configures and builds into build/ the
# targets named, or everything. Without --editor it installs the tests'
# packages as well and requires GoogleTest; with it (build.sh --editor
# KALVEN_Editor) only the editor's packages, and the tests are left out when
# GoogleTest is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=()
tests=ON
if [[ "${1:-}" == --editor ]]; then
    shift
    deps=(--editor)
    tests=AUTO
fi
bash scripts/install-deps.sh "${deps[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEN_TESTS="$tests" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
