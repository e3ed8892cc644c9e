#!/usr/bin/env bash
# Prints COUNT random key scripts for the scripted tool, the same for the same SEED: keys of
# every kind, clicks, display texts near the range limits, separator changes, and the
# clipboard keys with selections.
# Usage: tools/random-scripts.sh SEED COUNT
set -euo pipefail
awk -v seed="$1" -v count="$2" 'BEGIN {
    srand(seed)
    nkeys = split("0 1 2 3 4 5 6 7 8 9 , + - * / = . E {key:8} {key:13} {key:27} {key:0} {key:65535} {click:Sbtc} {click:Sbt7} {click:Sbtvirgula} {{ {copy} {cut} {paste} {paste:1,5E308} {select:0,1} {select:1,30}", keys, " ")
    ntexts = split("1E4000 1E-4000 1,5E308 2E-308 9,99999999999999E4931 3E-4950 , -0 1E499 0,1 abc 12345678901234567890", texts, " ")
    for (n = 0; n < count; n++) {
        line = ""
        len = 1 + int(rand() * 30)
        for (i = 0; i < len; i++) {
            r = rand()
            if (r < 0.08) line = line "{text:" texts[1 + int(rand() * ntexts)] "}"
            else if (r < 0.10) line = line "{sep:.}"
            else line = line keys[1 + int(rand() * nkeys)]
        }
        print line
    }
}'
