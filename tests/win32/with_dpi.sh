#!/usr/bin/env bash
# Runs a command while the Wine prefix reports DPI pixels per inch to new processes, and puts
# the prefix's own setting back afterwards. Usage: with_dpi.sh DPI COMMAND...
set -euo pipefail
dpi=$1
shift
run=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)/wine-run
key='HKCU\Control Panel\Desktop'
saved=$("$run" reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
    awk '$1 == "LogPixels" { print $3 }' || true)
restore() {
    if [ -n "$saved" ]; then
        "$run" reg add "$key" /v LogPixels /t REG_DWORD /d "$((saved))" /f >/dev/null 2>&1 || true
    else
        "$run" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
    fi
}
trap restore EXIT
"$run" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
"$@"
