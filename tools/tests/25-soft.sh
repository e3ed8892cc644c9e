#!/usr/bin/env bash
# The software extended type on x86-64, optimised and without sanitizers: the whole suite
# (the MPFR model test included) computing in it, and the differential test of it against
# the x87 on 10^8 seeded pairs per operation (QUANTORA_DIFF_SEED, QUANTORA_DIFF_PAIRS).
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
cmake --preset soft >/dev/null
cmake --build --preset soft -j "$jobs"
ctest --preset soft -j "$jobs"
# The counts of the differential test, for the log.
grep -h " cases (seed " build/soft/Testing/Temporary/LastTest.log || true
