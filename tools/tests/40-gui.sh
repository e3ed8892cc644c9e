#!/usr/bin/env bash
# The window under Wine: the in-process GUI tests and the end-to-end tests of Quantora.exe,
# on an X server of this stage's own (Xvfb on a free display) with a Wine server of its own.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target Quantora quantora_gui_tests quantora_probe quantora_msaa_client late_renderer \
    planted_uxtheme x87_hook x87_hook_dll quantora-script
# What tools/run.sh builds and starts (gui.run_managed).
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target Quantora

# One at a time (the tests are serial): they share the display, its focus and its keyboard
# layout. The display has no window manager, and the tests' prefix unmanaged windows.
tools/with-xvfb.sh ctest --preset mingw-gui
