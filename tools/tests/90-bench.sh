#!/usr/bin/env bash
# Builds the benchmarks and runs them briefly, so that they keep compiling and their figures
# stand in the log. They assert nothing: speed is judged from the ratios they print.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
build/bench/bench/conversions_bench --benchmark_min_time=0.05 2>&1 | tail -6
