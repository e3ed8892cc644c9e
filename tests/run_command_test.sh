#!/usr/bin/env bash
# tools/run.sh before it builds anything, on both roads (the native window, and --windows for
# Wine): without a display it says so and stops before installing anything (the native window
# takes a Wayland compositor or an X display, Wine an X display); a locale that
# is not a locale name, and an unknown option, are refused.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Stand-ins that record any attempt to look for or install packages, or to build.
mkdir "$work/bin"
for tool in dpkg-query apt-get sudo cmake localedef; do
    printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# without ROAD MESSAGE VARIABLES...: run.sh on ROAD with those display variables only ends with
# status 1 and MESSAGE before it runs anything.
without() {
    local road=$1 message=$2
    shift 2
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" PATH="$work/bin:$PATH" bash "$root/tools/run.sh" ${road:+"$road"} \
        >"$work/out" 2>&1 </dev/null || status=$?
    [ "$status" = 1 ] || fail "without a display ($road $*): status $status, not 1"
    grep -q "$message" "$work/out" || fail "without a display ($road $*): $(cat "$work/out")"
    [ ! -f "$work/called" ] || fail "without a display ($road $*) it ran: $(tr '\n' ' ' <"$work/called")"
}
without "" "No display: .*WAYLAND_DISPLAY"
without --windows "No X display"
# Wine needs X even on a Wayland desktop.
without --windows "No X display" WAYLAND_DISPLAY=wayland-0
# A Wayland compositor alone is enough for the native window: run.sh goes on to its packages.
status=0
env -u DISPLAY WAYLAND_DISPLAY=wayland-0 PATH="$work/bin:$PATH" bash "$root/tools/run.sh" >"$work/out" 2>&1 </dev/null ||
    status=$?
grep -q "^dpkg-query" "$work/called" || fail "with WAYLAND_DISPLAY alone run.sh stopped: $(cat "$work/out")"
rm -f "$work/called"

for road in "" --windows; do
    # refused ARGUMENTS...: run.sh ends with status 2 before it runs anything.
    refused() {
        status=0
        DISPLAY=:0 PATH="$work/bin:$PATH" bash "$root/tools/run.sh" "$@" >"$work/out" 2>&1 </dev/null ||
            status=$?
        [ "$status" = 2 ] || fail "$*: status $status, not 2"
        [ ! -f "$work/called" ] || fail "$* ran: $(tr '\n' ' ' <"$work/called")"
    }
    # The road's flag first and last: the options go in any order.
    for name in 'pt_BR.UTF-8;touch x' '../x' '' '-x' 'de_DE.UTF-8 x'; do
        refused $road --locale "$name"
        refused --locale "$name" $road
    done
    refused $road --locale
    refused $road --wine
    refused $road -x
done
echo "tools/run.sh stops before installing without a display (Wayland or X for the native window, X for Wine), and refuses bad locale names and options, on both roads"
