#!/usr/bin/env bash
# The same suite cross-built for Windows and run under Wine: in the software extended type
# that Quantora.exe computes in (preset mingw), and in the guarded x87 (preset mingw-x87).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=$(nproc)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
cmake --preset mingw-x87 >/dev/null
cmake --build --preset mingw-x87 -j "$jobs" --target quantora_tests quantora_robustness_tests \
    quantora-script
export QUANTORA_WINEPREFIX=${QUANTORA_WINEPREFIX:-$PWD/build/wineprefix}
# One persistent server for the whole run saves a start per test.
tools/wine-run wineboot -u >/dev/null 2>&1 || true
WINEPREFIX=$QUANTORA_WINEPREFIX wineserver -p || true
trap 'WINEPREFIX=$QUANTORA_WINEPREFIX wineserver -k || true' EXIT
# The window tests (gui.*) need a display: they run in their own stage.
ctest --preset mingw -j "$jobs" -E "^gui[.]"
ctest --preset mingw-x87 -j "$jobs" -E "^gui[.]"
