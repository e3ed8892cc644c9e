# shellcheck shell=bash
# The end-to-end case tables that every shell's e2e script shares (sourced, not run).
# A shell's script defines the actions, then calls run_case NAME:
#   shell_click X Y      a left click at client pixel X, Y of the main window
#   shell_paste TEXT     TEXT on the X clipboard, then Ctrl+V into the window
#   shell_expect_box T   a box captioned with the title shows T; Enter dismisses it
#   shell_expect_display T
# Starting the program (in row_layout and row_locale) is the shell's too: shell_start.
# A shell may add tables of its own, in the same columns, to e2e_case_tables.
e2e_tables=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_case_tables=("$e2e_tables/cases.tsv")

# Prints the names of the cases, one a line.
case_names() {
    grep -hv '^#' "${e2e_case_tables[@]}" | cut -f1
}

# load_case NAME: sets row_layout, row_locale, row_display and row_steps (an array).
# shellcheck disable=SC2034 # the row's fields are the sourcing script's
load_case() {
    local line
    line=$(awk -F'\t' -v name="$1" '!/^#/ && $1 == name { print; exit }' "${e2e_case_tables[@]}")
    [ -n "$line" ] || return 1
    local fields
    IFS=$'\t' read -r -a fields <<<"$line"
    row_layout=${fields[1]}
    row_locale=${fields[2]}
    row_display=${fields[3]}
    row_steps=("${fields[@]:4}")
}

# button_rect CAPTION: prints the button's left, top, width and height at 96 pixels per inch.
button_rect() {
    awk -F'\t' -v caption="$1" '!/^#/ && $1 == caption { print $2, $3, $4, $5; found = 1; exit }
                                END { exit !found }' "$e2e_tables/keypad.tsv"
}

# keypad_decimal: prints the key name that makes xdotool press the keypad's decimal key as with
# Num Lock on: its second level in the current layout (KP_Decimal in us, KP_Separator in de).
# Naming a key symbol that the layout lacks would bind a spare key instead.
keypad_decimal() {
    local keymap symbol
    # Whole outputs first: a reader that stops early would break the pipe.
    keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null)
    symbol=$(awk '/key <KPDL>/ { found = 1 } found { key = key $0 } found && /};/ { found = 0 }
                  END { print key }' <<<"$keymap" |
        sed -n 's/.*\[ *[A-Za-z_]*, *\([A-Za-z_]*\) *\].*/\1/p')
    [ -n "$symbol" ] || fail "the layout has no keypad decimal key"
    printf '%s' "$symbol"
}

# run_steps: performs row_steps through the shell's actions. In key steps, <KPDL> stands for
# the keypad's decimal key.
run_steps() {
    local step verb argument caption left top width height words index
    for step in "${row_steps[@]}"; do
        verb=${step%% *}
        argument=${step#* }
        case $verb in
        key)
            read -r -a words <<<"$argument"
            for index in "${!words[@]}"; do
                [ "${words[index]}" != "<KPDL>" ] || words[index]=$(keypad_decimal)
            done
            xdotool key "${words[@]}"
            ;;
        type) xdotool type --delay 20 "$argument" ;;
        click)
            # Split without globbing: "*" is a caption.
            read -r -a words <<<"$argument"
            for caption in "${words[@]}"; do
                read -r left top width height < <(button_rect "$caption") ||
                    fail "no button captioned '$caption' in keypad.tsv"
                shell_click $((left + width / 2)) $((top + height / 2))
            done
            ;;
        paste) shell_paste "$argument" ;;
        box) shell_expect_box "$argument" ;;
        *) fail "unknown step '$step'" ;;
        esac
    done
}

# run_case NAME: the whole case, in its layout and locale.
run_case() {
    load_case "$1" || fail "no case $1 in ${e2e_case_tables[*]}"
    shell_start
    run_steps
    shell_expect_display "$row_display"
}
