#!/usr/bin/env bash
# The native window as a screen reader hears it: the AT-SPI cases (tests/atspi), each on an X
# server and an accessibility bus of its own, with no window manager. Needs no Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target quantora
bash tests/atspi/run.sh build/linux/src/quantora
