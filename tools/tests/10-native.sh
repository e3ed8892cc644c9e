#!/usr/bin/env bash
# The core, the scripted tool and the unit tests, built natively with sanitizers.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
