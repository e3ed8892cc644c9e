#!/usr/bin/env bash
# The scripted tool once under valgrind memcheck, built without sanitizers: no invalid access,
# no use of uninitialised memory, no leak. Valgrind computes x87 arithmetic in 64-bit doubles,
# so the answers are not compared here (the other stages check them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
command -v valgrind >/dev/null || { echo "valgrind is missing (tools/install-deps.sh)" >&2; exit 1; }
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$(nproc)" --target quantora-script

work=build/valgrind/memcheck
mkdir -p "$work"
{
    cat tests/data/protocol.in
    # Every scripted feature: keys of all kinds, clicks, texts near the range limits, separators,
    # malformed tokens, and a long pasted display.
    awk -v seed=7 'BEGIN {
        srand(seed)
        split("0 1 2 3 4 5 6 7 8 9 , + - * / = . E {key:8} {key:13} {key:27} {key:0} {key:65535} {click:Sbtc} {click:Sbt7} {click:Sbtvirgula} {{", keys, " ")
        split("1E4000 1E-4000 1,5E308 3E-4950 , -0 1E499 abc 0,1 12345678901234567890", texts, " ")
        for (n = 0; n < 400; n++) {
            line = ""
            len = 1 + int(rand() * 30)
            for (i = 0; i < len; i++) {
                r = rand()
                if (r < 0.08) line = line "{text:" texts[1 + int(rand() * 10)] "}"
                else if (r < 0.10) line = line "{sep:.}"
                else line = line keys[1 + int(rand() * 27)]
            }
            print line
        }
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
