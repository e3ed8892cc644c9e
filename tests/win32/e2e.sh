#!/usr/bin/env bash
# End-to-end tests of the shipped program: real X input through xdotool, the window looked
# at from another Windows process (the probe). Every wait is a condition with a deadline; a
# failure saves a picture of the window in FAILURES.
# Usage: e2e.sh CASE QUANTORA_EXE PROBE_EXE PLANTED_DLL FAILURES [MSAA_CLIENT_EXE]
set -Eeuo pipefail
name=$1
exe=$(realpath "$2")
probe_exe=$(realpath "$3")
planted_dll=$(realpath "$4")
mkdir -p "$5"
failures=$(realpath "$5")
msaa_client=${6:+$(realpath "$6")}
run=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)/wine-run
: "${DISPLAY:?needs an X display: run through tools/tests/40-gui.sh}"

app_env=()
probe_errors=$(mktemp)
layout_changed=""

# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
clean_up_more() {
    rm -f "$probe_errors"
    if [ -n "$layout_changed" ]; then
        setxkbmap us
    fi
}
trap cleanup EXIT

save_failure() {
    local picture=$failures/e2e.$name.png
    if [ -n "$xid" ] && xwd -silent -id "$xid" 2>/dev/null | /usr/bin/convert xwd:- "$picture" 2>/dev/null; then
        echo "screenshot of the window: $picture" >&2
    elif xwd -silent -root 2>/dev/null | /usr/bin/convert xwd:- "$picture" 2>/dev/null; then
        echo "screenshot of the screen: $picture" >&2
    fi
}
trap 'fail "unexpected failure of: $BASH_COMMAND"' ERR

# In the program's locale: Wine rewrites the prefix's regional settings whenever a process
# of another locale starts, and the program reads them as it starts.
# When Wine fails the probe as it ends, after its work is done (a glibc assertion in Wine's
# loader, now and then on loaded cores), the status that the probe wrote last stands.
# The probe only reads: one that Wine ended before it finished (no status written) is run once
# more.
probe() {
    local status said tries=0
    while :; do
        status=0
        env "${app_env[@]}" "$run" "$probe_exe" "$@" 2>"$probe_errors" || status=$?
        said=$(sed -n 's/^probe: finished with status \([0-9]*\)\r*$/\1/p' "$probe_errors" | tail -1)
        tries=$((tries + 1))
        if [ "$status" -eq 0 ] || [ -n "$said" ] || [ "$tries" -ge 2 ]; then
            break
        fi
        echo "probe $1: Wine ended it with status $status before it finished: running it again" >&2
    done
    grep -v '^probe: finished with status ' "$probe_errors" >&2 || [ $? -eq 1 ]
    if [ "$status" -ne 0 ] && [ -n "$said" ]; then
        [ "$status" = "$said" ] || echo "probe $1: Wine ended it with status $status after it finished with $said" >&2
        status=$said
    fi
    return "$status"
}

# start [FOLDER]: launches the program (from FOLDER, the current directory then) and waits
# until its window is up and active with the keyboard focus.
# Wine now and then fails a process as it starts (an assertion in its loader, on loaded
# cores): a program that ended before its window came up is started once more, and a second
# such end fails.
start() {
    local folder=${1:-$(dirname "$exe")}
    local program=$folder/$(basename "$exe")
    local tries=0 status
    while :; do
        (cd "$folder" && exec env "${app_env[@]}" "$run" "$program") &
        app_pid=$!
        tries=$((tries + 1))
        local deadline=$((SECONDS + 20))
        status=""
        until probe wait-window 1000; do
            if ! kill -0 "$app_pid" 2>/dev/null; then
                status=0
                wait "$app_pid" || status=$?
                break
            fi
            [ $SECONDS -lt $deadline ] || fail "the window did not come up active"
        done
        [ -n "$status" ] || break
        [ "$tries" -lt 2 ] || fail "the program ended before its window came up (status $status), twice"
        echo "the program ended before its window came up (status $status): starting it again" >&2
    done
    xid=$(probe xid) || fail "no X window for the main window"
    timeout 10 xdotool windowfocus --sync "$xid" || fail "the window did not take the X focus"
}

expect_display() {
    local seen
    seen=$(probe wait-display "$1" 10000 | tr -d '\r') || fail "the display reads '$seen', not '$1'"
}

# An X program's copy: xclip serves the text on the X clipboard (in the foreground, so that it
# can be ended by its PID; it ends by itself once another program takes the clipboard). Waits
# until Windows programs see it there.
put_on_x_clipboard() {
    stop_xclip
    printf '%s' "$1" >"$failures/e2e.$name.clip"
    xclip -i -quiet -selection clipboard "$failures/e2e.$name.clip" >/dev/null 2>&1 </dev/null &
    xclip_pid=$!
    probe wait-clipboard "$1" 10000 >/dev/null || fail "Wine does not see '$1' on the clipboard"
}

# own_clipboard_late TEXT DELAY_MS|never LIFETIME_S: the clipboard, held by a Windows program
# that renders TEXT only when asked, after DELAY_MS or never, and ends after LIFETIME_S.
# Wine's X11 driver, still taking in an earlier change of the X clipboard, can empty the
# clipboard right after the program took it (the program then says "lost"): it takes the
# clipboard again then, up to three times.
own_clipboard_late() {
    local owner_out=$failures/e2e.$name.owner attempt
    for attempt in 1 2 3; do
        env "${app_env[@]}" "$run" "$(dirname "$probe_exe")/late_renderer.exe" "$@" >"$owner_out" 2>/dev/null &
        owner_pid=$!
        local deadline=$((SECONDS + 10))
        until grep -qs owning "$owner_out"; do
            kill -0 "$owner_pid" 2>/dev/null || fail "the late renderer ended before owning the clipboard"
            [ $SECONDS -lt $deadline ] || fail "the late renderer did not take the clipboard"
            sleep 0.05
        done
        sleep 0.5
        grep -q lost "$owner_out" || return 0
        echo "the clipboard was taken from the late renderer at once (attempt $attempt)" >&2
        kill "$owner_pid" 2>/dev/null || true
        wait "$owner_pid" 2>/dev/null || true
    done
    fail "the late renderer lost the clipboard three times"
}

# owner_was_asked: the late renderer was asked for its text.
owner_was_asked() {
    grep -q asked "$failures/e2e.$name.owner" || fail "the paste never asked the late renderer"
}

# The display reads TEXT, and still does a moment later: no second action followed.
expect_display_stays() {
    expect_display "$1"
    sleep 0.3
    expect_display "$1"
}

# edge_differs X Y REF_X REF_Y W H: how many pixels of the border ring (3 pixels wide) of the
# W x H button at client X, Y differ from those of the one at REF_X, REF_Y, on the screen now.
edge_differs() {
    local shot=$failures/e2e.$name.screen.png
    xwd -silent -root | /usr/bin/convert xwd:- "$shot"
    local ring=(-fill black -draw "rectangle 3,3 $(($5 - 4)),$(($6 - 4))")
    /usr/bin/convert "$shot" -crop "$5x$6+$((ox + $1))+$((oy + $2))" +repage "${ring[@]}" \
        "$failures/e2e.$name.button.png"
    /usr/bin/convert "$shot" -crop "$5x$6+$((ox + $3))+$((oy + $4))" +repage "${ring[@]}" \
        "$failures/e2e.$name.reference.png"
    /usr/bin/compare -metric AE "$failures/e2e.$name.button.png" \
        "$failures/e2e.$name.reference.png" null: 2>&1 || true
}

# The cases of the shared table (tests/e2e/cases.tsv).
# shellcheck source-path=SCRIPTDIR source=../e2e/table.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/table.sh"
shell_start() {
    if [ "$row_layout" != us ]; then
        setxkbmap "$row_layout"
        layout_changed=yes
    fi
    app_env=(LC_ALL="$row_locale")
    start
    read -r ox oy _ < <(probe geometry | tr -d '\r')
}
shell_click() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
}
shell_paste() {
    put_on_x_clipboard "$1"
    xdotool key ctrl+v
}
shell_expect_box() {
    local box
    box=$(probe wait-box 10000 | tr -d '\r') || fail "no box '$1' came up"
    [ "$box" = "$(printf 'Quantora\n%s' "$1")" ] || fail "unexpected box: $box"
    xdotool key Return
    probe wait-no-box 10000 || fail "Enter did not dismiss the box"
}
shell_expect_display() {
    expect_display "$1"
}

if load_case "$name"; then
    run_case "$name"
    echo "passed: $name"
    exit 0
fi

case $name in
division_box)
    start
    xdotool key 1 slash 0 Return
    box=$(probe wait-box 10000 | tr -d '\r') || fail "no box came up"
    [ "$box" = "$(printf 'Quantora\nNão é possível fazer Divisões por zero!')" ] ||
        fail "unexpected box: $box"
    # Typed while the box is up: the box gets it, the calculator does not.
    xdotool key 7
    xdotool key Return
    probe wait-no-box 10000 || fail "Enter did not dismiss the box"
    expect_display 0
    xdotool key 2
    expect_display 2
    ;;
keypad_decimal_de)
    # The program reads the layout when it starts. (The X server must run with -noreset, or
    # it drops the layout as soon as setxkbmap disconnects.)
    setxkbmap de
    layout_changed=yes
    # Whole outputs first: a reader that stops early would break the pipe.
    settings=$(setxkbmap -query)
    grep -q '^layout: *de$' <<<"$settings" || fail "the X server did not take the de layout"
    # The keypad's decimal key with Num Lock on: its second level in this layout.
    keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null)
    decimal=$(awk '/key <KPDL>/ { found = 1 } found { key = key $0 } found && /};/ { found = 0 }
                   END { print key }' <<<"$keymap" |
        sed -n 's/.*\[ *[A-Za-z_]*, *\([A-Za-z_]*\) *\].*/\1/p')
    [ "$decimal" = KP_Separator ] || fail "the keypad decimal key gives $decimal in de"
    start
    xdotool key KP_1 "$decimal" KP_5
    expect_display "1,5"
    ;;
display_view)
    # Long entries, then results that fit: each is drawn from its first character, as a
    # fresh box of the same text draws it.
    app_env=(LC_ALL=pt_BR.UTF-8)
    start
    expect_view() {
        local view
        view=$(probe display-view | tr -d '\r') || fail "the display could not be looked at"
        [ "$view" = "first visible 0, drawn as a fresh box" ] || fail "after $1: $view"
        # The probe's reference box is a window of its own: the X focus may go with it.
        timeout 10 xdotool windowfocus --sync "$xid" || fail "the window did not take the X focus back"
    }
    xdotool type --delay 5 '2*123456789012345678901234567890123'
    xdotool key Return
    expect_display "2,46913578024691E32"
    expect_view "a product of 33 digits"
    xdotool type --delay 5 "/1$(printf '0%.0s' {1..100})="
    expect_display "2,46913578024691E-68"
    expect_view "a quotient by 101 digits"
    ;;
hover_leaves)
    # Clicked, then the pointer out of the window in one jump: the button's hover border
    # must go, as on a button the pointer never touched (the one to its left).
    start
    read -r ox oy _ < <(probe geometry | tr -d '\r')
    # Button (left, top) and its unhovered neighbour at 96 pixels per inch: "=", "C", "5".
    for button in "169 35 128 35" "169 121 128 121" "48 65 8 65"; do
        read -r bx by rx ry <<<"$button"
        for round in 1 2 3; do
            xdotool mousemove $((ox + bx + 18)) $((oy + by + 11)) click 1
            sleep 0.2
            xdotool mousemove 5 5
            deadline=$((SECONDS + 3))
            until [ "$(edge_differs "$bx" "$by" "$rx" "$ry" 37 22)" = 0 ]; do
                [ $SECONDS -lt $deadline ] ||
                    fail "button at $bx,$by keeps its hover border (round $round)"
                sleep 0.1
            done
        done
    done
    ;;
accessibility)
    # A screen reader's client in another process, under a watchdog of its own and this one.
    [ -n "$msaa_client" ] || fail "no MSAA client given"
    start
    # The program imports no accessibility library: it loads oleacc at the first request.
    modules=$(probe modules | tr -d '\r')
    if grep -qi 'oleacc.dll$' <<<"$modules"; then
        fail "oleacc was loaded before any client asked"
    fi
    if ! report=$(env "${app_env[@]}" timeout 60 "$run" "$msaa_client" check | tr -d '\r'); then
        echo "$report" >&2
        fail "the client's view is wrong"
    fi
    echo "$report"
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status after the client's close, not 0"
    ;;
alt_f4)
    start
    xdotool key alt+F4
    wait_exit
    [ "$status" = 0 ] || fail "exit status $status, not 0"
    ;;
planted_dll)
    folder=$failures/../planted
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$exe" "$folder/"
    cp "$planted_dll" "$folder/uxtheme.dll"
    start "$folder"
    modules=$(probe modules | tr -d '\r') || fail "the process's modules could not be read"
    if grep -i '\\planted\\.*\.dll$' <<<"$modules"; then
        fail "a DLL was loaded from the program's folder"
    fi
    grep -qi 'system32\\uxtheme.dll' <<<"$modules" || fail "uxtheme was not loaded from the system folder"
    ;;
foreign_control_word)
    # A DLL in the program's thread loads another x87 control word before each message (037F
    # with "mmx": the normal word, and the register stack left full by MMX code): the window
    # must show what the scripted tool shows for the same keys, with the same boxes.
    tools=$(dirname "$probe_exe")
    script_tool=$(dirname "$exe")/../tools/script/quantora-script.exe
    for entry in "027F 1/3*3=" "027F 1234567890123456+0=" "007F 1/3*3=" "0F7F 1/12*12=" \
        "0B7F 5/11*11=" "0377 {text:1E4999}+" "0377 100000000000000000000*=*=*=*=" \
        "mmx 2/3*3=" "mmx {text:1E4999}+"; do
        word=${entry%% *}
        keys=${entry#* }
        mmx=0
        if [ "$word" = mmx ]; then
            word=037F
            mmx=1
        fi
        app_env=(LC_ALL=pt_BR.UTF-8 QUANTORA_FOREIGN_CONTROL_WORD=$word QUANTORA_FOREIGN_MMX=$mmx)
        answer=$(printf '%s\n' "$keys" | env "${app_env[@]}" "$run" "$script_tool" | tr -d '\r')
        display=$(sed -n 's/^{"display": "\([^"]*\)".*/\1/p' <<<"$answer")
        boxes=$(grep -o '"text": "[^"]*"' <<<"$answer" | sed 's/^"text": "//; s/"$//') || true
        start
        env "${app_env[@]}" "$run" "$tools/x87_hook.exe" install "$tools/x87_hook_dll.dll" 10000 ||
            fail "the hook DLL did not subclass the window"
        if [[ $keys == "{text:"* ]]; then
            text=${keys#\{text:}
            env "${app_env[@]}" "$run" "$tools/x87_hook.exe" set-display "${text%%\}*}" ||
                fail "the display could not be set"
            keys=${keys#*\}}
        fi
        xdotool type --delay 20 "$keys"
        expect_display "$display"
        while IFS= read -r box_text; do
            [ -n "$box_text" ] || continue
            box=$(probe wait-box 10000 | tr -d '\r') || fail "word $word, $keys: no box '$box_text'"
            [ "$box" = "$(printf 'Quantora\n%s' "$box_text")" ] || fail "word $word: box $box"
            xdotool key Return
            probe wait-no-box 10000 || fail "Enter did not dismiss the box"
        done <<<"$boxes"
        kill -0 "$app_pid" 2>/dev/null || fail "word $word, $keys: the program ended"
        ! probe wait-box 300 >/dev/null || fail "word $word, $keys: a box that the tool does not show"
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        app_pid=""
        deadline=$((SECONDS + 10))
        while probe display >/dev/null 2>&1; do
            [ $SECONDS -lt $deadline ] || fail "the program did not end"
            sleep 0.05
        done
        echo "word $word, '$entry': display '$display' as the scripted tool shows"
    done
    ;;
clipboard)
    # The clipboard keys by real keys, on the X clipboard that Wine shares with X programs:
    # first with the focus on the window, then in the display (clicked into), where the
    # EDIT's own Ctrl+Insert and Shift+Insert must not act a second time.
    command -v xclip >/dev/null || fail "xclip is missing (tools/install-deps.sh)"
    app_env=(LC_ALL=pt_BR.UTF-8)
    start
    xdotool type --delay 5 '12,5*3='
    expect_display "37,5"
    xdotool key ctrl+c
    expect_clipboard "37,5"
    put_on_x_clipboard 42
    xdotool key ctrl+v
    expect_display 42
    xdotool type --delay 5 '+1='
    expect_display 43
    xdotool key ctrl+Insert
    expect_clipboard 43
    put_on_x_clipboard 5
    xdotool key shift+Insert
    expect_display_stays 5
    xdotool type --delay 5 '*2='
    expect_display 10

    read -r ox oy _ < <(probe geometry | tr -d '\r')
    xdotool mousemove $((ox + 100)) $((oy + 18)) click 1
    # The display's own keys select its last character: only a focused display has them.
    xdotool key End shift+Left
    xdotool key ctrl+c
    expect_clipboard 0
    put_on_x_clipboard 7
    xdotool key shift+Insert
    expect_display_stays 17
    xdotool key End shift+Home ctrl+x
    expect_display ""
    expect_clipboard 17
    xdotool key ctrl+v
    expect_display_stays 17
    xdotool type --delay 5 '+1='
    expect_display 18
    xdotool key ctrl+Insert
    expect_clipboard 18
    # Ctrl+X without a selection: the display keeps its text, the clipboard its own.
    xdotool key ctrl+x
    expect_display_stays 18
    expect_clipboard 18
    ;;
late_renderer_box)
    # A program that renders its text late (300 ms): keys typed at once run after the paste,
    # and the box that one of them brings up takes Return as any box does.
    app_env=(LC_ALL=pt_BR.UTF-8)
    start
    own_clipboard_late 1.5 300 10
    xdotool key ctrl+v
    xdotool type --delay 20 '0*3'
    shell_expect_box "'1.50' is not a valid floating point value."
    owner_was_asked
    xdotool key Escape
    xdotool type --delay 20 42
    expect_display 42
    ;;
renderer_never_answers)
    # A program that never renders its text: the paste is given up after a second and the
    # keys typed meanwhile run. Our read still waits for that program and holds the
    # clipboard open: a copy or another paste says so at once; both work again once the
    # program has gone.
    app_env=(LC_ALL=pt_BR.UTF-8)
    start
    xdotool type --delay 5 '12,5*3='
    expect_display "37,5"
    own_clipboard_late 7 never 5
    xdotool key ctrl+v
    xdotool type --delay 20 '+2='
    expect_display "39,5"
    owner_was_asked
    busy="The clipboard is held by a program that does not answer. Try again when it does."
    xdotool key ctrl+c
    shell_expect_box "$busy"
    xdotool key ctrl+v
    shell_expect_box "$busy"
    expect_display "39,5"
    wait "$owner_pid" || fail "the late renderer failed"
    xdotool key ctrl+c
    expect_clipboard "39,5"
    xdotool key Escape
    xdotool type --delay 20 5
    xdotool key ctrl+v
    expect_display "39,5"
    ;;
imports)
    # One self-contained file: only DLLs of the system itself, no compiler run time.
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }')
    for dll in $imports; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
        *) fail "imports $dll" ;;
        esac
    done
    ;;
*)
    echo "unknown case $name" >&2
    exit 2
    ;;
esac
echo "passed: $name"
