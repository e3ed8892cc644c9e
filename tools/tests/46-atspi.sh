#!/usr/bin/env bash
# The native window as a screen reader hears it: the AT-SPI cases (tests/atspi), each on an X
# server and an accessibility bus of its own, with no window manager. Needs no Wine.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target quantora
bash tests/atspi/run.sh build/linux/src/quantora
