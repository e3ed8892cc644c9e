#!/usr/bin/env bash
# Builds Quantora.exe and starts it: under Wine on Linux (installing what running needs when it
# is missing), directly on Windows (an MSYS2 MINGW64 shell with MinGW-w64 g++, CMake, Ninja).
# Usage: bash tools/run.sh [--locale NAME]
#   --locale NAME  runs Quantora in that locale (its decimal separator), for example
#                  pt_BR.UTF-8 for the comma; under Wine the machine need not have it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

locale=""
while [ $# -gt 0 ]; do
    case "$1" in
    --locale)
        [ $# -ge 2 ] && [ -n "$2" ] || { echo "run.sh: --locale needs a name, for example pt_BR.UTF-8" >&2; exit 2; }
        locale=$2
        shift 2
        ;;
    *)
        echo "usage: bash tools/run.sh [--locale NAME]" >&2
        exit 2
        ;;
    esac
done
if [ -n "$locale" ] && ! [[ $locale =~ ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z0-9-]+)?(@[A-Za-z0-9]+)?$ ]]; then
    echo "run.sh: '$locale' is not a locale name (like pt_BR.UTF-8)" >&2
    exit 2
fi

case "$(uname -s)" in
MINGW* | MSYS* | CYGWIN*)
    # MSYS2's shells have sh.exe on the PATH, which "MinGW Makefiles" refuses: Ninja it is.
    command -v ninja >/dev/null || {
        echo "run.sh: needs Ninja: pacman -S mingw-w64-x86_64-ninja" >&2
        exit 1
    }
    cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUANTORA_TESTS=OFF >/dev/null
    cmake --build build/windows --target Quantora
    [ -z "$locale" ] || echo "run.sh: --locale applies under Wine only; Windows uses your regional settings" >&2
    exec build/windows/src/Quantora.exe
    ;;
esac

if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<'MESSAGE'
No X display: Quantora is a Windows program and runs here under Wine, which needs one.
Run this from a desktop session, or set DISPLAY to an X server (for example one started
with "Xvfb :1 &" and then "DISPLAY=:1 bash tools/run.sh").
For a picture of the window without a display, run: bash tools/screenshot.sh
MESSAGE
    exit 1
fi
bash tools/install-deps.sh run-windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Quantora
prefix=${QUANTORA_WINEPREFIX:-build/wineprefix}
if [ ! -f "$prefix/.quantora-ready" ]; then
    echo "First start: setting up the Wine prefix $prefix (about 15 s, once)..."
fi
echo "Starting build/windows/src/Quantora.exe under Wine${locale:+ in the locale $locale}"
export QUANTORA_LOCALE=$locale QUANTORA_WINE_MANAGED=Y
exec tools/wine-run build/windows/src/Quantora.exe
