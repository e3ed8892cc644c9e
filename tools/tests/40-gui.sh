#!/usr/bin/env bash
# The window under Wine: the in-process GUI tests and the end-to-end tests of Quantora.exe,
# on an X server of this stage's own (Xvfb on a free display) with a Wine server of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=$(nproc)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target Quantora quantora_gui_tests quantora_probe quantora_msaa_client \
    planted_uxtheme x87_hook x87_hook_dll quantora-script

# One at a time: the tests share the display, its focus and its keyboard layout.
tools/with-xvfb.sh ctest --test-dir build/mingw/tests/gui --output-on-failure -j 1
