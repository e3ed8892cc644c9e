#!/usr/bin/env bash
# An installed program on a desktop: started by its path, it opens one visible window captioned
# "Quantora" that the window manager lists, and closing it as its close box does
# (_NET_CLOSE_WINDOW) ends the program with status 0.
# Run on a display with a window manager: tools/with-xvfb.sh --wm --no-wine THIS_SCRIPT PROGRAM
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${DISPLAY:?needs an X display with a window manager}"
program=$1
home=$(mktemp -d "${TMPDIR:-/tmp}/quantora-home.XXXXXX")
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$home/log" ] || sed 's/^/quantora: /' "$home/log" >&2
    exit 1
}

HOME=$home "$program" >"$home/log" 2>&1 </dev/null &
pid=$!
window=""
deadline=$((SECONDS + 30))
until window=$(xdotool search --onlyvisible --name '^Quantora$' 2>/dev/null | head -1) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$program ended before its window came up"
    [ $SECONDS -lt $deadline ] || fail "no window captioned Quantora came up"
    sleep 0.1
done
printf -v hex '0x%x' "$window"
deadline=$((SECONDS + 10))
until xprop -root _NET_CLIENT_LIST | grep -qiw "$hex"; do
    [ $SECONDS -lt $deadline ] || fail "the window manager does not list window $hex"
    sleep 0.1
done
name=$(xprop -id "$window" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Quantora"' ] || fail "caption: $name"

/usr/bin/python3 "$root/tests/gtk/wm_close.py" "$hex"
deadline=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "closing the window did not end the program"
    sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "$program ended with status $status, not 0"
echo "$program: its window Quantora came up, and closing it ended the program with status 0"
