#!/usr/bin/env bash
# Runs a command in a D-Bus session of its own with the accessibility bus up (at-spi2-core), so
# that GTK programs started by it register there and AT-SPI clients see them; stops both
# afterwards. Needs a display (tools/with-xvfb.sh --no-wine). Exit status: the command's.
# Usage: tools/with-atspi.sh COMMAND...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: tools/with-atspi.sh COMMAND..." >&2; exit 2; }
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "no $launcher: install at-spi2-core" >&2; exit 1; }
command -v dbus-run-session >/dev/null || { echo "no dbus-run-session: install dbus" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no display: run under tools/with-xvfb.sh --no-wine" >&2; exit 1; }

if [ "${QUANTORA_ATSPI_INSIDE:-}" != 1 ]; then
    # A session bus of our own: nothing of the user's desktop is seen or changed. As root
    # dbus-daemon prints "Failed to set fd limit": harmless. The accessibility bus puts its
    # socket in the runtime folder (else in ~/.cache/at-spi, one path for every run of the
    # user): a folder of our own, so that runs side by side, or a desktop's own bus, never
    # take each other's socket away.
    runtime=$(mktemp -d)
    status=0
    XDG_RUNTIME_DIR=$runtime dbus-run-session -- env QUANTORA_ATSPI_INSIDE=1 \
        bash "${BASH_SOURCE[0]}" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi
unset QUANTORA_ATSPI_INSIDE
# GTK reaches the accessibility bus only when nothing turned its bridge off.
unset NO_AT_BRIDGE GTK_A11Y
export GTK_MODULES=${GTK_MODULES:-}

log=$(mktemp)
"$launcher" --launch-immediately >"$log" 2>&1 &
launcher_pid=$!
cleanup() {
    local status=$?
    kill "$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
    rm -f "$log"
    exit "$status"
}
trap cleanup EXIT

# The bus is up once our launcher holds its name (asked without activating another one), hands
# out its address, and the registry answers on it.
bus_up() {
    local address
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true || return 1
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null) || return 1
    address=$(echo "$address" | tr -d ' ')
    [ -n "$address" ] || return 1
    dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}
deadline=$((SECONDS + 20))
until bus_up; do
    if ! kill -0 "$launcher_pid" 2>/dev/null; then
        cat "$log" >&2
        echo "the accessibility bus did not start" >&2
        exit 1
    fi
    [ $SECONDS -lt $deadline ] || { cat "$log" >&2; echo "the accessibility bus did not come up in time" >&2; exit 1; }
    sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
