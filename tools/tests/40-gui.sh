#!/usr/bin/env bash
# The window under Wine: the in-process GUI tests and the end-to-end tests of Quantora.exe,
# on an X server of this stage's own (Xvfb on a free display) with a Wine server of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=$(nproc)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target Quantora quantora_gui_tests quantora_probe planted_uxtheme

export QUANTORA_WINEPREFIX=${QUANTORA_WINEPREFIX:-$PWD/build/wineprefix}
export WINEPREFIX=$QUANTORA_WINEPREFIX
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number. -noreset: keyboard layouts set by
# the tests survive setxkbmap's disconnecting.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [ -s "$work/display" ] && xdpyinfo -display ":$(cat "$work/display")" >/dev/null 2>&1; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "Xvfb did not come up in time" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
echo "Xvfb on $DISPLAY"

# The prefix is created on first use; a fresh server of our own then stays up for the stage,
# so that every test's start is quick and uses this display.
tools/wine-run wineboot -u >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
wineserver -p
# The first window of a session starts Wine's desktop process, which lives as long as the
# server: start it here, away from the test runner's output pipes that it would inherit.
tools/wine-run build/mingw/tests/gui/quantora_probe.exe display >/dev/null 2>&1 </dev/null || true

# One at a time: the tests share the display, its focus and its keyboard layout.
ctest --test-dir build/mingw/tests/gui --output-on-failure -j 1
