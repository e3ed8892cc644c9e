#!/usr/bin/env bash
# The native window on a desktop: its end-to-end cases by real X input, one at a time, on an X
# server of this stage's own with a window manager (openbox), in a session bus of its own with
# the accessibility bus. Needs no Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target quantora
dbus-run-session -- tools/with-xvfb.sh --wm --no-wine \
    bash tests/gtk/run.sh build/linux/src/quantora build/linux/gtk-e2e
