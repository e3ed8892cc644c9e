#!/usr/bin/env bash
# Runs every AT-SPI case against the native window, one at a time, each on a display and an
# accessibility bus of its own. Exit status: 0 when all passed.
# Usage: tests/atspi/run.sh PROGRAM
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: tests/atspi/run.sh PROGRAM" >&2; exit 2; }
program=$1
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tools=$here/../../tools
failed=0
run() {
    if ! "$tools/with-xvfb.sh" --no-wine "$tools/with-atspi.sh" /usr/bin/python3 \
        "$here/atspi_test.py" "$@"; then
        failed=$((failed + 1))
    fi
}
for case in tree pointer actions box; do
    run "$case" "$program"
done
# At other resolutions the extents follow the layout as it is scaled and drawn.
for case in tree pointer; do
    run "$case" "$program" --dpi 144
    run "$case" "$program" --scale 2
done
[ "$failed" = 0 ] || { echo "AT-SPI cases failed: see above" >&2; exit 1; }
