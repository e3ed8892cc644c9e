#!/usr/bin/env bash
# The scripted tool once under valgrind memcheck, built without sanitizers: no invalid access,
# no use of uninitialised memory, no leak. Valgrind computes x87 arithmetic in 64-bit doubles,
# so the answers are not compared here (the other stages check them).
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
command -v valgrind >/dev/null || { echo "valgrind is missing (tools/install-deps.sh)" >&2; exit 1; }
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$jobs" --target quantora-script

work=build/valgrind/memcheck
mkdir -p "$work"
{
    cat tests/data/protocol.in
    tools/random-scripts.sh 7 400
    # Malformed tokens and a long pasted display.
    awk 'BEGIN {
        print "{bogus:1}"
        print "{key:70000}"
        print "{text:unterminated"
        long = ""
        for (i = 0; i < 100000; i++) long = long (i % 10)
        print "{text:" long "}5,5" "{key:8}" "+" "=" "*"
    }'
} > "$work/scripts.in"

status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --quiet \
    build/valgrind/tools/script/quantora-script < "$work/scripts.in" > "$work/scripts.out" || status=$?
if [ "$status" -ne 0 ]; then
    echo "memcheck found errors (status $status)" >&2
    exit 1
fi
echo "$(wc -l < "$work/scripts.out") scripts ran under memcheck without an error"
