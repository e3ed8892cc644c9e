#!/usr/bin/env bash
# End-to-end tests of the native window: real X input through xdotool on a display with a
# window manager, the display read through the X clipboard (Ctrl+C, as a user copies it), what
# is drawn read from the window's pixels, the boxes' texts through the accessibility bus.
# Every wait is a condition with a deadline; a failure saves a picture in FAILURES.
# Usage: e2e.sh CASE PROGRAM FAILURES     (e2e.sh --list prints the cases)
# With QUANTORA_E2E_PICTURES=FOLDER, a case of the shared table saves its window's final
# picture there as CASE.png.
# Needs DISPLAY (with a window manager) and an accessibility bus: tools/tests/45-gtk.sh.
# shellcheck source-path=SCRIPTDIR
set -Eeuo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../e2e/table.sh
source "$here/../e2e/table.sh"
e2e_case_tables+=("$here/cases.tsv")
# shellcheck source=paste_cases.sh
source "$here/paste_cases.sh"
own_cases=(first_character display_text_place display_view long_display million_digits drag_long_display
    hover_leaves
    frame_contrast box_blocks_input clipboard scaled_144 alt_f4
    close_by_wm close_with_box_by_wm close_with_box_by_alt_f4 "${paste_cases[@]}")
if [ "${1:-}" = --list ]; then
    case_names
    printf '%s\n' "${own_cases[@]}"
    exit 0
fi
name=$1
program=$(realpath "$2")
mkdir -p "$3"
failures=$(realpath "$3")
: "${DISPLAY:?needs an X display with a window manager: run through tools/tests/45-gtk.sh}"

layout_changed=""
resources_set=""
work=$(mktemp -d)
# A home of the test's own: no settings of the user's desktop reach the program.
mkdir -p "$work/home"
# Locales that the machine may lack, made once for all cases beside the failures.
locales=$failures/../locales

# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
clean_up_more() {
    xdotool keyup alt 2>/dev/null || true
    if [ -n "$layout_changed" ]; then
        setxkbmap us
    fi
    if [ -n "$resources_set" ]; then
        xprop -root -remove RESOURCE_MANAGER
    fi
    rm -rf "$work"
}
trap cleanup EXIT

save_failure() {
    local picture=$failures/gtk.$name.png
    if [ -n "$xid" ] && xwd -silent -id "$xid" 2>/dev/null | /usr/bin/convert xwd:- "$picture" 2>/dev/null; then
        echo "screenshot of the window: $picture" >&2
    fi
    if xwd -silent -root 2>/dev/null | /usr/bin/convert xwd:- "$failures/gtk.$name.screen.png" 2>/dev/null; then
        echo "screenshot of the screen: $failures/gtk.$name.screen.png" >&2
    fi
    [ ! -s "$work/program.log" ] || sed 's/^/program: /' "$work/program.log" >&2
}
trap 'fail "unexpected failure of: $BASH_COMMAND"' ERR

# make_locale NAME: LOCPATH holds NAME afterwards (C and POSIX need nothing).
make_locale() {
    case $1 in C | C.* | POSIX) return 0 ;; esac
    [ -d "$locales/$1" ] && return 0
    mkdir -p "$locales"
    local source=${1%%.*} charset=${1#*.}
    localedef -i "$source" -f "$charset" "$locales/$1.new" 2>"$work/localedef.log" ||
        { cat "$work/localedef.log" >&2; fail "localedef could not make $1"; }
    mv "$locales/$1.new" "$locales/$1"
}

# set_layout NAME: the X keyboard layout for the next program (it reads it as it starts).
set_layout() {
    setxkbmap "$1"
    layout_changed=yes
    setxkbmap -query | grep -q "^layout: *$1\$" || fail "the X server did not take the $1 layout"
}

# start LOCALE: launches the program and waits until its window is up, active, drawn and
# answering keys (its display reads "0").
start() {
    make_locale "$1"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LOCPATH="$locales" LC_ALL="$1" \
        "$program" >>"$work/program.log" 2>&1 &
    app_pid=$!
    local deadline=$((SECONDS + 20))
    until xid=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Quantora$' 2>/dev/null | head -1) &&
        [ -n "$xid" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window came up"
        [ $SECONDS -lt $deadline ] || fail "no window captioned Quantora came up"
        sleep 0.05
    done
    [ "$(xprop -id "$xid" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "Quantora"' ] ||
        fail "the window's title: $(xprop -id "$xid" _NET_WM_NAME)"
    timeout 10 xdotool windowactivate --sync "$xid" >/dev/null 2>&1 || fail "the window could not be activated"
    until [ "$(xdotool getactivewindow 2>/dev/null)" = "$xid" ]; do
        [ $SECONDS -lt $deadline ] || fail "the window did not become active"
        sleep 0.05
    done
    # The client area's width: clicks at layout positions scale with it.
    client_width=$(xwininfo -id "$xid" | sed -n 's/^ *Width: *//p')
    expect_display 0
}

# The X clipboard, served by xclip from another process until someone else takes it.
put_on_clipboard() {
    stop_xclip
    printf '%s' "$1" >"$work/clip"
    xclip -i -quiet -selection clipboard "$work/clip" >/dev/null 2>&1 </dev/null &
    xclip_pid=$!
    local seen="" deadline=$((SECONDS + 10))
    until seen=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the X clipboard does not hold what xclip was given"
        sleep 0.05
    done
}

# paste_long FILE: FILE's digits (too many for a command line) on the X clipboard, pasted
# with Ctrl+V; waits until the display holds as many characters, copied back into shown.
paste_long() {
    local length deadline=$((SECONDS + 20))
    length=$(wc -c <"$1")
    stop_xclip
    xclip -i -quiet -selection clipboard "$1" >/dev/null 2>&1 </dev/null &
    xclip_pid=$!
    sleep 0.3
    xdotool key ctrl+v
    until read_display && [ ${#shown} = "$length" ]; do
        [ $SECONDS -lt $deadline ] || fail "the display holds ${#shown} characters, not $length"
        sleep 0.2
    done
}

# read_display: copies the display with Ctrl+C and sets shown to what the X clipboard then
# holds; a marker put there first tells a fresh copy from an old one.
read_display() {
    local marker="not copied $RANDOM$RANDOM" deadline=$((SECONDS + 5))
    put_on_clipboard "$marker"
    xdotool key ctrl+c
    until shown=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [ "$shown" != "$marker" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

expect_display() {
    local deadline=$((SECONDS + 15))
    shown=""
    until read_display && [ "$shown" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the display reads '${shown:0:80}' (${#shown} characters), not '${1:0:80}' (${#1} characters)"
        sleep 0.1
    done
}

# expect_entry_stays TEXT: the display's text, read through the accessibility bus, becomes
# TEXT and still is a moment later: no second action followed.
expect_entry_stays() {
    local seen="" deadline=$((SECONDS + 10))
    until seen=$(timeout 10 "$here/atspi_read.py" display "$app_pid") && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the entry reads '${seen:0:80}' (${#seen} characters), not '${1:0:80}' (${#1} characters)"
        sleep 0.1
    done
    sleep 0.3
    seen=$(timeout 10 "$here/atspi_read.py" display "$app_pid") || fail "the display could not be read"
    [ "$seen" = "$1" ] || fail "the entry went on from '${1:0:80}' to '${seen:0:80}'"
}

# The display's rectangle in the window at 96 pixels per inch, inside its frame: where its
# text is drawn.
entry_crop=196x17+10+10

# capture_entry FILE: the display's pixels as the window shows them now.
capture_entry() {
    xwd -silent -id "$xid" | /usr/bin/convert xwd:- -crop "$entry_crop" +repage "$1"
}

# capture_rect FILE LEFT TOP WIDTH HEIGHT: a rectangle of the window's client area.
capture_rect() {
    xwd -silent -id "$xid" | /usr/bin/convert xwd:- -crop "$4x$5+$2+$3" +repage "$1"
}

# compare_pictures A B: sets differ to how many pixels of two pictures of one size differ.
compare_pictures() {
    local status=0
    differ=$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1) || status=$?
    # 1: they differ; anything else but 0 is a failure to compare.
    [ "$status" -le 1 ] || fail "could not compare $1 and $2: $differ"
}

# same_pictures A B, other_pictures A B: whether two pictures are alike, pixel for pixel.
same_pictures() {
    compare_pictures "$1" "$2"
    [ "$differ" = 0 ]
}
other_pictures() {
    compare_pictures "$1" "$2"
    [ "$differ" != 0 ]
}

# ink_columns FILE: the first and last columns that hold a pixel much darker than the
# picture's background (its top-left pixel); nothing when there is none.
ink_columns() {
    /usr/bin/convert "$1" -colorspace Gray -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),[0-9]*: *(\([0-9.]*\).*/\1 \2/p' |
        awk 'NR == 1 { background = $2 }
             background - $2 > 96 { if (first == "" || $1 < first) first = $1; if ($1 > last) last = $1 }
             END { if (first != "") print first, last }'
}

# set_resolution PPI: Xft.dpi in the X server's resources, as xrdb puts it there, for the next
# program.
set_resolution() {
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"
    resources_set=yes
}

# expect_entry_changes BEFORE AFTER WHAT: the display's picture is another after WHAT.
expect_entry_changes() {
    other_pictures "$1" "$2" || fail "the display looks the same after $3"
}

# box_window: prints the program's visible windows captioned Quantora other than the main one.
box_window() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name '^Quantora$' 2>/dev/null | grep -vx "$xid"
}

# wait_box TEXT: a box over the main window, captioned "Quantora", showing TEXT and the icon
# of its kind; sets box to its window.
wait_box() {
    local deadline=$((SECONDS + 10)) shown
    until box=$(box_window | head -1) && [ -n "$box" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended instead of showing '$1'"
        [ $SECONDS -lt $deadline ] || fail "no box '$1' came up"
        sleep 0.05
    done
    [ "$(xprop -id "$box" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "Quantora"' ] ||
        fail "the box's caption: $(xprop -id "$box" _NET_WM_NAME)"
    xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "window id # $(printf '0x%x' "$xid")\$" ||
        fail "the box does not belong to the main window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
    shown=$(timeout 30 "$here/atspi_read.py" box "$app_pid" 10) || fail "the box '$1' is not readable"
    # The calculator's own message has no icon; a failure's box shows the error icon.
    local images=1
    [ "$1" != "Não é possível fazer Divisões por zero!" ] || images=0
    [ "$shown" = "$(printf '%s\nimages: %s' "$1" "$images")" ] || fail "the box shows: $shown"
}

# dismiss_box: Enter on the box; it goes and the main window is active again.
dismiss_box() {
    xdotool key Return
    local deadline=$((SECONDS + 10))
    while [ -n "$(box_window)" ]; do
        [ $SECONDS -lt $deadline ] || fail "Enter did not dismiss the box"
        sleep 0.05
    done
    until [ "$(xdotool getactivewindow 2>/dev/null)" = "$xid" ]; do
        [ $SECONDS -lt $deadline ] || fail "the main window is not active after the box"
        sleep 0.05
    done
}

# Input meant for the main window while the box is up, by real keys and clicks, and by keys
# sent to the window itself: none of it may reach the calculator.
poke_while_box() {
    # The box off the keypad first: the clicks are then the window's, not the box's.
    xdotool windowmove "$box" 700 700
    xdotool type --delay 20 '9+'
    xdotool mousemove --window "$xid" 26 46 click 1
    xdotool mousemove --window "$xid" 187 46 click 1
    xdotool key --window "$xid" 8 BackSpace
    xdotool mousemove --window "$xid" 5 5
    sleep 0.3
    [ -n "$(box_window)" ] || fail "the box went away under input meant for the window"
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] ||
        fail "the clicks on the window took the focus from the box"
}

# The table's actions.
shell_start() {
    if [ "$row_layout" != us ]; then
        set_layout "$row_layout"
    fi
    start "$row_locale"
}
shell_click() {
    xdotool mousemove --window "$xid" $(($1 * client_width / 218)) $(($2 * client_width / 218)) click 1
}
shell_paste() {
    put_on_clipboard "$1"
    xdotool key ctrl+v
}
shell_expect_box() {
    wait_box "$1"
    poke_while_box
    dismiss_box
}
shell_expect_display() {
    expect_display "$1"
}

# expect_drawn_as_fresh TEXT LOCALE: the display, showing TEXT, looks as in a program just
# started in LOCALE whose display got TEXT pasted: drawn from its first character. Ends the
# program under test.
expect_drawn_as_fresh() {
    capture_entry "$work/shown.png"
    stop_program
    start "$2"
    shell_paste "$1"
    expect_display "$1"
    capture_entry "$work/fresh.png"
    stop_program
    if ! same_pictures "$work/shown.png" "$work/fresh.png"; then
        cp "$work/shown.png" "$failures/gtk.$name.display.png"
        cp "$work/fresh.png" "$failures/gtk.$name.fresh.png"
        fail "the display '$1' differs from a fresh one's in $differ pixels (gtk.$name.display.png, gtk.$name.fresh.png)"
    fi
}

# passed: the case's end. The program has said nothing on its way (no toolkit warnings).
passed() {
    [ ! -s "$work/program.log" ] || fail "the program wrote to its output"
    echo "passed: $name"
}

if load_case "$name"; then
    run_case "$name"
    # The final picture of the client area, the pointer off the window (no hover), for the
    # other display servers' stages to compare with.
    if [ -n "${QUANTORA_E2E_PICTURES:-}" ]; then
        xdotool mousemove 0 0
        sleep 0.3
        xwd -silent -id "$xid" | /usr/bin/convert xwd:- "$QUANTORA_E2E_PICTURES/$name.png"
    fi
    # A text that fits: drawn as a fresh display draws it.
    if [ ${#row_display} -le 24 ]; then
        expect_drawn_as_fresh "$row_display" "$row_locale"
    fi
    passed
    exit 0
fi

if paste_case "$name"; then
    passed
    exit 0
fi

case $name in
first_character)
    # Drawn from the first character on, each character adding ink to the right; past the
    # display's width the end stays in view; "CE" draws "0" as at the start.
    start C
    capture_entry "$work/start.png"
    read -r first last < <(ink_columns "$work/start.png") || fail "the display's 0 is not drawn"
    [ "$first" -le 6 ] || fail "the display's 0 starts at column $first"
    cp "$work/start.png" "$work/before.png"
    typed=""
    last=0
    for digit in 1 2 3 4 5 6 7 8 9; do
        xdotool key "$digit"
        typed+=$digit
        expect_display "$typed"
        capture_entry "$work/after.png"
        expect_entry_changes "$work/before.png" "$work/after.png" "typing $digit"
        read -r now_first now_last < <(ink_columns "$work/after.png") || fail "nothing drawn for $typed"
        [ "$now_first" -le 6 ] || fail "'$typed' is drawn from column $now_first: its first character is cut"
        [ "$now_last" -gt "$last" ] || fail "'$typed' ends at column $now_last, not right of $last"
        last=$now_last
        mv "$work/after.png" "$work/before.png"
    done
    # Beyond the width: every further digit still shows, at the right end.
    for digit in 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 7 3; do
        xdotool key "$digit"
        typed+=$digit
        expect_display "$typed"
        capture_entry "$work/after.png"
        expect_entry_changes "$work/before.png" "$work/after.png" "typing $digit after '${typed%?}'"
        mv "$work/after.png" "$work/before.png"
    done
    read -r _ now_last < <(ink_columns "$work/before.png")
    [ "$now_last" -ge 180 ] || fail "a long entry ends at column $now_last: its end is not in view"
    xdotool key Escape
    expect_display 0
    capture_entry "$work/after.png"
    same_pictures "$work/start.png" "$work/after.png" ||
        fail "after CE the display's 0 is not drawn as at the start"
    ;;
display_text_place)
    # The display's "0" where the Windows window draws it, as measured there under Wine at each
    # LogPixels: its ink's left and top offsets from the display's outer edges, and the rows
    # from the ink down to the bottom edge. The display's rectangle is the layout's at that
    # resolution (the window's width tells it was laid out so).
    for row in "96 218 8 8 200 21 6 6 7" "120 285 10 10 262 25 8 7 8" "144 319 12 12 292 27 7 7 8"; do
        read -r ppi width left top w h ink_left ink_top ink_below <<<"$row"
        set_resolution "$ppi"
        start C
        [ "$client_width" = "$width" ] || fail "at $ppi pixels per inch the window is $client_width pixels wide, not $width"
        capture_rect "$work/window.png" 0 0 "$width" $((top + h + 4))
        read -r seen_left seen_top seen_below < <("$here/pixels.py" ink "$work/window.png" "$left" "$top" "$w" "$h") ||
            fail "the display's text could not be measured at $ppi pixels per inch"
        [ "$seen_left $seen_top $seen_below" = "$ink_left $ink_top $ink_below" ] || {
            cp "$work/window.png" "$failures/gtk.$name.$ppi.png"
            fail "at $ppi pixels per inch the display's text stands $seen_left in, $seen_top below the top and $seen_below above the bottom, not $ink_left, $ink_top and $ink_below (gtk.$name.$ppi.png)"
        }
        stop_program
    done
    ;;
display_view)
    # Long entries, then results that fit: each drawn from its first character.
    product='2*123456789012345678901234567890123'
    start pt_BR.UTF-8
    xdotool type --delay 10 "$product"
    xdotool key Return
    expect_display "2,46913578024691E32"
    expect_drawn_as_fresh "2,46913578024691E32" pt_BR.UTF-8
    start pt_BR.UTF-8
    xdotool type --delay 10 "$product="
    xdotool type --delay 10 "/1$(printf '0%.0s' {1..100})"
    expect_display "1$(printf '0%.0s' {1..100})"
    xdotool key Return
    expect_display "2,46913578024691E-68"
    expect_drawn_as_fresh "2,46913578024691E-68" pt_BR.UTF-8
    ;;
long_display)
    # Thousands of digits typed and pasted: the window keeps answering, and shows the end.
    start C
    many=$(printf '1%.0s' {1..3000})
    xdotool type --delay 1 "$many"
    expect_display "$many"
    capture_entry "$work/before.png"
    xdotool key 7
    expect_display "${many}7"
    capture_entry "$work/after.png"
    expect_entry_changes "$work/before.png" "$work/after.png" "a 7 after 3000 digits"
    xdotool key BackSpace
    expect_display "$many"
    capture_entry "$work/after.png"
    same_pictures "$work/before.png" "$work/after.png" ||
        fail "after Backspace the long display is not drawn as before the 7"
    huge=$(printf '2%.0s' {1..20000})
    shell_paste "$huge"
    expect_display "$huge"
    capture_entry "$work/before.png"
    xdotool key 5
    expect_display "${huge}5"
    capture_entry "$work/after.png"
    expect_entry_changes "$work/before.png" "$work/after.png" "a 5 after 20000 pasted digits"
    # Past 65535 bytes, where a plain GTK entry cuts its text: the entry itself, as read through
    # the accessibility bus, holds all of it.
    huge=$(printf '3%.0s' {1..70000})
    shell_paste "$huge"
    expect_display "$huge"
    expect_entry_stays "$huge"
    xdotool key 9
    expect_display "${huge}9"
    expect_entry_stays "${huge}9"
    xdotool key Escape
    expect_display 0
    xdotool type --delay 20 '6*7='
    expect_display 42
    ;;
million_digits)
    # A million pasted digits: the end is drawn, as the end of a short display of the same
    # digits is; the copy is whole.
    start C
    tail=$(printf '%s' 1234567890{,,}1234567)
    { printf "%0$((1000000 - ${#tail}))d" 0 | tr 0 9 && printf '%s' "$tail"; } >"$work/million"
    paste_long "$work/million"
    [ "$shown" = "$(cat "$work/million")" ] || fail "the million digits copied back differ"
    capture_entry "$work/million.png"
    stop_program
    start C
    shell_paste "$tail"
    expect_display "$tail"
    capture_entry "$work/short.png"
    same_pictures "$work/million.png" "$work/short.png" || {
        cp "$work/million.png" "$failures/gtk.$name.million.png"
        cp "$work/short.png" "$failures/gtk.$name.short.png"
        fail "the million digits' end is not drawn as the same digits alone ($differ pixels differ)"
    }
    ;;
drag_long_display)
    # 200,000 digits selected by a triple click and dragged from inside the selection (where
    # the entry starts a drag of its text), then a drag-select and a middle click: the window
    # keeps answering, a key reaches the display, Alt+F4 closes it.
    start C
    printf '%0200000d' 0 | tr 0 4 >"$work/digits"
    paste_long "$work/digits"
    xdotool mousemove --window "$xid" 100 18 click --repeat 3 --delay 50 1
    xdotool mousedown 1
    for _ in {1..16}; do
        xdotool mousemove_relative -- -3 0
    done
    xdotool mouseup 1
    sleep 0.6
    xdotool mousemove --window "$xid" 150 18 click 1
    sleep 0.6
    xdotool mousedown 1 mousemove_relative -- -40 0 mouseup 1 click 2
    xdotool key 5
    expect_entry_stays "$(cat "$work/digits")5"
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
hover_leaves)
    # A hovered button looks other than at rest, and at rest again once the pointer has left:
    # out of the window in one jump, or onto its neighbour; after a click as well.
    start C
    xdotool mousemove 0 0
    for entry in "= <--" "C /" "5 4" "0 ,"; do
        read -r caption neighbour <<<"$entry"
        read -r left top width height < <(button_rect "$caption")
        read -r nleft ntop nwidth nheight < <(button_rect "$neighbour")
        sleep 0.2
        capture_rect "$work/rest.png" "$left" "$top" "$width" "$height"
        for round in out neighbour click; do
            xdotool mousemove --window "$xid" $((left + width / 2)) $((top + height / 2))
            deadline=$((SECONDS + 3))
            until capture_rect "$work/now.png" "$left" "$top" "$width" "$height" &&
                other_pictures "$work/rest.png" "$work/now.png"; do
                [ $SECONDS -lt $deadline ] || fail "'$caption' shows no hover ($round)"
                sleep 0.05
            done
            case $round in
            out) xdotool mousemove 0 0 ;;
            neighbour) xdotool mousemove --window "$xid" $((nleft + nwidth / 2)) $((ntop + nheight / 2)) ;;
            click) xdotool click 1 && sleep 0.1 && xdotool mousemove 0 0 ;;
            esac
            deadline=$((SECONDS + 3))
            until capture_rect "$work/now.png" "$left" "$top" "$width" "$height" &&
                same_pictures "$work/rest.png" "$work/now.png"; do
                [ $SECONDS -lt $deadline ] ||
                    fail "'$caption' keeps its hover look after the pointer left ($round)"
                sleep 0.05
            done
            xdotool mousemove 0 0
        done
    done
    ;;
frame_contrast)
    # The hover frame (inside the bevel) and the pressed look's outer frame stand out from the
    # face by at least 3:1 in the light, dark and high-contrast themes; the light theme keeps
    # its own colours: the selection's for hover, the face's dark shade for pressed.
    read -r left top width height < <(button_rect 5)
    for row in "Adwaita #3584e4 #4a4949" "Adwaita:dark - -" "HighContrast - -" "HighContrastInverse - -"; do
        read -r theme hot_colour pressed_colour <<<"$row"
        GTK_THEME=$theme start C
        xdotool mousemove 0 0
        sleep 0.2
        capture_rect "$work/rest.png" "$left" "$top" "$width" "$height"
        for state in hot pressed; do
            if [ "$state" = hot ]; then
                xdotool mousemove --window "$xid" $((left + width / 2)) $((top + height / 2))
                inset=2 expected=$hot_colour
            else
                xdotool mousedown 1
                inset=0 expected=$pressed_colour
            fi
            cp "$work/rest.png" "$work/before.png"
            deadline=$((SECONDS + 3))
            until capture_rect "$work/now.png" "$left" "$top" "$width" "$height" &&
                other_pictures "$work/before.png" "$work/now.png"; do
                [ $SECONDS -lt $deadline ] || fail "'5' shows no $state look in $theme"
                cp "$work/now.png" "$work/before.png"
                sleep 0.05
            done
            sleep 0.2
            capture_rect "$work/now.png" "$left" "$top" "$width" "$height"
            read -r ratio face frame < <("$here/pixels.py" contrast "$work/now.png" 0 0 "$width" "$height" "$inset")
            ok=$(awk -v r="$ratio" 'BEGIN { print (r >= 3.0) ? "yes" : "no" }')
            if [ "$ok" != yes ] || { [ "$expected" != - ] && [ "$frame" != "$expected" ]; }; then
                cp "$work/now.png" "$failures/gtk.$name.$theme.$state.png"
                fail "in $theme the $state frame $frame on the face $face has a contrast of $ratio (gtk.$name.$theme.$state.png)"
            fi
        done
        # Released off the button: no click.
        xdotool mousemove 0 0 mouseup 1
        expect_display 0
        stop_program
    done
    ;;
box_blocks_input)
    # While the box is up, nothing reaches the window; afterwards keys and clicks do again.
    start C
    xdotool type --delay 20 '8/0='
    wait_box "Não é possível fazer Divisões por zero!"
    poke_while_box
    xdotool type --delay 20 '12345'
    xdotool key KP_7 KP_Add BackSpace
    dismiss_box
    expect_display 0
    shell_click 26 46
    expect_display 1
    xdotool type --delay 20 '+2='
    expect_display 3
    ;;
clipboard)
    # The clipboard keys by real keys, on the X clipboard: first with the focus on the window,
    # then in the display (clicked into), where the entry's own Ctrl+Insert and Shift+Insert
    # must not act a second time. There Ctrl+C copies the selection: the display is read
    # through the accessibility bus instead.
    start pt_BR.UTF-8
    xdotool type --delay 20 '12,5*3='
    expect_display "37,5"
    xdotool key ctrl+c
    expect_clipboard "37,5"
    shell_paste 42
    expect_display 42
    xdotool type --delay 20 '+1='
    expect_display 43
    put_on_clipboard "not copied"
    xdotool key ctrl+Insert
    expect_clipboard 43
    put_on_clipboard 5
    xdotool key shift+Insert
    expect_display 5
    sleep 0.3
    expect_display 5
    xdotool type --delay 20 '*2='
    expect_display 10

    xdotool mousemove --window "$xid" 100 18 click 1
    xdotool key End shift+Left
    xdotool key ctrl+c
    expect_clipboard 0
    put_on_clipboard 7
    xdotool key shift+Insert
    expect_entry_stays 17
    xdotool key End shift+Home ctrl+x
    expect_entry_stays ""
    expect_clipboard 17
    xdotool key ctrl+v
    expect_entry_stays 17
    xdotool type --delay 20 '+1='
    expect_entry_stays 18
    xdotool key ctrl+Insert
    expect_clipboard 18
    # Ctrl+X without a selection: the display keeps its text, the clipboard its own.
    xdotool key ctrl+x
    expect_entry_stays 18
    expect_clipboard 18
    ;;
scaled_144)
    # At 144 pixels per inch: a larger window whose buttons take clicks where they are drawn.
    set_resolution 144
    for row in clicks backspace_and_clear_entry comma_clicked; do
        run_case "$row"
        [ "$client_width" -ge 300 ] || fail "at 144 pixels per inch the window is $client_width pixels wide"
        expect_drawn_as_fresh "$row_display" "$row_locale"
    done
    ;;
alt_f4)
    start C
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
close_by_wm)
    start C
    "$here/wm_close.py" "$xid" || fail "the close request could not be sent"
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
close_with_box_by_wm)
    # The window manager's close of the main window while a box is up ends the program.
    start C
    xdotool type --delay 20 '1/0='
    wait_box "Não é possível fazer Divisões por zero!"
    "$here/wm_close.py" "$xid" || fail "the close request could not be sent"
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
close_with_box_by_alt_f4)
    # Alt+F4 goes to the box, which is the active window: it closes the box as its OK would;
    # the calculator goes on, and a second Alt+F4 ends it.
    start C
    xdotool type --delay 20 '1/0='
    wait_box "Não é possível fazer Divisões por zero!"
    xdotool key alt+F4
    deadline=$((SECONDS + 10))
    while [ -n "$(box_window)" ]; do
        kill -0 "$app_pid" 2>/dev/null || break
        [ $SECONDS -lt $deadline ] || fail "Alt+F4 did not close the box"
        sleep 0.05
    done
    kill -0 "$app_pid" 2>/dev/null || fail "Alt+F4 on the box ended the program"
    timeout 10 xdotool windowactivate --sync "$xid" >/dev/null 2>&1 || fail "the window could not be activated"
    xdotool type --delay 20 '4'
    expect_display 4
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
*)
    echo "unknown case $name" >&2
    exit 2
    ;;
esac
passed
