# shellcheck shell=bash
# The project's Wine environment in one place, sourced by tools/wine-run, tools/wine-server,
# tools/with-xvfb.sh and the stages that run Wine.
# Usage: source tools/wine-env.sh [tests]
#   Exports WINEPREFIX from $QUANTORA_WINEPREFIX, by default build/wineprefix (the prefix of
#   tools/run.sh --windows) or, with "tests", build/wineprefix-tests (the one prefix that
#   every test shares unless it makes its own), with unmanaged windows by default there
#   (QUANTORA_WINE_MANAGED=N: a display without a window manager makes every hide of a
#   managed window wait 2 s). Also quiet output, no debugger on a crash, nothing written into
#   the user's desktop (Wine's menu builder off), 64-bit.
quantora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = tests ]; then
    export QUANTORA_WINEPREFIX=${QUANTORA_WINEPREFIX:-$quantora_root/build/wineprefix-tests}
    export QUANTORA_WINE_MANAGED=${QUANTORA_WINE_MANAGED:-N}
fi
mkdir -p "${QUANTORA_WINEPREFIX:-$quantora_root/build/wineprefix}"
WINEPREFIX=$(cd "${QUANTORA_WINEPREFIX:-$quantora_root/build/wineprefix}" && pwd)
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d};winemenubuilder.exe=d"
export WINEARCH=win64
