#!/usr/bin/python3
"""Reads what a process shows through AT-SPI: the boxes of the program with process id PID.

Usage: atspi_read.py box PID [SECONDS]
Prints the text of each label that the first box shows, one a line; waits up to
SECONDS (default 10) for a box to come up. Exit status 1 when none did.
"""
import sys
import time

import pyatspi

BOX_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)


def labels(node, found):
    try:
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
        if node.getRole() == pyatspi.ROLE_LABEL and showing and node.name:
            found.append(node.name)
        for child in node:
            if child is not None:
                labels(child, found)
    except Exception:  # a node that went away while being read
        pass
    return found


def boxes(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and window.getRole() in BOX_ROLES and \
                        window.getState().contains(pyatspi.STATE_SHOWING):
                    yield window
        except Exception:
            continue


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "box":
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(sys.argv[2])
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 10.0)
    while True:
        for box in boxes(pid):
            for text in labels(box, []):
                print(text)
            return 0
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
