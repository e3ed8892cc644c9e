# shellcheck shell=bash
# The start of every stage, sourced (tools/test.sh runs only the stages, NN-name.sh): strict
# mode, the repository's root as the current folder and in $root, and $jobs, the builds'
# parallel jobs: QUANTORA_JOBS, else every core that this process may use.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
jobs=${QUANTORA_JOBS:-$(nproc)}
