#!/usr/bin/env bash
# Runs the native window's end-to-end cases one at a time (they share the display, its focus,
# its pointer and its keyboard layout), on an accessibility bus of this run's own.
# Usage: run.sh PROGRAM FAILURES [CASE...]   (all cases when none is named)
# Run inside dbus-run-session, on a display with a window manager: tools/tests/45-gtk.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$1
failures=$2
shift 2
: "${DBUS_SESSION_BUS_ADDRESS:?needs a session bus: run inside dbus-run-session}"
mkdir -p "$failures"
rm -f "$failures"/gtk.*.png

# The accessibility bus, started by the session bus on its first request as on a desktop.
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
passed=0
failed=()
for case in "${cases[@]}"; do
    start=$SECONDS
    if timeout 180 bash "$here/e2e.sh" "$case" "$program" "$failures"; then
        passed=$((passed + 1))
    else
        echo "FAILED: gtk.e2e.$case after $((SECONDS - start)) s" >&2
        failed+=("$case")
    fi
done
[ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
echo "gtk-e2e: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
