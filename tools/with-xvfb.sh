#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb on a free display) with a Wine server of
# its own for the project's prefix, and stops both afterwards. Exit status: the command's.
# Usage: tools/with-xvfb.sh COMMAND...
# QUANTORA_SCREEN sets the screen as WIDTHxHEIGHTxDEPTH (default 1280x1024x24).
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export QUANTORA_WINEPREFIX=${QUANTORA_WINEPREFIX:-$tools/../build/wineprefix}
mkdir -p "$QUANTORA_WINEPREFIX"
export WINEPREFIX=$(cd "$QUANTORA_WINEPREFIX" && pwd)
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

# Xvfb picks a free display itself and writes its number. -noreset: a keyboard layout set by
# setxkbmap survives setxkbmap's disconnecting.
Xvfb -displayfd 3 -screen 0 "${QUANTORA_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [ -s "$work/display" ] && xdpyinfo -display ":$(cat "$work/display")" >/dev/null 2>&1; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        cat "$work/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        exit 1
    fi
    [ $SECONDS -lt $deadline ] || { echo "Xvfb did not come up in time" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")

# The prefix is created on first use; then a fresh persistent server of our own, so that
# every start is quick and sees this display. The first window of a session starts Wine's
# desktop process, which lives as long as the server: start it here, away from the
# command's output pipes that it would otherwise hold open.
"$tools/wine-run" wineboot -u >/dev/null 2>&1 </dev/null || true
wineserver -k 2>/dev/null || true
wineserver -p
"$tools/wine-run" cmd /c exit 0 >/dev/null 2>&1 </dev/null || true

status=0
"$@" || status=$?
exit "$status"
