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
# Keys, clicks, pasted texts with exponents near the range limits, and separator changes.
awk -v seed=20261222 'BEGIN {
    srand(seed)
    split("0 1 2 3 4 5 6 7 8 9 , + - * / = {key:8} {key:13} {key:27} {click:Sbtc} . E", keys, " ")
    split("1E4000 1E-4000 1,5E308 2E-308 9,99999999999999E4931 3E-4950 , -0 1E499 0,1 abc", texts, " ")
    for (n = 0; n < 3000; n++) {
        line = ""
        len = 1 + int(rand() * 24)
        for (i = 0; i < len; i++) {
            r = rand()
            if (r < 0.08) line = line "{text:" texts[1 + int(rand() * 11)] "}"
            else if (r < 0.10) line = line "{sep:.}"
            else line = line keys[1 + int(rand() * 23)]
        }
        print line
    }
}' > "$work/random.in"
cat tests/data/protocol.in >> "$work/random.in"

"$native" < "$work/random.in" > "$work/native.out"
tools/wine-run "$windows" < "$work/random.in" > "$work/windows.out"
if ! cmp "$work/native.out" "$work/windows.out"; then
    diff "$work/native.out" "$work/windows.out" | head -20
    echo "the two builds differ" >&2
    exit 1
fi
echo "$(wc -l < "$work/native.out") scripts answered identically by both builds"
