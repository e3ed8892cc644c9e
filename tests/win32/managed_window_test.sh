#!/usr/bin/env bash
# tools/run.sh as a user runs it, on a desktop with a window manager: the window is a managed
# one (listed for the task bar and Alt+Tab, not override-redirect) captioned "Quantora", it
# computes with the comma of the locale asked for without any warning about that locale,
# Alt+F4 ends the program with exit code 0, and nothing is written into the user's desktop.
# With --windows: the Windows program under Wine, in a prefix that starts out as earlier
# versions left it (unmanaged windows, an empty marker), in a locale the machine need not
# have. Without: the native window, in a locale that run.sh makes when the machine lacks it.
# Run on a display with a window manager: tools/with-xvfb.sh --wm --no-wine THIS_SCRIPT [--windows]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${DISPLAY:?needs an X display with a window manager}"
road=()
locale=de_DE.UTF-8
if [ "${1:-}" = --windows ]; then
    road=(--windows)
    locale=pt_BR.UTF-8
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/quantora-home.XXXXXX")
export HOME=$home
export QUANTORA_WINEPREFIX=$home/prefix
run_pid=""
cleanup() {
    if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
        kill "$run_pid" 2>/dev/null || true
        wait "$run_pid" 2>/dev/null || true
    fi
    xdotool keyup alt 2>/dev/null || true
    [ ${#road[@]} -eq 0 ] || "$root/tools/wine-server" stop || true
    rm -rf "$home"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$home/run.log" ] || sed 's/^/run.sh: /' "$home/run.log" >&2
    exit 1
}

if [ ${#road[@]} -gt 0 ]; then
    QUANTORA_WINE_MANAGED=N "$root/tools/wine-server" start
    : >"$QUANTORA_WINEPREFIX/.quantora-ready"
fi

# In a comma locale that the machine need not have: no shell may warn about it.
bash "$root/tools/run.sh" "${road[@]}" --locale "$locale" >"$home/run.log" 2>&1 </dev/null &
run_pid=$!

# The build may come first: allow for it.
window=""
deadline=$((SECONDS + 240))
until window=$(xdotool search --onlyvisible --name '^Quantora$' 2>/dev/null | head -1) && [ -n "$window" ]; do
    kill -0 "$run_pid" 2>/dev/null || fail "tools/run.sh ended before the window came up"
    [ $SECONDS -lt $deadline ] || fail "no window captioned Quantora came up"
    sleep 0.2
done

printf -v hex '0x%x' "$window"
listed=0
deadline=$((SECONDS + 10))
until xprop -root _NET_CLIENT_LIST | grep -qiw "$hex"; do
    [ $SECONDS -lt $deadline ] || fail "window $hex is not in _NET_CLIENT_LIST: $(xprop -root _NET_CLIENT_LIST)"
    sleep 0.1
done
xwininfo -all -id "$window" | grep -q 'Override Redirect State: no' ||
    fail "the window is override-redirect"
name=$(xprop -id "$window" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Quantora"' ] || fail "caption: $name"
if [ ${#road[@]} -eq 0 ]; then
    class=$(xprop -id "$window" WM_CLASS)
    [ "$class" = 'WM_CLASS(STRING) = "quantora", "Quantora"' ] || fail "not the native program: $class"
    # Centred on the desktop by its outer size, the window manager's frame included.
    field() { sed -n "s/^ *$1: *//p"; }
    info=$(xwininfo -id "$window")
    root_info=$(xwininfo -root)
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    outer_width=$(($(field Width <<<"$info") + left + right))
    outer_height=$(($(field Height <<<"$info") + top + bottom))
    outer_x=$(($(field 'Absolute upper-left X' <<<"$info") - left))
    outer_y=$(($(field 'Absolute upper-left Y' <<<"$info") - top))
    expected_x=$(($(field Width <<<"$root_info") / 2 - outer_width / 2))
    expected_y=$(($(field Height <<<"$root_info") / 2 - outer_height / 2))
    [ "$outer_x,$outer_y" = "$expected_x,$expected_y" ] ||
        fail "the frame is at $outer_x,$outer_y, not centred at $expected_x,$expected_y"
fi

timeout 10 xdotool windowactivate --sync "$window" || fail "the window could not be activated"
# The result, read through the clipboard as a user would take it.
xdotool type --delay 20 '7/2='
xdotool key ctrl+c
copied=""
deadline=$((SECONDS + 10))
until copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null) && [ "$copied" = "3,5" ]; do
    [ $SECONDS -lt $deadline ] || fail "7/2= copied '$copied', not '3,5'"
    sleep 0.2
done
xdotool key alt+F4
status=0
deadline=$((SECONDS + 20))
while kill -0 "$run_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "Alt+F4 did not end the program"
    sleep 0.1
done
wait "$run_pid" || status=$?
run_pid=""
[ "$status" = 0 ] || fail "tools/run.sh ended with status $status, not 0"

! grep -i 'setlocale' "$home/run.log" || fail "a shell warned about the locale"
written=""
for folder in "$home/.local" "$home/.config"; do
    [ ! -d "$folder" ] || written+=$(find "$folder" -type f)
done
[ -z "$written" ] || fail "files written into the home: $written"
echo "a managed window, closed by Alt+F4 with exit code 0, nothing written into the home"
