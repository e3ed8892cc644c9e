#!/usr/bin/env bash
# The native window against a bare GTK 3 window holding one entry, side by side on one Xvfb:
# launch to first paint, key to screen and private memory, in PAIRS pairs of starts taken in
# turn (default 21) with KEYS digit keys per window and pair (default 40); a ratio per pair
# and figure, and their medians with the interquartile range. Not a test: it asserts nothing.
# The cursor does not blink in either window (a GTK settings file of the run's own), so every
# damage after a key is the key's. With --bare the bare window, centred, stands in the
# program's place: what the harness measures between two equal windows. With --wm a window
# manager (openbox) manages both windows, as on a desktop.
# With --long it measures instead the native window with long displays against itself with a
# short one (bench/gtk_window/long_display.cpp), in ROUNDS rounds (default 3) of KEYS keys.
# Usage: bash bench/gtk_window/run.sh [--bare] [--wm] [PAIRS [KEYS]]
#        bash bench/gtk_window/run.sh --long [--wm] [ROUNDS [KEYS]]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
bare=0
long=0
xvfb=(--no-wine)
while [ $# -gt 0 ]; do
    case "$1" in
    --bare) bare=1 ;;
    --long) long=1 ;;
    --wm) xvfb+=(--wm) ;;
    *) break ;;
    esac
    shift
done
if [ "$long" = 1 ]; then
    pairs=${1:-3}
    keys=${2:-30}
else
    pairs=${1:-21}
    keys=${2:-40}
fi
out=build/bench-gtk
mkdir -p "$out/config/gtk-3.0"

bash tools/install-deps.sh
cxx="g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror"
# shellcheck disable=SC2046 # pkg-config's flags are separate words
$cxx bench/gtk_window/bare_window.cpp -o "$out/bare_window" $(pkg-config --cflags --libs gtk+-3.0)
# Both measuring programs share the X session (bench/gtk_window/x_session.h).
x11=$(pkg-config --cflags --libs x11 xdamage xtst)
for program in launcher:gtk_window_launcher long_display:gtk_long_display; do
    # shellcheck disable=SC2086 # pkg-config's flags are separate words
    $cxx -I bench "bench/gtk_window/${program%%:*}.cpp" bench/gtk_window/x_session.cpp \
        -o "$out/${program#*:}" $x11
done
printf '[Settings]\ngtk-cursor-blink=false\n' >"$out/config/gtk-3.0/settings.ini"

if [ "$bare" = 1 ]; then
    program=("$out/bare_window" --centred)
else
    # Installed as a user installs it, so that its icon is found in the theme.
    cmake --preset linux >/dev/null
    cmake --build --preset linux -j "$(nproc)" --target quantora
    rm -rf "$out/prefix"
    cmake --install build/linux --prefix "$out/prefix" >/dev/null
    program=("$out/prefix/bin/quantora")
    echo "quantora: $(stat -c %s "${program[0]}") bytes"
fi
if [ "$long" = 1 ]; then
    measure=("$out/gtk_long_display" --rounds="$pairs" --keys="$keys" "${program[@]}")
else
    measure=("$out/gtk_window_launcher" --pairs="$pairs" --keys="$keys" "${program[@]}" -- "$out/bare_window")
fi
XDG_DATA_DIRS=$root/$out/prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share} \
    XDG_CONFIG_HOME=$root/$out/config tools/with-xvfb.sh "${xvfb[@]}" "${measure[@]}"
