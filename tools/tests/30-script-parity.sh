#!/usr/bin/env bash
# The scripted tool must answer byte for byte the same natively and as a Windows program:
# the same arithmetic, conversions and output. Feeds both builds one set of random scripts.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
native=build/native/tools/script/quantora-script
windows=build/mingw/tools/script/quantora-script.exe
[ -x "$native" ] || { cmake --preset native >/dev/null && cmake --build --preset native --target quantora-script; }
[ -f "$windows" ] || { cmake --preset mingw >/dev/null && cmake --build --preset mingw --target quantora-script; }

work=build/parity
mkdir -p "$work"
tools/random-scripts.sh 20261222 3000 > "$work/random.in"
cat tests/data/protocol.in >> "$work/random.in"

"$native" < "$work/random.in" > "$work/native.out"
tools/wine-run "$windows" < "$work/random.in" > "$work/windows.out"
if ! cmp "$work/native.out" "$work/windows.out"; then
    diff "$work/native.out" "$work/windows.out" | head -20
    echo "the two builds differ" >&2
    exit 1
fi
echo "$(wc -l < "$work/native.out") scripts answered identically by both builds"
