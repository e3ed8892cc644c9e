#!/usr/bin/env bash
# The core, the component model, the calculator and the scripted tool cross-built for ARM64
# Linux (where long double is not the x87 format, so the software type is chosen by itself),
# their tests run under qemu-user.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j "$jobs"
ctest --preset aarch64 -j "$jobs"
