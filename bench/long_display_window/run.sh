#!/usr/bin/env bash
# Long displays in the real window under Wine: digit, backspace and paste per key and per
# character on displays of 10^4 to 10^6 characters, and "+" on a million to the error box.
# A run of digits costs Wine's EDIT time quadratic in its length: the display of digits goes
# up to DIGITS characters (default 100000; 10^6 takes hours). Not a test: it asserts nothing.
# Usage: bash bench/long_display_window/run.sh [REPEATS [DIGITS]]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)" --target long_display_window
tools/with-xvfb.sh tools/wine-run build/mingw/bench/long_display_window/long_display_window.exe \
    "${1:-3}" "${2:-100000}"
