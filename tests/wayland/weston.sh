#!/usr/bin/env bash
# Runs end-to-end cases each under a weston of its own, on this X display (larger than 1024x768) (weston's X11
# backend: xdotool's input on the display reaches the focused Wayland client).
# Usage: weston.sh PROGRAM FAILURES REFERENCES CASE...   (from run.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
failures=$2
references=$3
shift 3
: "${DISPLAY:?needs an X display}"
# The compositor's output in the top left corner of a larger screen: the pointer can leave its
# window, and weston takes the pointer only from its entering the window.
width=1024
height=768
config=$(mktemp)
weston_pid=""
stop_weston() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
        weston_pid=""
    fi
}
trap 'stop_weston; rm -f "$config"' EXIT
# A plain desktop: one colour, no panel, no lock, no on-screen keyboard.
cat >"$config" <<CONFIG
[core]
idle-time=0
[shell]
panel-position=none
locking=false
background-color=0xff204060
background-image=
[input-method]
path=
CONFIG

passed=0
failed=()
number=0
for case in "$@"; do
    number=$((number + 1))
    socket=quantora-$$-$number
    weston --config="$config" --backend=x11-backend.so --width="$width" --height="$height" \
        --socket="$socket" --use-pixman --idle-time=0 --debug >"$failures/weston.log" 2>&1 &
    weston_pid=$!
    deadline=$((SECONDS + 20))
    until [ -S "$XDG_RUNTIME_DIR/$socket" ] && WAYLAND_DISPLAY=$socket timeout 5 weston-debug -l >/dev/null 2>&1; do
        kill -0 "$weston_pid" 2>/dev/null || { cat "$failures/weston.log" >&2; echo "weston did not start" >&2; exit 1; }
        [ $SECONDS -lt $deadline ] || { echo "weston did not come up in time" >&2; exit 1; }
        sleep 0.1
    done
    # Its desktop drawn: the background's colour where the panel would be.
    until [ "$(xwd -silent -root | /usr/bin/convert xwd:- -crop 1x1+$((width / 2))+2 -format '%[hex:p{0,0}]' info:)" = 204060 ]; do
        [ $SECONDS -lt $deadline ] || { echo "weston's desktop was not drawn" >&2; exit 1; }
        sleep 0.1
    done
    # In, from outside: weston takes the pointer, and with it the X keyboard focus. Its cursor
    # rests in the last pixel, out of the way of the screenshots.
    xdotool mousemove $((width + 100)) $((height + 100))
    xdotool mousemove $((width - 1)) $((height - 1))
    start=$SECONDS
    if WAYLAND_DISPLAY=$socket timeout 180 bash "$here/e2e.sh" "$case" "$program" "$failures" "$references"; then
        passed=$((passed + 1))
    else
        echo "FAILED: wayland.e2e.$case after $((SECONDS - start)) s" >&2
        failed+=("$case")
    fi
    stop_weston
done
[ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
echo "wayland-e2e: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
