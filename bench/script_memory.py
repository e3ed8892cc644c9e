#!/usr/bin/env python3
"""The scripted tool's peak memory on one line of N digits (default 10^8), streamed to it
through a pipe: prints the peak resident size and, beyond the display's own 2 bytes per digit
(UTF-16), the bytes per input byte.
Usage: bench/script_memory.py TOOL [DIGITS]"""
import resource
import subprocess
import sys

tool = sys.argv[1]
digits = int(sys.argv[2]) if len(sys.argv) > 2 else 10**8
chunk = b"1234567890" * 6554
with subprocess.Popen([tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as child:
    sent = 0
    while sent < digits:
        piece = chunk[: min(len(chunk), digits - sent)]
        child.stdin.write(piece)
        sent += len(piece)
    child.stdin.write(b"\n")
    child.stdin.close()
    answer = child.stdout.read()
    child.wait()
if child.returncode != 0 or not answer.startswith(b'{"display": "123'):
    sys.exit("the tool failed: status %d" % child.returncode)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
display = 2 * digits
print("%d digits: peak resident %.1f MB, display %.1f MB, beyond it %.2f bytes per input byte"
      % (digits, peak / 1e6, display / 1e6, (peak - display) / digits))
