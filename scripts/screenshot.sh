#!/usr/bin/env bash
# Takes docs/screenshot.png again: the editor with the simulated pedal, on a
# virtual display (Xvfb), so no screen or pedal is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --editor kalven_screenshot
if ! command -v xvfb-run >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends xvfb xauth
fi
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/kalven_screenshot docs/screenshot.png
