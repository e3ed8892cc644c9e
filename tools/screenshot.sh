#!/usr/bin/env bash
# Makes docs/screenshot.png: Quantora.exe under Wine on an X server of its own, the window
# as it opens (the pointer kept off the keypad), captured with xwd.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ "${1:-}" != --inside ]; then
    bash tools/install-deps.sh
    cmake --preset mingw >/dev/null
    cmake --build --preset mingw -j "$(nproc)" --target Quantora quantora_probe
    exec tools/with-xvfb.sh bash "$0" --inside
fi

probe() { tools/wine-run build/mingw/tests/win32/quantora_probe.exe "$@"; }
xdotool mousemove 0 0
tools/wine-run build/mingw/src/Quantora.exe &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
probe wait-window 20000 >/dev/null || { echo "the window did not come up" >&2; exit 1; }
xid=$(probe xid | tr -d '\r')
mkdir -p docs
# Painting follows the show: take pictures until two in a row are the same.
shot=$(mktemp -d)
deadline=$((SECONDS + 20))
xwd -silent -id "$xid" >"$shot/a.xwd"
while :; do
    sleep 0.2
    xwd -silent -id "$xid" >"$shot/b.xwd"
    cmp -s "$shot/a.xwd" "$shot/b.xwd" && break
    [ $SECONDS -lt $deadline ] || { echo "the window did not settle" >&2; exit 1; }
    mv "$shot/b.xwd" "$shot/a.xwd"
done
/usr/bin/convert "xwd:$shot/b.xwd" -strip docs/screenshot.png
rm -rf "$shot"
echo "wrote docs/screenshot.png"
