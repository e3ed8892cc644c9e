#!/usr/bin/python3
"""Reads what a process shows through AT-SPI: the boxes of the program with process id PID.

Usage: atspi_read.py box PID [SECONDS]
Prints the text of each label that the first box shows, one a line, then "images: N", the
number of images (its icon) that it shows; waits up to SECONDS (default 10) for a box to come
up. Exit status 1 when none did.
"""
import sys
import time

import pyatspi

BOX_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)


IMAGE_ROLES = (pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON)


def shown(node, texts, images):
    """Collects the texts of the labels and the images that NODE and its children show."""
    try:
        if node.getState().contains(pyatspi.STATE_SHOWING):
            role = node.getRole()
            if role == pyatspi.ROLE_LABEL and node.name:
                texts.append(node.name)
            elif role in IMAGE_ROLES:
                images.append(node)
        for child in node:
            if child is not None:
                shown(child, texts, images)
    except Exception:  # a node that went away while being read
        pass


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
            texts, images = [], []
            shown(box, texts, images)
            for text in texts:
                print(text)
            print("images: %d" % len(images))
            return 0
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
