#!/usr/bin/env bash
# The native window under a Wayland compositor: its end-to-end cases by real input under
# weston (its X11 backend on an X server of its own), at output scales 1 and 2 and a text
# scale of 1.5, each final picture compared with the same build's window under X11 (with
# openbox) at the same resolution; the AT-SPI cases that need no screen coordinates; and the
# window under sway (headless), which draws its title bars itself. In a session bus of its own
# with the accessibility bus. Needs no Wine; as root, makes a user of its own for sway.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target quantora
# The compositor's socket and the accessibility bus's go into a runtime folder of this run's
# own (mktemp makes it with mode 700).
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime dbus-run-session -- tools/with-xvfb.sh --wm --no-wine \
    bash tests/wayland/run.sh build/linux/src/quantora build/linux/wayland-e2e
