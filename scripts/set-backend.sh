#!/usr/bin/env bash
# set-backend.sh FILE ftdi|simulated: sets the backend key of the [usb] section
# of an installation settings file, made when missing; everything else in the
# file is kept. Section names are read as the editor reads them (blanks around
# the name do not count) and CR LF line ends stay CR LF.
set -euo pipefail
ini=$1
backend=$2
touch "$ini"
awk -v backend="$backend" '
    {
        line = $0
        if (sub(/\r$/, "", line))
            crlf = 1
        eol = crlf ? "\r" : ""
    }
    line ~ /^[ \t]*\[/ {
        if (in_usb && !done) { print "backend=" backend eol; done = 1 }
        name = line
        sub(/^[ \t]*\[[ \t]*/, "", name)
        sub(/[ \t]*\].*$/, "", name)
        in_usb = (name == "usb")
        if (in_usb) seen = 1
    }
    # Only the first [usb] section keeps a backend key: the editor would read the last.
    in_usb && line ~ /^[ \t]*backend[ \t]*=/ { if (!done) { print "backend=" backend eol; done = 1 }; next }
    { print }
    END {
        eol = crlf ? "\r" : ""
        if (!seen) print "[usb]" eol
        if (!done) print "backend=" backend eol
    }
' "$ini" > "$ini.new"
mv "$ini.new" "$ini"
