#!/usr/bin/env bash
# Builds Quantora and starts it. On Linux: the native window (GTK 3, on a Wayland compositor
# or an X display), or with --windows
# Quantora.exe under Wine, installing what either needs when it is missing. On Windows (an
# MSYS2 MINGW64 shell with MinGW-w64 g++, CMake, Ninja): Quantora.exe directly.
# Usage: bash tools/run.sh [--windows] [--locale NAME]
#   --windows      on Linux, the Windows program under Wine instead of the native window
#   --locale NAME  runs Quantora in that locale (its decimal separator), for example
#                  de_DE.UTF-8 for the comma. Under Wine the machine need not have it; for
#                  the native window a locale the machine lacks is made in build/locales
#                  (used through LOCPATH), the system's locales untouched.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

usage="usage: bash tools/run.sh [--windows] [--locale NAME]"
locale=""
windows=0
while [ $# -gt 0 ]; do
    case "$1" in
    --locale)
        [ $# -ge 2 ] && [ -n "$2" ] || { echo "run.sh: --locale needs a name, for example de_DE.UTF-8" >&2; exit 2; }
        locale=$2
        shift 2
        ;;
    --windows)
        windows=1
        shift
        ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done
if [ -n "$locale" ] && ! [[ $locale =~ ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z0-9-]+)?(@[A-Za-z0-9]+)?$ ]]; then
    echo "run.sh: '$locale' is not a locale name (like de_DE.UTF-8)" >&2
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
    [ -z "$locale" ] || echo "run.sh: --locale applies on Linux only; Windows uses your regional settings" >&2
    exec build/windows/src/Quantora.exe
    ;;
esac

# Wine draws through X (Xwayland on a Wayland desktop); the native window takes either.
if [ "$windows" = 1 ] && [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<MESSAGE
No X display: Quantora.exe runs here under Wine, which needs one.
Run this from a desktop session (on a Wayland desktop, through its Xwayland), or set DISPLAY to
an X server (for example one started with "Xvfb :1 &" and then "DISPLAY=:1 bash tools/run.sh").
For a picture of the Windows program's window without a display, run: bash tools/screenshot.sh
MESSAGE
    exit 1
fi
if [ "$windows" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MESSAGE
No display: Quantora's window needs a Wayland compositor (WAYLAND_DISPLAY) or an X display
(DISPLAY), and neither is set.
Run this from a desktop session, or set DISPLAY to an X server (for example one started
with "Xvfb :1 &" and then "DISPLAY=:1 bash tools/run.sh").
For a picture of the Windows program's window without a display, run: bash tools/screenshot.sh
MESSAGE
    exit 1
fi

if [ "$windows" = 1 ]; then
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
fi

bash tools/install-deps.sh run
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target quantora
if [ -n "$locale" ]; then
    # The system's locale if it has it (setting it warns on standard error when not), else
    # one of our own, made once.
    made=$root/build/locales
    if [ -n "$(LC_ALL=$locale locale 2>&1 >/dev/null)" ]; then
        if [ ! -d "$made/$locale" ]; then
            source_name=${locale%%.*}
            [[ $locale != *@* ]] || source_name+="@${locale#*@}"
            charset=UTF-8
            if [[ $locale == *.* ]]; then
                charset=${locale#*.}
                charset=${charset%%@*}
            fi
            if [ ! -f "/usr/share/i18n/locales/$source_name" ]; then
                echo "run.sh: the locale $locale is not on this machine, and its source /usr/share/i18n/locales/$source_name is missing (Debian's package locales)" >&2
                exit 1
            fi
            echo "The locale $locale is not installed here: making it in build/locales (used through LOCPATH; the system's locales are not changed)"
            mkdir -p "$made"
            # localedef ends with status 1 for mere warnings: what counts is the locale made.
            status=0
            localedef -i "$source_name" -f "$charset" "$made/$locale" 2>"$made/$locale.log" || status=$?
            if [ ! -f "$made/$locale/LC_NUMERIC" ]; then
                cat "$made/$locale.log" >&2
                echo "run.sh: localedef could not make the locale $locale (status $status)" >&2
                rm -rf "${made:?}/$locale"
                exit 1
            fi
        fi
        export LOCPATH=$made
    fi
fi
echo "Starting build/linux/src/quantora${locale:+ in the locale $locale}"
# The locale for the program alone: this shell would warn that it cannot set one of ours.
if [ -n "$locale" ]; then
    exec env LC_ALL="$locale" build/linux/src/quantora
fi
exec build/linux/src/quantora
