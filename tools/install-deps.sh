#!/usr/bin/env bash
# Installs the Debian packages that are missing, and does nothing when all are present.
# Usage: tools/install-deps.sh [run | run-windows | release | all]
#   run:         what building and starting the native Linux window needs
#   run-windows: what building and starting Quantora.exe under Wine needs
#   release: what tools/release.sh needs to build, package and sign the release
#   all:     all of that and what building and running every test needs (the default)
# Needs root or sudo only when something is missing.
set -euo pipefail

native_packages=(
    cmake make g++ pkg-config
    libgtk-3-dev fonts-wine locales
)
run_packages=(
    cmake make
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine
)
release_packages=(
    cmake make git python3
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wixl msitools osslsigncode openssl libengine-pkcs11-openssl
    g++ pkg-config libgtk-3-dev debhelper dpkg-dev
)
test_packages=(
    g++ pkg-config
    libgtest-dev googletest libbenchmark-dev
    g++-aarch64-linux-gnu qemu-user
    xvfb xdotool x11-xkb-utils x11-utils x11-apps imagemagick openbox xclip
    libmpfr-dev clang libclang-rt-14-dev valgrind
    msitools openssl unzip softhsm2 opensc
    shellcheck nodejs
    dbus at-spi2-core python3-pyatspi desktop-file-utils locales libxdamage-dev libxtst-dev
    appstream lintian weston wl-clipboard
)
case "${1:-all}" in
run) packages=("${native_packages[@]}") ;;
run-windows) packages=("${run_packages[@]}") ;;
release) packages=("${release_packages[@]}") ;;
all) packages=("${native_packages[@]}" "${run_packages[@]}" "${release_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: tools/install-deps.sh [run | run-windows | release | all]" >&2; exit 2 ;;
esac

# npm comes with some builds of Node.js and as a package of its own with Debian's.
if [ "${1:-all}" = all ] && ! command -v npm >/dev/null; then
    packages+=(npm)
fi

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
