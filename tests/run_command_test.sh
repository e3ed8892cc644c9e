#!/usr/bin/env bash
# tools/run.sh before it builds anything, on both roads (the native window, and --windows for
# Wine): without an X display it says so and stops before installing anything; a locale that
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

for road in "" --windows; do
    status=0
    env -u DISPLAY PATH="$work/bin:$PATH" bash "$root/tools/run.sh" $road >"$work/out" 2>&1 </dev/null ||
        status=$?
    [ "$status" = 1 ] || fail "without a display ($road): status $status, not 1"
    grep -q "No X display" "$work/out" || fail "without a display ($road): $(cat "$work/out")"
    [ ! -f "$work/called" ] || fail "without a display ($road) it ran: $(tr '\n' ' ' <"$work/called")"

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
echo "tools/run.sh stops before installing without a display, and refuses bad locale names and options, on both roads"
