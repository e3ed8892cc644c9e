# The native window's paste from a clipboard owner that answers late or never (late_owner.c,
# built here): keys typed right after Ctrl+V run after the paste; an owner that has not
# answered within a second is given up and the keys run then. Sourced by e2e.sh, whose
# helpers these cases use.
# shellcheck shell=bash
paste_cases=(late_owner_300ms late_owner_2s owner_never_answers late_owner_box)

# own_clipboard TEXT DELAY_MS|never: the X clipboard, owned by a client that answers late.
# It answers what it was asked before the next owner took over, then ends (within a minute).
own_clipboard() {
    stop_xclip
    if [ ! -x "$work/late_owner" ]; then
        cc -O1 -o "$work/late_owner" "$here/late_owner.c" -lX11 || fail "late_owner.c did not build"
    fi
    "$work/late_owner" "$1" "$2" 60 >"$work/owner.out" 2>>"$work/program.log" </dev/null &
    local owner=$! deadline=$((SECONDS + 10))
    until grep -q owning "$work/owner.out"; do
        kill -0 "$owner" 2>/dev/null || fail "the late owner ended before owning the clipboard"
        [ $SECONDS -lt $deadline ] || fail "the late owner did not take the clipboard"
        sleep 0.05
    done
}

# paste_then_type TEXT DELAY KEYS: Ctrl+V from an owner of TEXT that answers after DELAY,
# and KEYS typed at once.
paste_then_type() {
    start C
    own_clipboard "$1" "$2"
    paste_began=$(date +%s.%N)
    xdotool key ctrl+v
    xdotool type --delay 20 "$3"
}

# seconds_since T: the seconds from T to now.
seconds_since() {
    awk -v from="$1" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }'
}

paste_case() {
    case $1 in
    late_owner_300ms)
        paste_then_type 40 300 '+2='
        expect_display 42
        ;;
    late_owner_2s)
        # Given up after a second: the keys run on the display as it was; the answer that
        # comes later changes nothing.
        paste_then_type 40 2000 '+2='
        sleep 2.5
        expect_display 2
        ;;
    owner_never_answers)
        paste_then_type 40 never '+2='
        expect_display 2
        echo "owner_never_answers: keys taken $(seconds_since "$paste_began") s after Ctrl+V"
        xdotool type --delay 20 '*3='
        expect_display 6
        # A paste still waiting does not keep the window from closing.
        own_clipboard 7 never
        xdotool key ctrl+v
        xdotool key alt+F4
        wait_exit
        [ "$status" = 0 ] || fail "exit status $status, not 0"
        ;;
    late_owner_box)
        # A key run after the paste brings up a box (in C the decimal separator is ".", so
        # "1,50" is no number): Return closes it, and the window takes keys again.
        paste_then_type 1,5 300 '0*3'
        wait_box "'1,50' is not a valid floating point value."
        dismiss_box
        xdotool key Escape
        xdotool type --delay 20 42
        expect_display 42
        ;;
    *) return 1 ;;
    esac
}
