#!/usr/bin/env bash
# Builds and starts the editor (the editor alone: the tests are built by
# run-tests.sh). --simulated makes it talk to the simulated pedal instead of a
# real one, --ftdi to the real one again: the choice is the backend key of
# build/KALVEN_Editor.ini; every other setting there is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

backend=
case "$#:${1:-}" in
    0:) ;;
    1:--simulated) backend=simulated ;;
    1:--ftdi) backend=ftdi ;;
    *)
        echo "usage: bash scripts/run-editor.sh [--simulated | --ftdi]" >&2
        exit 2
        ;;
esac

bash scripts/build.sh --editor KALVEN_Editor
[[ -z "$backend" ]] || bash scripts/set-backend.sh build/KALVEN_Editor.ini "$backend"
exec build/KALVEN_Editor
