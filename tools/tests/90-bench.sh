#!/usr/bin/env bash
# Builds the benchmarks and runs them briefly (fewer pairs than by default), so that they keep
# compiling and their figures stand in the log. They assert nothing: speed is judged from the
# ratios they print.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
for preset in bench bench-soft; do
    cmake --preset $preset >/dev/null
    cmake --build --preset $preset -j "$(nproc)"
    build/$preset/bench/conversions_bench --pairs=31
done
build/bench/bench/long_display_bench --pairs=15
# The scripted tool on one line of 10^3 to 10^7 keys (time per key), and its peak memory on a
# line of 10^8 digits.
build/bench/bench/script_line_bench --benchmark_min_time=0.05
python3 bench/script_memory.py build/bench/tools/script/quantora-script
# The native window against a bare GTK 3 window: a few pairs of starts, a few keys each.
bash bench/gtk_window/run.sh 5 20
