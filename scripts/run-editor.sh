#!/usr/bin/env bash
# Builds and starts the editor. With --simulated it talks to the simulated
# pedal instead of a real one (written to build/KALVEN_Editor.ini).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [[ "${1:-}" == "--simulated" ]]; then
    printf '[usb]\nbackend=simulated\n' > build/KALVEN_Editor.ini
elif [[ "${1:-}" == "--ftdi" ]]; then
    rm -f build/KALVEN_Editor.ini
fi
exec build/KALVEN_Editor
