#!/usr/bin/env bash
# Builds and starts the editor. --simulated makes it talk to the simulated
# pedal instead of a real one, --ftdi to the real one again: the choice is the
# backend key of build/KALVEN_Editor.ini; every other setting there is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

set_backend() {
    local ini=build/KALVEN_Editor.ini
    touch "$ini"
    awk -v backend="$1" '
        /^\[/ { if (in_usb && !done) { print "backend=" backend; done = 1 }
                in_usb = ($0 == "[usb]"); if (in_usb) seen = 1 }
        in_usb && /^[ \t]*backend[ \t]*=/ { if (!done) { print "backend=" backend; done = 1 }; next }
        { print }
        END { if (!seen) { print "[usb]" } if (!done) print "backend=" backend }
    ' "$ini" > "$ini.new"
    mv "$ini.new" "$ini"
}

case "${1:-}" in
    --simulated) set_backend simulated ;;
    --ftdi) set_backend ftdi ;;
esac
exec build/KALVEN_Editor
