#!/usr/bin/env bash
# Runs the native window's end-to-end cases under Wayland, one at a time: first the shared
# table's cases under X11 (tests/gtk/e2e.sh on this display, which has a window manager),
# keeping each one's final picture of the window, then every case under weston on an X
# display of its own (weston.sh), compared with those pictures.
# Usage: run.sh PROGRAM FAILURES [CASE...]   (all cases when none is named)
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

if [ $# -gt 0 ]; then
    cases=("$@")
else
    mapfile -t cases < <(bash "$here/e2e.sh" --list)
fi
# The X11 window's pictures, from the same program.
references=$failures/x11
rm -rf "$references"
mkdir -p "$references"
mapfile -t table < <(bash "$here/../gtk/e2e.sh" --list)
for case in "${table[@]}"; do
    QUANTORA_E2E_PICTURES=$references timeout 180 bash "$here/../gtk/e2e.sh" "$case" "$program" "$failures/x11-failures" >/dev/null ||
        { echo "the X11 reference of $case failed" >&2; exit 1; }
    [ ! -f "$references/$case.png" ] || echo "X11 picture: $case"
done

QUANTORA_SCREEN=1280x1024x24 "$here/../../tools/with-xvfb.sh" --no-wine \
    bash "$here/weston.sh" "$program" "$failures" "$references" "${cases[@]}"
