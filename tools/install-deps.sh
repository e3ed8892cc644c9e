#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
# Does nothing when all are present. Needs root or sudo only when something is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    g++-aarch64-linux-gnu qemu-user
    wine wine64 fonts-wine
    xvfb xdotool x11-xkb-utils x11-utils x11-apps imagemagick
    libmpfr-dev clang libclang-rt-14-dev valgrind
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
