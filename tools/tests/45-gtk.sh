#!/usr/bin/env bash
# The native window on a desktop: its end-to-end cases by real X input, one at a time, on an X
# server of this stage's own with a window manager (openbox), in a session bus of its own with
# the accessibility bus. Needs no Wine.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target quantora
# The accessibility bus's socket goes into the runtime folder (else into ~/.cache/at-spi, one
# path for every run of the user): a folder of this run's own, so that no other run or desktop
# bus takes it away.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime dbus-run-session -- tools/with-xvfb.sh --wm --no-wine \
    bash tests/gtk/run.sh build/linux/src/quantora build/linux/gtk-e2e
