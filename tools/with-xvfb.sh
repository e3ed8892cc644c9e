#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb on a free display) with a Wine server of its
# own, and stops both afterwards. Exit status: the command's.
# Usage: tools/with-xvfb.sh [--wm] [--no-wine] COMMAND...
#   --wm       a window manager (openbox) on the display, as on a desktop
#   --no-wine  no Wine server: the command holds its own
# The Wine prefix is the tests' own (tools/wine-env.sh tests).
# QUANTORA_SCREEN sets the screen as WIDTHxHEIGHTxDEPTH (default 1280x1024x24).
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wm=0
wine=1
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=1 ;;
    --no-wine) wine=0 ;;
    *) break ;;
    esac
    shift
done
[ $# -gt 0 ] || { echo "usage: tools/with-xvfb.sh [--wm] [--no-wine] COMMAND..." >&2; exit 2; }
source "$tools/wine-env.sh" tests
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
server=0
cleanup() {
    local status=$?
    if [ "$server" = 1 ]; then
        "$tools/wine-server" stop || status=1
    fi
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# await NAME PID LOG CONDITION...: waits up to 20 s for the condition while process PID runs;
# fails with the process's log when it ends first.
await() {
    local name=$1 pid=$2 log=$3
    shift 3
    local deadline=$((SECONDS + 20))
    until "$@"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$log" >&2
            echo "$name did not start" >&2
            exit 1
        fi
        [ $SECONDS -lt $deadline ] || { echo "$name did not come up in time" >&2; exit 1; }
        sleep 0.1
    done
}

# Xvfb picks a free display itself and writes its number. -noreset: a keyboard layout set by
# setxkbmap survives setxkbmap's disconnecting.
Xvfb -displayfd 3 -screen 0 "${QUANTORA_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_up() { [ -s "$work/display" ] && xdpyinfo -display ":$(cat "$work/display")" >/dev/null 2>&1; }
await Xvfb "$xvfb_pid" "$work/xvfb.log" display_up
export DISPLAY=:$(cat "$work/display")

if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$work/wm.log" 2>&1 </dev/null &
    wm_pid=$!
    # A window manager that has taken the screen marks the root window with its check window.
    managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    await "the window manager" "$wm_pid" "$work/wm.log" managing
fi

if [ "$wine" = 1 ]; then
    server=1
    "$tools/wine-server" start
fi

status=0
"$@" || status=$?
exit "$status"
