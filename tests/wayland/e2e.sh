#!/usr/bin/env bash
# End-to-end tests of the native window under a Wayland compositor (weston, its X11 backend on
# an X display of its own): real input through xdotool into weston's window, what is drawn
# read from screenshots of the desktop and compared with the same case's final picture of the
# window under X11, the display and the boxes read through the accessibility bus, what the
# window asks of the compositor read from weston's protocol log.
# Usage: e2e.sh CASE PROGRAM FAILURES REFERENCES     (e2e.sh --list prints the cases)
# REFERENCES holds CASE.png for each case of the tables: the client area under X11.
# A table's case may run at another scale, named CASE@SCALE: @scale2 on an output of scale 2
# (weston.sh starts it so), @dpi144 with a text scale of 1.5 (the desktop's large text), each
# compared with the X11 window at the same resolution.
# Needs DISPLAY (weston's X display), WAYLAND_DISPLAY and the accessibility bus:
# tools/tests/47-wayland.sh.
# shellcheck source-path=SCRIPTDIR
set -Eeuo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
atspi=$here/../gtk/atspi_read.py
# shellcheck source-path=SCRIPTDIR source=../e2e/table.sh
source "$here/../e2e/table.sh"
e2e_case_tables+=("$here/../gtk/cases.tsv")
# The table's cases that also run at the other scales: clicks, the comma, a box, the keypad
# in another layout, dead keys.
scaled_cases=(clicks comma_clicked division_by_zero keypad_de dead_keys_de)
own_cases=(window box_modal alt_f4 close_button close_with_box_by_button close_with_box_by_alt_f4 clipboard
    atspi.tree atspi.actions atspi.box atspi.tree@scale2 atspi.tree@dpi144)
if [ "${1:-}" = --list ]; then
    case_names
    for scale in scale2 dpi144; do
        printf "%s@$scale\n" "${scaled_cases[@]}"
    done
    printf '%s\n' "${own_cases[@]}"
    exit 0
fi
name=$1
table_case=${name%@*}
scale=""
[ "$table_case" = "$name" ] || scale=${name#*@}
program=$(realpath "$2")
mkdir -p "$3"
failures=$(realpath "$3")
references=$(realpath "$4")
: "${WAYLAND_DISPLAY:?needs a Wayland compositor: run through tools/tests/47-wayland.sh}"
: "${DISPLAY:?needs the X display of the compositor, for xdotool: run through tools/tests/47-wayland.sh}"

layout_changed=""
copy_pid=""
log_pid=""
work=$(mktemp -d)
mkdir -p "$work/home"
locales=$failures/../locales
division="Não é possível fazer Divisões por zero!"

# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
stop_copy() {
    if [ -n "$copy_pid" ]; then
        kill "$copy_pid" 2>/dev/null || true
        wait "$copy_pid" 2>/dev/null || true
        copy_pid=""
    fi
}
clean_up_more() {
    stop_copy
    if [ -n "$log_pid" ]; then
        kill "$log_pid" 2>/dev/null || true
        wait "$log_pid" 2>/dev/null || true
    fi
    xdotool keyup alt 2>/dev/null || true
    if [ -n "$layout_changed" ]; then
        setxkbmap us
    fi
    rm -rf "$work"
}
trap cleanup EXIT
save_failure() {
    if screen "$failures/wayland.$name.png" 2>/dev/null; then
        echo "screenshot of the desktop: $failures/wayland.$name.png" >&2
    fi
    [ ! -s "$work/program.log" ] || sed 's/^/program: /' "$work/program.log" >&2
}
trap 'fail "unexpected failure of: $BASH_COMMAND"' ERR

# screen FILE: the compositor's desktop as it shows now.
screen() {
    xwd -silent -root | /usr/bin/convert xwd:- "$1"
}

# changed_box BEFORE AFTER: prints WIDTHxHEIGHT+LEFT+TOP of what differs clearly (not the
# shadows) between two pictures of the desktop; nothing when nothing does.
changed_box() {
    local box
    box=$(/usr/bin/convert "$1" "$2" -compose difference -composite -colorspace gray \
        -threshold 20% -format '%@' info: 2>/dev/null) || return 0
    [[ $box == 0x0* ]] || printf '%s' "$box"
}

make_locale() {
    case $1 in C | C.* | POSIX) return 0 ;; esac
    [ -d "$locales/$1" ] && return 0
    mkdir -p "$locales"
    localedef -i "${1%%.*}" -f "${1#*.}" "$locales/$1.new" 2>"$work/localedef.log" ||
        { cat "$work/localedef.log" >&2; fail "localedef could not make $1"; }
    mv "$locales/$1.new" "$locales/$1"
}

# The client area's size under X11: from this case's reference, else (the window's own cases)
# from any at 96 pixels per inch.
if [ -f "$references/$name.png" ]; then
    reference=$references/$name.png
else
    reference=$(find "$references" -name "*.png" ! -name '*@*' | head -1)
fi
[ -n "$reference" ] || fail "no reference pictures in $references"
read -r client_width client_height < <(/usr/bin/identify -format '%w %h\n' "$reference")

# The desktop's settings as the program reads them under Wayland (GSettings), of the test's
# own: the defaults, and a text scale for @dpi144.
mkdir -p "$work/home/.config/glib-2.0/settings"
if [ "$scale" = dpi144 ]; then
    printf '[org/gnome/desktop/interface]\ntext-scaling-factor=1.5\n' \
        >"$work/home/.config/glib-2.0/settings/keyfile"
fi

# start LOCALE: launches the program on the compositor alone (no X display to fall back to) and
# waits until its window is up, active and answering (its display reads "0"). Sets the
# window's place on the desktop: frame_* for the whole window, client_x and client_y for the
# client area under its title bar.
start() {
    make_locale "$1"
    # The desktop as it rests: the same picture twice (a compositor busy drawing its first
    # frames, or its cursor, would pass for the window).
    local deadline=$((SECONDS + 20))
    screen "$work/desktop.png"
    until screen "$work/now.png" && [ -z "$(changed_box "$work/desktop.png" "$work/now.png")" ]; do
        [ $SECONDS -lt $deadline ] || fail "the desktop keeps changing before the program starts"
        mv "$work/now.png" "$work/desktop.png"
        sleep 0.1
    done
    weston-debug proto >"$work/protocol.log" 2>&1 &
    log_pid=$!
    env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LOCPATH="$locales" \
        GSETTINGS_BACKEND=keyfile LC_ALL="$1" "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    local box=""
    deadline=$((SECONDS + 20))
    until [ -n "$box" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window came up"
        [ $SECONDS -lt $deadline ] || fail "no window came up"
        sleep 0.1
        screen "$work/now.png"
        box=$(changed_box "$work/desktop.png" "$work/now.png")
    done
    # Until the drawing settles: the same box twice.
    local again=""
    until [ "$again" = "$box" ]; do
        [ $SECONDS -lt $deadline ] || fail "the window keeps changing its size"
        again=$box
        sleep 0.2
        screen "$work/now.png"
        box=$(changed_box "$work/desktop.png" "$work/now.png")
    done
    IFS='x+' read -r frame_width frame_height frame_x frame_y <<<"$box"
    [ "$frame_width" = "$client_width" ] ||
        fail "the window is $frame_width pixels wide, its client area under X11 $client_width"
    title_height=$((frame_height - client_height))
    # shellcheck disable=SC2015 # either test failing is the failure
    [ "$title_height" -ge 20 ] && [ "$title_height" -le 160 ] ||
        fail "the window is $frame_height pixels high over a client area of $client_height: no title bar"
    client_x=$frame_x
    client_y=$((frame_y + title_height))
    until [ "$(timeout 10 "$atspi" active "$app_pid")" = main ]; do
        [ $SECONDS -lt $deadline ] || fail "the window did not become active"
        sleep 0.1
    done
    expect_display 0
}

expect_display() {
    local deadline=$((SECONDS + 15))
    shown=""
    until shown=$(timeout 10 "$atspi" display "$app_pid") && [ "$shown" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the display reads '${shown:0:80}', not '${1:0:80}'"
        sleep 0.1
    done
}

# expect_active WHICH: the program's active window becomes WHICH (main or box).
expect_active() {
    local seen="" deadline=$((SECONDS + 10))
    until seen=$(timeout 10 "$atspi" active "$app_pid") && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the active window is '$seen', not the $1 one"
        sleep 0.1
    done
}

# The Wayland clipboard. wl-copy takes the keyboard focus for a moment to offer it; the
# program sees the offer once the focus is back.
put_on_clipboard() {
    stop_copy
    printf '%s' "$1" >"$work/clip"
    wl-copy --foreground <"$work/clip" >/dev/null 2>&1 &
    copy_pid=$!
}
expect_wayland_clipboard() {
    local seen="" deadline=$((SECONDS + 10))
    until seen=$(timeout 5 wl-paste --no-newline 2>/dev/null) && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the clipboard holds '$seen', not '$1'"
        sleep 0.1
    done
}

# pointer_away: the pointer on the desktop beside the window: no button shows hover.
pointer_away() {
    local x=5 y=5
    [ "$frame_x" -gt 20 ] || x=$((frame_x + frame_width + 10))
    [ "$frame_y" -gt 20 ] || y=$((frame_y + frame_height + 10))
    xdotool mousemove "$x" "$y"
}

# close_button: clicks the title bar's close button (at its right end).
close_button() {
    xdotool mousemove $((frame_x + frame_width - 19)) $((frame_y + title_height / 2)) click 1
}

# wait_box TEXT: a box of the program shows TEXT and the icon of its kind, is active, captioned
# "Quantora" (on its title bar and to the compositor) and the main window's child.
wait_box() {
    local shown images=1
    shown=$(timeout 30 "$atspi" box "$app_pid" 10) || fail "no box '$1' came up"
    [ "$1" != "$division" ] || images=0
    # The title bar that GTK draws for the box shows its caption as a label.
    [ "$shown" = "$(printf 'Quantora\n%s\nimages: %s' "$1" "$images")" ] || fail "the box shows: $shown"
    expect_active box
    [ "$(grep -c 'xdg_toplevel@[0-9]*\.set_title("Quantora")' "$work/protocol.log")" -ge 2 ] ||
        fail "the box's title is not Quantora: $(grep 'set_title' "$work/protocol.log")"
    grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@[0-9]*)' "$work/protocol.log" ||
        fail "the box does not belong to the main window"
}

# dismiss_box: Enter on the box; it goes and the main window is active again.
dismiss_box() {
    xdotool key Return
    local deadline=$((SECONDS + 10))
    while timeout 10 "$atspi" box "$app_pid" 0 >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "Enter did not dismiss the box"
        sleep 0.1
    done
    expect_active main
}

# The table's actions.
shell_start() {
    if [ "$row_layout" != us ]; then
        setxkbmap "$row_layout"
        layout_changed=yes
    fi
    start "$row_locale"
}
shell_click() {
    xdotool mousemove $((client_x + $1 * client_width / 218)) $((client_y + $2 * client_width / 218)) click 1
}
shell_paste() {
    paste_by ctrl+v "$1"
}
# paste_by KEY TEXT: TEXT on the clipboard, pasted by KEY (again until the program has seen the
# new offer).
paste_by() {
    put_on_clipboard "$2"
    local deadline=$((SECONDS + 15)) shown=""
    until shown=$(timeout 10 "$atspi" display "$app_pid") && [ "$shown" = "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "$1 did not paste '$2': the display reads '$shown'"
        xdotool key "$1"
        sleep 0.3
    done
}
shell_expect_box() {
    wait_box "$1"
    dismiss_box
}
shell_expect_display() {
    expect_display "$1"
}

# passed: the case's end. The program has said nothing on its way (no toolkit warnings).
passed() {
    [ ! -s "$work/program.log" ] || fail "the program wrote to its output"
    echo "passed: $name"
}

if load_case "$table_case"; then
    run_case "$table_case"
    # The client area as under X11, pixel for pixel.
    pointer_away
    sleep 0.3
    screen "$work/now.png"
    /usr/bin/convert "$work/now.png" -crop "${client_width}x${client_height}+$client_x+$client_y" +repage "$work/client.png"
    differ=$(/usr/bin/compare -metric AE "$work/client.png" "$references/$name.png" null: 2>&1) || true
    if [ "$differ" != 0 ]; then
        cp "$work/client.png" "$failures/wayland.$name.client.png"
        cp "$references/$name.png" "$failures/wayland.$name.x11.png"
        fail "the client area differs from the X11 window's in $differ pixels (wayland.$name.client.png, wayland.$name.x11.png)"
    fi
    passed
    exit 0
fi

case $table_case in
atspi.*)
    # The accessibility cases that need no screen coordinates (tests/atspi).
    options=(--wayland)
    case $scale in
    scale2) options+=(--scale 2) ;;
    dpi144) options+=(--dpi 144) ;;
    esac
    /usr/bin/python3 "$here/../atspi/atspi_test.py" "${table_case#atspi.}" "$program" "${options[@]}" ||
        fail "the accessibility case failed"
    echo "passed: $name"
    ;;
window)
    # A title bar with the caption and a close button, a size of its own that the compositor
    # may not change, and input by keys and clicks.
    start C
    screen "$work/now.png"
    /usr/bin/convert "$work/now.png" -crop "${frame_width}x${title_height}+$frame_x+$frame_y" +repage \
        -colorspace Gray -threshold 50% -negate "$work/title.png"
    # Dark pixels: the caption in the middle, the close button at the right end.
    ink() {
        /usr/bin/convert "$work/title.png" -crop "$1" +repage -format '%[fx:int(mean*w*h+0.5)]' info:
    }
    caption=$(ink "80x$((title_height - 8))+$((frame_width / 2 - 40))+4")
    close=$(ink "20x20+$((frame_width - 29))+$((title_height / 2 - 10))")
    [ "$caption" -ge 30 ] || fail "no caption in the title bar ($caption dark pixels)"
    [ "$close" -ge 10 ] || fail "no close button in the title bar ($close dark pixels)"
    grep -q 'xdg_toplevel@[0-9]*\.set_title("Quantora")' "$work/protocol.log" ||
        fail "the window's title is not Quantora: $(grep 'set_title' "$work/protocol.log")"
    # Not resizable: the same least and greatest size.
    least=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_min_size(\([0-9]*, [0-9]*\)).*/\1/p' "$work/protocol.log" | tail -1)
    most=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_max_size(\([0-9]*, [0-9]*\)).*/\1/p' "$work/protocol.log" | tail -1)
    # shellcheck disable=SC2015 # any test failing is the failure
    [ -n "$least" ] && [ "$least" = "$most" ] && [ "$least" != "0, 0" ] ||
        fail "the window may be resized: least size '$least', greatest '$most'"
    xdotool type --delay 20 '12+3'
    read -r left top width height < <(button_rect '=')
    shell_click $((left + width / 2)) $((top + height / 2))
    expect_display 15
    passed
    ;;
box_modal)
    # While the box is up no key reaches the calculator; afterwards keys do again.
    start C
    xdotool type --delay 20 '8/0='
    wait_box "$division"
    xdotool type --delay 20 '9+12'
    xdotool key BackSpace KP_7
    sleep 0.3
    timeout 10 "$atspi" box "$app_pid" 0 >/dev/null || fail "the box went away under the keys"
    expect_display 0
    dismiss_box
    expect_display 0
    xdotool type --delay 20 '1+2='
    expect_display 3
    passed
    ;;
alt_f4)
    start C
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    passed
    ;;
close_button)
    start C
    close_button
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    passed
    ;;
close_with_box_by_button)
    start C
    xdotool type --delay 20 '1/0='
    wait_box "$division"
    close_button
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    passed
    ;;
close_with_box_by_alt_f4)
    # Alt+F4 closes the box as its OK would; the calculator goes on, a second one ends it.
    start C
    xdotool type --delay 20 '1/0='
    wait_box "$division"
    xdotool key alt+F4
    deadline=$((SECONDS + 10))
    while timeout 10 "$atspi" box "$app_pid" 0 >/dev/null; do
        kill -0 "$app_pid" 2>/dev/null || fail "Alt+F4 on the box ended the program"
        [ $SECONDS -lt $deadline ] || fail "Alt+F4 did not close the box"
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null || fail "Alt+F4 on the box ended the program"
    expect_active main
    xdotool type --delay 20 '4'
    expect_display 4
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    passed
    ;;
clipboard)
    # The clipboard keys on the Wayland clipboard, with the focus on the window.
    start pt_BR.UTF-8
    xdotool type --delay 20 '12,5*3='
    expect_display "37,5"
    xdotool key ctrl+c
    expect_wayland_clipboard "37,5"
    expect_active main
    shell_paste 42
    xdotool type --delay 20 '+1='
    expect_display 43
    xdotool key ctrl+Insert
    expect_wayland_clipboard 43
    expect_active main
    paste_by shift+Insert 5
    xdotool type --delay 20 '*2='
    expect_display 10
    passed
    ;;
*)
    echo "unknown case $name" >&2
    exit 2
    ;;
esac
