#!/usr/bin/env bash
# A seeded random-action soak of the native window (tests/gtk/soak.py): real keys, clicks,
# pastes of odd clipboards and from owners that answer late or never, boxes, drags and
# window manager restarts, the display checked against the scripted tool, every session
# closed by Alt+F4. About a minute by default.
# Usage: tools/tests/48-soak.sh [--minutes M] [--seed N]   (also QUANTORA_SOAK_MINUTES, _SEED)
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
minutes=${QUANTORA_SOAK_MINUTES:-1}
seed=${QUANTORA_SOAK_SEED:-1}
while [ $# -gt 0 ]; do
    case "$1" in
    --minutes) minutes=$2; shift ;;
    --seed) seed=$2; shift ;;
    *) echo "usage: tools/tests/48-soak.sh [--minutes M] [--seed N]" >&2; exit 2 ;;
    esac
    shift
done
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target quantora quantora-script
cc -O1 -Wall -Wextra -Werror -o build/linux/late_owner tests/gtk/late_owner.c -lX11
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime dbus-run-session -- tools/with-xvfb.sh --wm --no-wine \
    /usr/bin/python3 tests/gtk/soak.py build/linux/src/quantora build/linux/tools/script/quantora-script \
    build/linux/late_owner build/linux/soak --seed "$seed" --minutes "$minutes"
