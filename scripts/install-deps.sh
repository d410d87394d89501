#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of the editor and of the
# tests, or with --editor those of the editor alone.
set -euo pipefail

editor=(cmake g++ make pkg-config qt6-base-dev libftdi1-dev)
# openssl: the tests make the certificates of their local HTTPS server;
# clang and its runtime: the fuzz targets; stm32flash: a real client of the bootloader.
tests=(libgtest-dev openssl clang libclang-rt-14-dev stm32flash)
case "${1:-}" in
    "") packages=("${editor[@]}" "${tests[@]}") ;;
    --editor) packages=("${editor[@]}") ;;
    *) echo "usage: bash scripts/install-deps.sh [--editor]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
