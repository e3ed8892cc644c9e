#!/usr/bin/python3
"""Reads what a process shows through AT-SPI: the boxes of the program with process id PID.

Usage: atspi_read.py box PID [SECONDS]
       atspi_read.py display PID
       atspi_read.py active PID
Prints the text of each label that the first box shows, one a line, then "images: N", the
number of images (its icon) that it shows; waits up to SECONDS (default 10) for a box to come
up. Exit status 1 when none did.
"display" prints the text of the main window's text entry (no newline after it).
"active" prints "box" or "main" for the program's window that is active (has the keyboard
focus), exit status 1 when none is.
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


def entry_text(node):
    """The text of the first text entry under NODE, or None."""
    if node.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT):
        return node.queryText().getText(0, -1)
    for child in node:
        if child is not None:
            text = entry_text(child)
            if text is not None:
                return text
    return None


def display(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.getRole() == pyatspi.ROLE_FRAME:
                text = entry_text(window)
                if text is not None:
                    sys.stdout.write(text)
                    return 0
    return 1


def active(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                print("box" if window.getRole() in BOX_ROLES else "main")
                return 0
    return 1


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("box", "display", "active"):
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(sys.argv[2])
    if sys.argv[1] == "display":
        return display(pid)
    if sys.argv[1] == "active":
        return active(pid)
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
