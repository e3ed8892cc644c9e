#!/usr/bin/python3
"""The native window as a screen reader's client sees it through AT-SPI.

Usage: atspi_test.py CASE PROGRAM [--dpi N] [--scale N]
Run inside tools/with-xvfb.sh --no-wine tools/with-atspi.sh, on a display without a window
manager (the window's extents are then its client area). --dpi sets Xft.dpi, --scale the
program's GDK_SCALE. Cases:
  tree     the window, the children in reading order with roles, names, key bindings, states,
           parents and extents (at 96 dpi exactly the layout; at another resolution the same
           layout scaled), the display's live attributes
  pointer  a real click (xdotool) at the centre of every button's extents acts as that button,
           with the pressed state while the mouse button is held there
  actions  1 + 2 = by the "click" action alone shows 3, and more keys, with the text-changed
           events of each press counted
  box      under the 15/0 box every button is insensitive and its action refused; the box's own
           button closes it and the keypad answers again
Every wait is a condition with a deadline.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE = 20.0


def read_children():
    """The children in reading order, from the test clients' keypad file (tests/e2e/keypad.tsv):
    the display, then the keypad row by row from the left, each with its name, its key binding
    (None for the display) and its bounds at 96 dpi in the window's client area."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "keypad.tsv")
    children = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            _, left, top, width, height, _, shortcut, spoken = line.split("\t")
            key = shortcut if children else None
            children.append((spoken, key, (int(left), int(top), int(width), int(height))))
    return children


CHILDREN = read_children()
CLIENT_96 = (218, 153)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def pump():
    """Delivers every event that has arrived."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        pump()
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.01)


class Events:
    """The text-changed and state-changed events of the program, in order. Registered before the
    program starts, so that its bridge knows of the listener from its first change."""

    def __init__(self):
        self.received = []
        for kind in ("object:text-changed", "object:state-changed"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            name = event.source.name
        except Exception:
            name = None
        self.received.append((event.type, name, event.detail1, event.detail2, event.any_data))

    def take(self, prefix):
        """The events so far whose type starts with the prefix; all events are forgotten."""
        pump()
        taken = [e for e in self.received if str(e[0]).startswith(prefix)]
        self.received = []
        return taken


def find_descendant(root, predicate):
    """The first below the root, breadth first, for which the predicate holds; or None."""
    level = [root]
    while level:
        below = [c for a in level for c in a if c is not None]
        for c in below:
            if predicate(c):
                return c
        level = below
    return None


def states(accessible):
    return set(accessible.getState().getStates())


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


# GDK's scale factor of the program (GDK_SCALE): the form's own objects answer in the screen's
# pixels, GTK's window itself in its logical ones.
WINDOW_SCALE = 1


def window_extents(frame):
    return tuple(v * WINDOW_SCALE for v in extents(frame))


def text_of(entry):
    return entry.queryText().getText(0, -1)


class Program:
    def __init__(self, path, events):
        self.events = events
        environment = dict(os.environ)
        if WINDOW_SCALE != 1:
            environment["GDK_SCALE"] = str(WINDOW_SCALE)
        self.process = subprocess.Popen([path], env=environment)
        self.app = None
        self.frame = None
        self.form = None
        self.seen = "no application of the program"
        try:
            wait_for(self.find, "the window's display on the accessibility bus")
        except Failure as failure:
            self.close()
            raise Failure("%s (seen: %s)" % (failure, self.seen))

    def find(self):
        check(self.process.poll() is None, "the program ended at start")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.get_process_id() != self.process.pid:
                continue
            self.seen = "windows %r" % [(f.name, [c.name for c in f]) for f in app if f is not None]
            for frame in app:
                form = self.form_in(frame)
                if form is not None:
                    self.app, self.frame, self.form = app, frame, form
                    return True
        return False

    @staticmethod
    def form_in(frame):
        """The container whose children include the display."""
        found = find_descendant(frame, lambda a: a.name == "Display")
        return found.parent if found is not None else None

    def child(self, name):
        for c in self.form:
            if c.name == name:
                return c
        raise Failure("no child named %r" % name)

    @property
    def display(self):
        return self.form[0]

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                raise Failure("the program did not end when asked")


def case_tree(program, dpi):
    frame = program.frame
    check(frame.getRole() == pyatspi.ROLE_FRAME, "the window's role is %s" % frame.getRoleName())
    check(frame.name == "Quantora", "the window is named %r" % frame.name)
    form = program.form
    names = [c.name for c in form]
    check(names == [n for n, _, _ in CHILDREN], "children in this order: %r" % names)
    window = window_extents(frame)
    client_width, client_height = window[2], window[3]
    scale = client_width / CLIENT_96[0]
    exact = dpi == 96 and WINDOW_SCALE == 1
    if exact:
        check((client_width, client_height) == CLIENT_96, "client area %r" % (window[2:],))
    else:
        check(scale > 1.2, "the window did not grow: %r" % (window,))
        check(abs(client_height - CLIENT_96[1] * scale) <= 1.5,
              "client %r is not the layout scaled by %.3f" % (window[2:], scale))
    for index, (child, (name, key, bounds)) in enumerate(zip(form, CHILDREN)):
        where = "child %d (%s)" % (index, name)
        check(child.getIndexInParent() == index,
              where + ": index in parent %d" % child.getIndexInParent())
        check(child.parent == form, where + ": another parent")
        s = states(child)
        check(pyatspi.STATE_VISIBLE in s and pyatspi.STATE_SHOWING in s, where + ": not showing")
        check(pyatspi.STATE_SENSITIVE in s and pyatspi.STATE_ENABLED in s,
              where + ": not sensitive")
        x, y, w, h = extents(child)
        relative = (x - window[0], y - window[1], w, h)
        check(x >= window[0] and y >= window[1] and x + w <= window[0] + window[2]
              and y + h <= window[1] + window[3], where + ": extents %r outside the window %r"
              % ((x, y, w, h), window))
        if exact:
            check(relative == bounds, where + ": at %r, drawn at %r" % (relative, bounds))
        else:
            left, top, width, height = bounds
            edges = (left, top, left + width, top + height)
            got = (relative[0], relative[1], relative[0] + w, relative[1] + h)
            if index == 0:
                # An edit box keeps the height of the font's entry: its bottom edge is not scaled.
                edges, got = edges[:3], got[:3]
            # Edges are scaled, not sizes: each within a pixel of the exact product.
            for e, g in zip(edges, got):
                check(abs(e * scale - g) <= 1.5,
                      where + ": at %r, not the layout %r scaled by %.3f"
                      % (relative, bounds, scale))
        if index == 0:
            check(child.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY),
                  where + ": role %s" % child.getRoleName())
            check(text_of(child) == "0", where + ": text %r" % text_of(child))
            attributes = set(child.getAttributes())
            for a in ("live:polite", "container-live:polite", "atomic:true"):
                check(a in attributes, where + ": no %s in %r" % (a, sorted(attributes)))
            continue
        check(child.getRole() == pyatspi.ROLE_PUSH_BUTTON,
              where + ": role %s" % child.getRoleName())
        check(pyatspi.STATE_FOCUSABLE not in s and pyatspi.STATE_PRESSED not in s,
              where + ": states %r" % sorted(str(x) for x in s))
        action = child.queryAction()
        check(action.nActions == 1 and action.getName(0) == "click",
              where + ": actions %r" % [action.getName(i) for i in range(action.nActions)])
        check(action.getKeyBinding(0) == key, where + ": key binding %r" % action.getKeyBinding(0))
    # Moved, the window takes its children along.
    window_id = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quantora$"],
        check=True, capture_output=True, text=True).stdout.split()[0]
    before = [extents(c) for c in form]
    dx, dy = 38, 30  # even: whole logical pixels at a scale factor of 2
    target = (window[0] + dx, window[1] + dy)
    xdotool("windowmove", "--sync", window_id, str(target[0]), str(target[1]))
    wait_for(lambda: window_extents(frame)[:2] == target,
             "the window at %r (at %r)" % (target, window_extents(frame)[:2]))
    for child, (x, y, w, h) in zip(form, before):
        moved = (x + dx, y + dy, w, h)
        check(extents(child) == moved,
              "%s after the move: %r, not %r" % (child.name, extents(child), moved))
    # The way back from a point: the child whose extents hold it.
    for child in form:
        x, y, w, h = extents(child)
        hit = deepest_at(frame, x + w // 2, y + h // 2)
        check(hit is not None and hit.name == child.name,
              "the point at the centre of %s gives %r" % (child.name, hit and hit.name))


def deepest_at(root, x, y):
    hit = root
    while hit.childCount:
        inner = hit.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        if inner is None or inner == hit:
            break
        hit = inner
    return hit


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def case_pointer(program, dpi):
    # Every button once, each as the user clicks it, read from the display after each click.
    steps = [
        ("Clear", "0"), ("1", "1"), ("2", "12"), ("3", "123"), ("4", "1234"), ("5", "12345"),
        ("6", "123456"), ("7", "1234567"), ("8", "12345678"), ("9", "123456789"),
        ("0", "1234567890"), ("Backspace", "123456789"), ("Comma", "123456789,"),
        ("5", "123456789,5"), ("Clear entry", "0"), ("6", "6"), ("Plus", "6"), ("2", "2"),
        ("Equals", "8"),
        ("Minus", "8"), ("3", "3"), ("Equals", "5"), ("Multiply", "5"), ("4", "4"),
        ("Equals", "20"), ("Divide", "20"), ("5", "5"), ("Equals", "4"),
    ]
    display = program.display
    events = program.events
    for name, shown in steps:
        button = program.child(name)
        x, y, w, h = extents(button)
        xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        events.take("")
        xdotool("mousedown", "1")
        wait_for(lambda: pyatspi.STATE_PRESSED in states(button), name + " pressed")
        check(pyatspi.STATE_ARMED in states(button), name + ": pressed but not armed")
        seen = []

        def told():
            seen.extend(e for e in events.take("object:state-changed:pressed") if e[1] == name)
            return seen
        wait_for(told, "the event of %s pressed" % name)
        check([e[2] for e in seen] == [1], name + ": pressed events %r" % seen)
        xdotool("mouseup", "1")
        wait_for(lambda: pyatspi.STATE_PRESSED not in states(button), name + " released")
        wait_for(lambda: text_of(display) == shown,
                 "%r after a click on %s (shows %r)" % (shown, name, text_of(display)))


def case_actions(program, dpi):
    display = program.display
    events = program.events
    events.take("")
    # What a reader receives for each press: one change at most, a result whole, a typed
    # character or one taken back alone.
    steps = [
        ("1", "1", [("delete", "0"), ("insert", "1")]),
        ("Plus", "1", []),
        ("2", "2", [("delete", "1"), ("insert", "2")]),
        ("Equals", "3", [("delete", "2"), ("insert", "3")]),
        ("4", "4", [("delete", "3"), ("insert", "4")]),
        ("5", "45", [("insert", "5")]),
        ("Backspace", "4", [("delete", "5")]),
        ("Comma", "4,", [("insert", ",")]),
        ("Clear", "0", [("delete", "4,"), ("insert", "0")]),
        # Last, a press whose events are known: anything that came late for the one before
        # shows here.
        ("1", "1", [("delete", "0"), ("insert", "1")]),
    ]
    got = []

    def heard_so_far():
        got.extend((str(e[0]).rsplit(":", 1)[1], str(e[4]))
                   for e in events.take("object:text-changed") if e[1] == "Display")
        return got

    for name, shown, heard in steps:
        del got[:]
        program.child(name).queryAction().doAction(0)
        wait_for(lambda: text_of(display) == shown,
                 "%r after the action of %s (shows %r)" % (shown, name, text_of(display)))
        wait_for(lambda: len(heard_so_far()) >= len(heard),
                 "%s: the text changes %r (received %r)" % (name, heard, got))
        check(got == heard, "%s: text changes %r, expected %r" % (name, got, heard))


def find_box(program):
    for frame in program.app:
        if frame is None or frame == program.frame:
            continue
        button = find_descendant(
            frame, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name in ("OK", "_OK"))
        if button is not None and pyatspi.STATE_SHOWING in states(frame):
            return frame, button
    return None


def case_box(program, dpi):
    display = program.display
    events = program.events
    for name in ("1", "5", "Divide", "0", "Equals"):
        program.child(name).queryAction().doAction(0)
    box, ok = wait_for(lambda: find_box(program), "the box of a division by zero")
    check(box.name == "Quantora", "the box is captioned %r" % box.name)
    buttons = [c for c in program.form][1:]
    wait_for(lambda: all(pyatspi.STATE_SENSITIVE not in states(b) for b in buttons),
             "every button insensitive under the box")
    for b in buttons:
        s = states(b)
        check(pyatspi.STATE_ENABLED not in s, b.name + ": enabled under the box")
    changes = [e for e in events.take("object:state-changed:sensitive") if e[2] == 0]
    check(sorted(e[1] for e in changes) == sorted(b.name for b in buttons),
          "insensitive events for %r" % [e[1] for e in changes])
    shown = text_of(display)
    # The bridge answers an action before running it, always with success: a refusal shows as
    # nothing done, neither under the box nor once it has gone.
    for b in buttons:
        b.queryAction().doAction(0)
    ok.queryAction().doAction(0)
    wait_for(lambda: find_box(program) is None, "the box to go")
    wait_for(lambda: all(pyatspi.STATE_SENSITIVE in states(b) for b in buttons),
             "every button sensitive once the box has gone")
    check(text_of(display) == shown, "the display changed under the box: %r" % text_of(display))
    check(events.take("object:text-changed") == [], "text changed under the box")
    program.child("1").queryAction().doAction(0)
    wait_for(lambda: text_of(display) == "1", "1 after the box (shows %r)" % text_of(display))
    text_of(display)
    got = [(str(e[0]), str(e[4])) for e in events.take("object:text-changed")]
    check(got == [("object:text-changed:delete", shown), ("object:text-changed:insert", "1")],
          "after the box only the 1 is heard: %r" % got)


CASES = {"tree": case_tree, "pointer": case_pointer, "actions": case_actions, "box": case_box}


def main(argv):
    global WINDOW_SCALE
    options = argv[3:]
    if len(argv) < 3 or argv[1] not in CASES or len(options) % 2 or any(
            o not in ("--dpi", "--scale") for o in options[::2]):
        print(__doc__, file=sys.stderr)
        return 2
    settings = dict(zip(options[::2], (int(v) for v in options[1::2])))
    dpi = settings.get("--dpi", 96)
    WINDOW_SCALE = settings.get("--scale", 1)
    if dpi != 96:
        # GTK reads the resolution from the X resources when no settings daemon runs (this
        # display is the test's own: its resources hold nothing else).
        subprocess.run(["xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
                        "RESOURCE_MANAGER", "Xft.dpi:\t%d\n" % dpi], check=True)
    what = "%s at %d dpi, scale %d" % (argv[1], dpi, WINDOW_SCALE)
    events = Events()
    program = None
    try:
        program = Program(argv[2], events)
        CASES[argv[1]](program, dpi)
        print(what + ": passed")
        return 0
    except Failure as failure:
        print("%s: FAILED: %s" % (what, failure), file=sys.stderr)
        return 1
    finally:
        if program is not None:
            program.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
