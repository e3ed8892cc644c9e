#!/usr/bin/env bash
# X's primary selection, pasted by a middle click into an entry elsewhere, never reaches the
# display: text comes into it only by the clipboard keys, typing and its context menu.
# Usage (on a display with a window manager): tests/gtk/primary_paste_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$program" >"$work/log" 2>&1 &
pid=$!
window=""
deadline=$((SECONDS + 20))
until window=$(xdotool search --onlyvisible --name '^Quantora$' 2>/dev/null | head -1) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
    [ $SECONDS -lt $deadline ] || fail "no window came up"
    sleep 0.1
done
timeout 10 xdotool windowactivate --sync "$window" >/dev/null || fail "the window could not be activated"
printf 'abc' | xclip -i -selection primary >/dev/null 2>&1
info=$(xwininfo -id "$window")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
# Into the display (8, 8, 200 x 21), then the middle button there.
xdotool mousemove $((x + 100)) $((y + 18)) click 1
sleep 0.2
xdotool click 2
sleep 0.3
xdotool key ctrl+c
copied=""
deadline=$((SECONDS + 10))
until copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null) && [ -n "$copied" ]; do
    [ $SECONDS -lt $deadline ] || fail "Ctrl+C copied nothing"
    sleep 0.1
done
[ "$copied" = 0 ] || fail "the display reads '$copied' after a middle click, not '0'"
echo "a middle click pastes nothing into the display"
