#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, then runs the stages in
# tools/tests/ (NN-name.sh) in the order of their names; fails when any of them failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install-deps.sh

failed=()
passed=0
for stage in tools/tests/[0-9][0-9]-*.sh; do
    echo "=== ${stage##*/}"
    start=$SECONDS
    if bash "$stage"; then
        echo "=== ${stage##*/}: passed in $((SECONDS - start)) s"
        passed=$((passed + 1))
    else
        echo "=== ${stage##*/}: FAILED after $((SECONDS - start)) s"
        failed+=("${stage##*/}")
    fi
done

[ ${#failed[@]} -eq 0 ] || echo "Failed stages: ${failed[*]}"
echo "stages: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
