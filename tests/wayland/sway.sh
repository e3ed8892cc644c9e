#!/usr/bin/env bash
# The native window under sway (wlroots, headless), which draws the title bars itself
# (server-side decorations): there the window shows sway's title bar and no second one of its
# own, its client area exactly the layout's size and, pixel for pixel, the X11 window's; keys
# reach it and it ends with status 0. Keys by wtype (a virtual keyboard), pictures by grim, the
# window's place and decorations from sway's own tree (swaymsg), the display through the
# accessibility bus. sway does not run as root: as root this makes a user of its own for the
# compositor and removes it afterwards; the program runs as the caller.
# Usage: sway.sh PROGRAM FAILURES REFERENCES [CASE...]   (keys box close alt_f4; all when none)
# REFERENCES holds sum.png, the X11 window after 12+3 Enter. Needs the session bus with the
# accessibility bus (run.sh).
set -Eeuo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
atspi=$here/../gtk/atspi_read.py
program=$(realpath "$1")
mkdir -p "$2"
failures=$(realpath "$2")
references=$(realpath "$3")
shift 3
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(keys box close alt_f4)
for tool in sway swaymsg grim wtype; do
    command -v "$tool" >/dev/null || { echo "no $tool: tools/install-deps.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
user=""
sway_pid=""
app_pid=""
name=setup
stop() {
    local pid
    for pid in "$@"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    stop "$app_pid" "$sway_pid"
    if [ -n "$user" ]; then
        userdel "$user" 2>/dev/null || echo "could not remove the user $user" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    trap - ERR
    echo "FAIL (sway.$name): $*" >&2
    grim "$failures/sway.$name.png" 2>/dev/null && echo "screenshot: $failures/sway.$name.png" >&2
    [ ! -s "$work/program.log" ] || sed 's/^/program: /' "$work/program.log" >&2
    [ ! -s "$work/sway.log" ] || tail -20 "$work/sway.log" | sed 's/^/sway: /' >&2
    stop "$app_pid"
    exit 1
}
trap 'fail "unexpected failure of: $BASH_COMMAND"' ERR

# The compositor's runtime folder (mode 700, its user's) holds its sockets and its settings: a
# plain desktop of one colour, sway's title bars, no X server.
runtime=$work/runtime
mkdir -m 700 "$runtime"
cat >"$runtime/config" <<'CONFIG'
output HEADLESS-1 resolution 800x600 bg #204060 solid_color
xwayland disable
default_border normal 2
CONFIG
as_user=()
if [ "$(id -u)" = 0 ]; then
    user=quantora-sway-$$
    useradd --system --no-create-home --home-dir "$runtime" --shell /usr/sbin/nologin "$user"
    chown -R "$user:" "$runtime"
    as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)
fi
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" sway -c "$runtime/config" \
    >"$work/sway.log" 2>&1 &
sway_pid=$!
export XDG_RUNTIME_DIR=$runtime
unset DISPLAY
deadline=$((SECONDS + 20))
until SWAYSOCK=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' | head -1) && [ -n "$SWAYSOCK" ] &&
    WAYLAND_DISPLAY=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1) &&
    [ -n "$WAYLAND_DISPLAY" ] && SWAYSOCK=$SWAYSOCK swaymsg -t get_version >/dev/null 2>&1; do
    kill -0 "$sway_pid" 2>/dev/null || fail "sway did not start"
    [ $SECONDS -lt $deadline ] || fail "sway did not come up in time"
    sleep 0.1
done
export SWAYSOCK WAYLAND_DISPLAY
read -r client_width client_height < <(/usr/bin/identify -format '%w %h\n' "$references/sum.png")

# Keys: the seat has a keyboard only while wtype's virtual one is there (no other input
# device), so each run of wtype brings the keyboard focus anew, and its first key is lost in
# any GTK window (a bare GtkEntry too), and so are keys that follow it at once: each run starts
# with a key that does nothing, Shift, and a pause.

# windows: prints each of the program's windows in sway's tree, one a line: its type, border,
# the xdg geometry (x y width height), its content rectangle on the output (x y) and place in
# it (x y width height), its title bar's rectangle (x y width height), its id. Status 1: none.
windows() {
    swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        g, r, w, d = node["geometry"], node["rect"], node["window_rect"], node["deco_rect"]
        print(node["type"], node["border"], g["x"], g["y"], g["width"], g["height"], r["x"], r["y"],
              w["x"], w["y"], w["width"], w["height"], d["x"], d["y"], d["width"], d["height"],
              node["id"])
        found.append(node)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
found = []
walk(json.load(sys.stdin))
sys.exit(0 if found else 1)' "$app_pid"
}

expect_display() {
    local seen="" deadline=$((SECONDS + 15))
    until seen=$(timeout 10 "$atspi" display "$app_pid") && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the display reads '$seen', not '$1'"
        sleep 0.1
    done
}

# start: the program on sway, its window up and answering; checks its decorations.
start() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home/.config/glib-2.0/settings"
    : >"$work/program.log"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config GSETTINGS_BACKEND=keyfile LC_ALL=C \
        "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    local deadline=$((SECONDS + 20)) shown="" again=none
    # Until sway's tree settles (the decorations are agreed after the window maps): the same
    # twice.
    until [ "$shown" = "$again" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window came up"
        [ $SECONDS -lt $deadline ] || fail "no window came up, or it keeps changing: $shown"
        sleep 0.2
        again=$shown
        shown=$(windows 2>/dev/null) || shown=""
    done
    main_window=$shown
    read -r type border gx gy gw gh rx ry wx wy ww wh dx dy dw dh _ <<<"$shown"
    # A window of a fixed size floats; sway draws its title bar (a "normal" border).
    [ "$type $border" = "floating_con normal" ] || fail "the window is a $type with a $border border"
    # shellcheck disable=SC2015 # any test failing is the failure
    [ "$dh" -ge 10 ] && [ "$dw" -ge "$ww" ] && [ "$dy" -lt "$ry" ] || fail "sway drew no title bar: $dw x $dh at $dx, $dy"
    # Without a title bar or shadow of its own the surface is the client area alone.
    [ "$gx $gy $gw $gh" = "0 0 $client_width $client_height" ] ||
        fail "the window's surface shows $gw x $gh at $gx, $gy: not the client area alone ($client_width x $client_height)"
    [ "$ww $wh" = "$client_width $client_height" ] || fail "sway shows the window $ww x $wh"
    client_x=$((rx + wx))
    client_y=$((ry + wy))
    expect_display 0
}

wait_exit() {
    local deadline=$((SECONDS + 10)) status=0
    while kill -0 "$app_pid" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end"
        sleep 0.05
    done
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" = 0 ] || fail "exit status $status, not 0"
}

passed() {
    [ ! -s "$work/program.log" ] || fail "the program wrote to its output"
    echo "passed: sway.$name"
}

failed=()
for name in "${cases[@]}"; do
    # Each case in a subshell of its own: a failure ends it alone.
    if ! (
        case $name in
        keys)
            # Keys reach the window; its client area is the X11 window's, with sway's title
            # bar (its caption's ink) above it and nothing of GTK's between.
            start
            wtype -k Shift_L -s 100 -d 20 '12+3' -k Return
            expect_display 15
            sleep 0.3
            grim "$work/now.png"
            /usr/bin/convert "$work/now.png" -crop "${client_width}x${client_height}+$client_x+$client_y" +repage "$work/client.png"
            differ=$(/usr/bin/compare -metric AE "$work/client.png" "$references/sum.png" null: 2>&1) || true
            if [ "$differ" != 0 ]; then
                cp "$work/client.png" "$failures/sway.$name.client.png"
                fail "the client area differs from the X11 window's in $differ pixels (sway.$name.client.png)"
            fi
            ink=$(/usr/bin/convert "$work/now.png" -crop "${dw}x${dh}+$dx+$dy" +repage -colorspace Gray \
                -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:)
            [ "$ink" -ge 30 ] || fail "sway's title bar shows no caption ($ink light pixels)"
            ;;
        close)
            # The compositor's close (as its title bar's or a key binding's would).
            start
            swaymsg "[pid=$app_pid] kill" >/dev/null
            wait_exit
            ;;
        box)
            # A box has one title bar too: sway's, or GTK's own (a message box sets its own
            # title bar, which makes it draw the decorations itself; AT-SPI then shows its
            # caption as a label above the text), never both. Closed, it goes and keys reach
            # the calculator again.
            start
            wtype -k Shift_L -s 100 -d 20 '1/0='
            deadline=$((SECONDS + 15))
            until box=$(windows | grep -vxF "$main_window" | head -1) && [ -n "$box" ]; do
                [ $SECONDS -lt $deadline ] || fail "no box came up"
                sleep 0.1
            done
            read -r type border _ _ _ _ _ _ _ _ _ _ _ _ _ dh box_id <<<"$box"
            shown=$(timeout 30 "$atspi" box "$app_pid" 10) || fail "the box is not readable"
            text="Não é possível fazer Divisões por zero!"
            case "$type $border" in
            "floating_con normal")
                [ "$dh" -ge 10 ] || fail "sway drew no title bar over the box: $box"
                expected=$(printf '%s\nimages: 0' "$text")
                ;;
            "floating_con csd")
                [ "$dh" = 0 ] || fail "sway drew a title bar over the box's own: $box"
                expected=$(printf 'Quantora\n%s\nimages: 0' "$text")
                ;;
            *) fail "the box is a $type with a $border border" ;;
            esac
            [ "$shown" = "$expected" ] || fail "the box ($border) shows: $shown"
            # Keys by wtype do not reach a modal box here (nor a bare GtkMessageDialog): the
            # compositor's close takes it away, as its OK would.
            swaymsg "[con_id=$box_id] kill" >/dev/null
            deadline=$((SECONDS + 10))
            while timeout 10 "$atspi" box "$app_pid" 0 >/dev/null; do
                [ $SECONDS -lt $deadline ] || fail "the box did not close"
                sleep 0.1
            done
            wtype -k Shift_L -s 100 -d 20 '4*2='
            expect_display 8
            ;;
        alt_f4)
            # Bound to nothing in sway: the program's own.
            start
            wtype -k Shift_L -s 100 -M alt -k F4 -m alt
            wait_exit
            ;;
        *)
            echo "unknown case $name" >&2
            exit 2
            ;;
        esac
        passed
        stop "$app_pid"
    ); then
        failed+=("$name")
    fi
done
trap - ERR
[ ${#failed[@]} -eq 0 ] || echo "failed under sway: ${failed[*]}"
echo "sway: $((${#cases[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
