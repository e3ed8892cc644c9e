#!/usr/bin/env bash
# Builds Quantora.exe and starts it: under Wine on Linux (installing what is missing first),
# directly on Windows (an MSYS2 MINGW64 shell with MinGW-w64 g++, CMake and make or Ninja).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

case "$(uname -s)" in
MINGW* | MSYS* | CYGWIN*)
    # MSYS2's shells have sh.exe on the PATH, which "MinGW Makefiles" refuses.
    if command -v ninja >/dev/null; then
        generator=Ninja
    elif [ -n "${MSYSTEM:-}" ]; then
        generator="MSYS Makefiles"
    else
        generator="MinGW Makefiles"
    fi
    cmake -S . -B build/windows -G "$generator" -DCMAKE_BUILD_TYPE=Release \
        -DQUANTORA_TESTS=OFF >/dev/null
    cmake --build build/windows --target Quantora -j "$(nproc)"
    exec build/windows/src/Quantora.exe
    ;;
esac

bash tools/install-deps.sh
if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<'MESSAGE'
No X display: Quantora is a Windows program and runs here under Wine, which needs one.
Run this from a desktop session, or set DISPLAY to an X server (for example one started
with "Xvfb :1 &" and then "DISPLAY=:1 bash tools/run.sh").
For a picture of the window without a display, run: bash tools/screenshot.sh
MESSAGE
    exit 1
fi
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)" --target Quantora
echo "Starting build/mingw/src/Quantora.exe under Wine (prefix: ${QUANTORA_WINEPREFIX:-build/wineprefix})"
exec tools/wine-run build/mingw/src/Quantora.exe
