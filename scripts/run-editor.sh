#!/usr/bin/env bash
# Builds and starts the editor (the editor alone: the tests are built by
# run-tests.sh). --simulated makes it talk to the simulated pedal instead of a
# real one, --ftdi to the real one again: the choice is the backend key of
# build/KALVEN_Editor.ini; every other setting there is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh KALVEN_Editor

case "${1:-}" in
    --simulated) bash scripts/set-backend.sh build/KALVEN_Editor.ini simulated ;;
    --ftdi) bash scripts/set-backend.sh build/KALVEN_Editor.ini ftdi ;;
esac
exec build/KALVEN_Editor
