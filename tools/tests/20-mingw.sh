#!/usr/bin/env bash
# The same suite cross-built for Windows and run under Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=$(nproc)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
export QUANTORA_WINEPREFIX=${QUANTORA_WINEPREFIX:-$PWD/build/wineprefix}
# One persistent server for the whole run saves a start per test.
tools/wine-run wineboot -u >/dev/null 2>&1 || true
WINEPREFIX=$QUANTORA_WINEPREFIX wineserver -p || true
trap 'WINEPREFIX=$QUANTORA_WINEPREFIX wineserver -k || true' EXIT
# The window tests (gui.*) need a display: they run in their own stage.
ctest --preset mingw -j "$jobs" -E "^gui[.]"
