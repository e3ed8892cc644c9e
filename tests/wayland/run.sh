#!/usr/bin/env bash
# Runs the native window's end-to-end cases under Wayland, one at a time: first the tables'
# cases under X11 (tests/gtk/e2e.sh on this display, which has a window manager), at each
# scale that a case runs at here, keeping each one's final picture of the window; then every
# case under weston on an X display of its own (weston.sh), compared with those pictures; then
# the cases under sway, which draws the title bars itself (sway.sh).
# Usage: run.sh PROGRAM FAILURES [CASE...]   (all cases when none is named; sway.CASE: sway's)
# Run inside dbus-run-session, with XDG_RUNTIME_DIR a folder of this run's own (mode 700):
# tools/tests/47-wayland.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "$1")
mkdir -p "$2"
failures=$(realpath "$2")
shift 2
: "${DBUS_SESSION_BUS_ADDRESS:?needs a session bus: run inside dbus-run-session}"
: "${XDG_RUNTIME_DIR:?needs a runtime folder of its own}"
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || { echo "XDG_RUNTIME_DIR must have mode 700" >&2; exit 1; }
rm -f "$failures"/wayland.*.png

deadline=$((SECONDS + 20))
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>"$failures/at-spi.log"; do
    [ $SECONDS -lt $deadline ] || { cat "$failures/at-spi.log" >&2; echo "the accessibility bus did not come up" >&2; exit 1; }
    sleep 0.1
done

# Cases named sway.CASE run under sway (sway.sh), the others under weston.
cases=()
sway_cases=()
if [ $# -gt 0 ]; then
    for case in "$@"; do
        if [[ $case == sway.* ]]; then
            sway_cases+=("${case#sway.}")
        else
            cases+=("$case")
        fi
    done
else
    mapfile -t cases < <(bash "$here/e2e.sh" --list)
    sway_cases=(keys box close alt_f4)
fi
# The X11 window's pictures, from the same program, for the table's cases that run here. At
# another scale the X11 window gets it as a desktop gives it there: GDK_SCALE=2, or Xft.dpi 144
# in the X resources; and the font settings that the Wayland backend reads from the desktop's
# (GSettings' defaults: grey antialiasing, slight hinting), which X11 takes from Xft.* (without
# them GTK's X11 backend leaves the hint style to cairo, drawn otherwise at scale 2).
references=$failures/x11
rm -rf "$references"
mkdir -p "$references"
fonts='Xft.antialias:\t1\nXft.hinting:\t1\nXft.hintstyle:\thintslight\nXft.rgba:\tnone\n'
# shellcheck source-path=SCRIPTDIR source=../e2e/table.sh
source "$here/../e2e/table.sh"
e2e_case_tables+=("$here/../gtk/cases.tsv")
mapfile -t table < <(case_names)
# The window's own cases take the client area's size from any plain one: sum's at least.
for case in "${cases[@]}" sum; do
    table_case=${case%@*}
    printf '%s\n' "${table[@]}" | grep -qxF "$table_case" || continue
    [ ! -f "$references/$case.png" ] || continue
    scale=""
    [ "$table_case" = "$case" ] || scale=${case#*@}
    resources="" window_scale=1
    case $scale in
    "") ;;
    scale2) resources=$fonts window_scale=2 ;;
    dpi144) resources="Xft.dpi:\t144\n$fonts" ;;
    *) echo "no scale $scale" >&2; exit 1 ;;
    esac
    if [ -n "$resources" ]; then
        # shellcheck disable=SC2059 # the resources hold the escapes
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf "$resources")"
    else
        xprop -root -remove RESOURCE_MANAGER
    fi
    pictures=$(mktemp -d)
    GDK_SCALE=$window_scale QUANTORA_E2E_PICTURES=$pictures timeout 180 \
        bash "$here/../gtk/e2e.sh" "$table_case" "$program" "$failures/x11-failures" >/dev/null ||
        { echo "the X11 reference of $case failed" >&2; exit 1; }
    mv "$pictures/$table_case.png" "$references/$case.png"
    rmdir "$pictures"
    echo "X11 picture: $case"
done
xprop -root -remove RESOURCE_MANAGER

status=0
if [ ${#cases[@]} -gt 0 ]; then
    QUANTORA_SCREEN=1280x1024x24 "$here/../../tools/with-xvfb.sh" --no-wine \
        bash "$here/weston.sh" "$program" "$failures" "$references" "${cases[@]}" || status=1
fi
if [ ${#sway_cases[@]} -gt 0 ]; then
    timeout 300 bash "$here/sway.sh" "$program" "$failures" "$references" "${sway_cases[@]}" || status=1
fi
exit "$status"
