#!/usr/bin/env bash
# The scripted tool must answer byte for byte the same in every build: natively in the x87 and
# in the software extended type, as a Windows program in each (the shipped program computes in
# the software type) and on ARM64: the same arithmetic, conversions and output.
# Feeds every build one set of random scripts.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
native=build/native/tools/script/quantora-script
windows=build/mingw/tools/script/quantora-script.exe
[ -x "$native" ] || { cmake --preset native >/dev/null && cmake --build --preset native --target quantora-script; }
[ -f "$windows" ] || { cmake --preset mingw >/dev/null && cmake --build --preset mingw --target quantora-script; }
windows_x87=build/mingw-x87/tools/script/quantora-script.exe
[ -f "$windows_x87" ] || { cmake --preset mingw-x87 >/dev/null && cmake --build --preset mingw-x87 --target quantora-script; }
soft=build/soft/tools/script/quantora-script
arm=build/aarch64/tools/script/quantora-script
[ -x "$soft" ] || { cmake --preset soft >/dev/null && cmake --build --preset soft --target quantora-script; }
[ -x "$arm" ] || { cmake --preset aarch64 >/dev/null && cmake --build --preset aarch64 --target quantora-script; }

work=build/parity
mkdir -p "$work"
tools/random-scripts.sh 20261222 3000 > "$work/random.in"
cat tests/data/protocol.in >> "$work/random.in"
# Results that 53-bit precision or another rounding mode would change, and the range edges.
cat >> "$work/random.in" <<'SCRIPTS'
1/3*3=
1234567890123456+0=
1/12*12=
5/11*11=
2/3*3=
{text:1E4999}+
100000000000000000000*=*=*=*=
{text:1E-4940}*1=
{text:1,18973149535723E4932}*10=
0/0=
SCRIPTS

"$native" < "$work/random.in" > "$work/native.out"
source tools/wine-env.sh tests
trap 'tools/wine-server stop' EXIT
tools/wine-server start
tools/wine-run "$windows" < "$work/random.in" > "$work/windows.out"
tools/wine-run "$windows_x87" < "$work/random.in" > "$work/windows-x87.out"
"$soft" < "$work/random.in" > "$work/soft.out"
tools/qemu-run "$arm" < "$work/random.in" > "$work/aarch64.out"
for build in windows windows-x87 soft aarch64; do
    if ! cmp "$work/native.out" "$work/$build.out"; then
        diff "$work/native.out" "$work/$build.out" | head -20
        echo "the $build build differs from the native one" >&2
        exit 1
    fi
done
echo "$(wc -l < "$work/native.out") scripts answered identically by the native x87 and software builds, both Windows builds and the ARM64 build"
