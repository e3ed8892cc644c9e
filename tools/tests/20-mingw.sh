#!/usr/bin/env bash
# The same suite cross-built for Windows and run under Wine: in the software extended type
# that Quantora.exe computes in (preset mingw), and in the guarded x87 (preset mingw-x87).
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
cmake --preset mingw-x87 >/dev/null
cmake --build --preset mingw-x87 -j "$jobs" --target quantora_tests quantora_robustness_tests \
    quantora-script
# The tests' own prefix, and one persistent server of its own for the whole stage: every test
# starts quickly and none meets a server that is ending.
source tools/wine-env.sh tests
trap 'tools/wine-server stop' EXIT
tools/wine-server start
# The window tests (label gui) need a display: they run in their own stage.
ctest --preset mingw -j "$jobs"
ctest --preset mingw-x87 -j "$jobs"
