#!/usr/bin/env bash
# tools/wine-run on a prefix that is not set up yet while a persistent Wine server of that
# prefix runs: it must set the prefix up and start the program, not wait for the server.
set -euo pipefail
run=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)/wine-run
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quantora-prefix.XXXXXX")
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix timeout 20 wineserver -w 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
WINEPREFIX=$prefix wineserver -p
out=$(QUANTORA_WINEPREFIX=$prefix timeout 90 "$run" cmd /c echo started </dev/null | tr -d '\r') ||
    { echo "wine-run did not start the program (status $?)" >&2; exit 1; }
[ "$out" = started ] || { echo "unexpected output: $out" >&2; exit 1; }
[ -f "$prefix/.quantora-ready" ] || { echo "the prefix was not marked ready" >&2; exit 1; }
[ -f "$prefix/drive_c/windows/Fonts/tahoma.ttf" ] || { echo "no Tahoma in the prefix" >&2; exit 1; }
echo "wine-run started the program beside a running server"
