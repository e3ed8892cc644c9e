#!/usr/bin/env bash
# A bounded libFuzzer run of each target side by side, seeded from the repository's corpus
# (fuzz/corpus/): no crash, no sanitizer report, no fault found by a target's own checks, no
# input slower than the per-input limit. QUANTORA_FUZZ_SECONDS sets the length of each run.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
seconds=${QUANTORA_FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work"
targets=(str_to_float float_to_str script soft_extended)
declare -A max_len=([str_to_float]=16384 [float_to_str]=16 [script]=8192 [soft_extended]=32)
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$work/$t"
    # New finds go to the work folder; the repository's corpus is only read.
    build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
        -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$work/$t-" \
        "$work/$t" "fuzz/corpus/$t" > "$work/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if ! wait "${pids[$i]}"; then
        failed=1
        echo "fuzz_$t failed; the input is in $work/$t-*" >&2
        tail -40 "$work/$t.log" >&2
        continue
    fi
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/$t.log")
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, no fault"
done
exit $failed
