#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, then runs the stages in
# tools/tests/ in the order of their names. Stops at the first stage that fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install-deps.sh

failed=()
for stage in tools/tests/*.sh; do
    echo "=== ${stage##*/}"
    start=$SECONDS
    if bash "$stage"; then
        echo "=== ${stage##*/}: passed in $((SECONDS - start)) s"
    else
        echo "=== ${stage##*/}: FAILED after $((SECONDS - start)) s"
        failed+=("${stage##*/}")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed stages: ${failed[*]}"
    exit 1
fi
echo "All stages passed."
