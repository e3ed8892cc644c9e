#!/usr/bin/env bash
# tools/run.sh before it builds anything: without an X display it says so and stops before
# installing anything; a locale that is not a locale name is refused.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Stand-ins that record any attempt to look for or install packages, or to build.
mkdir "$work/bin"
for tool in dpkg-query apt-get sudo cmake; do
    printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

status=0
env -u DISPLAY PATH="$work/bin:$PATH" bash "$root/tools/run.sh" >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" = 1 ] || fail "without a display: status $status, not 1"
grep -q "No X display" "$work/out" || fail "without a display: $(cat "$work/out")"
[ ! -f "$work/called" ] || fail "without a display it ran: $(tr '\n' ' ' <"$work/called")"

for name in 'pt_BR.UTF-8;touch x' '../x' '' '-x'; do
    status=0
    DISPLAY=:0 PATH="$work/bin:$PATH" bash "$root/tools/run.sh" --locale "$name" >"$work/out" 2>&1 </dev/null ||
        status=$?
    [ "$status" = 2 ] || fail "--locale '$name': status $status, not 2"
    [ ! -f "$work/called" ] || fail "--locale '$name' ran: $(tr '\n' ' ' <"$work/called")"
done
echo "tools/run.sh stops before installing without a display, and refuses bad locale names"
