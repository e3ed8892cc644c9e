#!/usr/bin/env bash
# Start-up benchmark: the time from launching Quantora.exe to its window being shown, painted
# and showing "0", against a Win32 program that only opens an empty window of the same size,
# both under the same Wine prefix and server, in PAIRS pairs of starts taken in turn (default
# 31): a ratio per pair, and their median. A start that shows no window is told and retried.
# Also reports the size of Quantora.exe and the DLLs that it imports.
# Usage: bash bench/startup/run.sh [PAIRS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
pairs=${1:-31}
out=build/bench-startup
mkdir -p "$out"

bash tools/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)" --target Quantora
cxx="x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -municode -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror"
$cxx -mwindows bench/startup/empty_window.cpp -o "$out/empty_window.exe"
$cxx -I bench bench/startup/launcher.cpp -o "$out/startup_launcher.exe"

program=build/mingw/src/Quantora.exe
echo "Quantora.exe: $(stat -c %s "$program") bytes"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }' | tr '\n' ' ')"
tools/with-xvfb.sh tools/wine-run "$out/startup_launcher.exe" "$program" "$out/empty_window.exe" "$pairs"
