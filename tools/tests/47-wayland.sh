#!/usr/bin/env bash
# The native window under a Wayland compositor: its end-to-end cases by real input under
# weston (its X11 backend on an X server of its own), each final picture compared with the
# same build's window under X11 (with openbox), in a session bus of its own with the
# accessibility bus. Needs no Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target quantora
# The compositor's socket and the accessibility bus's go into a runtime folder of this run's
# own (mktemp makes it with mode 700).
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime dbus-run-session -- tools/with-xvfb.sh --wm --no-wine \
    bash tests/wayland/run.sh build/linux/src/quantora build/linux/wayland-e2e
