#!/usr/bin/python3
"""A seeded random-action soak of the native window by real X input: typed keys, clicks,
pastes of odd clipboards (also from owners that answer late or never), boxes poked and
dismissed, drags, window manager restarts. Every action is mirrored in a key script; the
scripted tool says what the display must read at each checkpoint and where a box comes up.
Each session ends by closing the window with Alt+F4, which must end the program with exit
status 0 within 10 s. The same seed gives the same actions.

Usage: soak.py PROGRAM SCRIPT_TOOL LATE_OWNER FAILURES [--seed N] [--minutes M]
Needs DISPLAY with openbox as the window manager: tools/tests/48-soak.sh."""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Clipboard texts: (what the owner holds, what a paste of it is in a key script).
ODD_CLIPBOARDS = [
    ("40", "40"), ("abc", "abc"), ("", ""), ("12\n34", "12"), ("\r\n7", ""), ("  5", "  5"),
    ("1E4000", "1E4000"), ("-0", "-0"), ("9" * 400, "9" * 400), ("1,5", "1,5"),
    ("1.5", "1.5"), ("\u0661\u0662", "\u0661\u0662"), ("3\t4", "3\t4"), ("1E-4950", "1E-4950"),
    ("\U0001F600", "\U0001F600"), ("0,1", "0,1"),
]

# Typed characters and what they are in a key script ("." is no key of the calculator's).
TYPED = list("0123456789+-*/=,.")
KEYS = [("BackSpace", "{key:8}"), ("Return", "{key:13}"), ("Escape", "{key:27}")]


LONE_SURROGATE = re.compile("[\ud800-\udfff]")


class Failure(Exception):
    pass


def run(*command, check=True, timeout=20):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=timeout, text=True,
                            encoding="utf-8", errors="replace")
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout.strip()


def clipboard_text():
    # Bytes, decoded here: text mode would turn a CR LF of the clipboard's into LF.
    result = subprocess.run(["timeout", "5", "xclip", "-o", "-selection", "clipboard"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, timeout=20, check=False)
    return result.stdout.decode("utf-8", errors="replace")


def xdotool(*args, check=True):
    return run("xdotool", *args, check=check)


def wait(condition, what, seconds=10.0):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out: {what}")
        time.sleep(0.03)


def read_keypad():
    """The keypad's buttons from the shared table: caption -> (left, top, width, height) at
    96 pixels per inch, and caption -> the button's name in key scripts."""
    places, names = {}, {}
    with open(os.path.join(HERE, "..", "e2e", "keypad.tsv"), encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            caption, left, top, width, height, name = line.rstrip("\n").split("\t")[:6]
            if caption:  # the display has none
                places[caption] = (int(left), int(top), int(width), int(height))
                names[caption] = name
    return places, names


class ScriptTool:
    """The scripted tool: a script in, its outcome out (a process each: it reads its input
    whole before it answers)."""

    def __init__(self, path):
        self.path = path

    def outcome(self, script):
        result = subprocess.run([self.path], input=script + "\n", stdout=subprocess.PIPE,
                                text=True, encoding="utf-8", timeout=20, check=False)
        answer = json.loads(result.stdout.splitlines()[0])
        if result.returncode != 0 or "error" in answer:
            raise Failure(f"the scripted tool refused the script: {answer}")
        return answer


class Soak:
    def __init__(self, options):
        self.options = options
        self.random = random.Random(options.seed)
        self.tool = ScriptTool(options.script_tool)
        self.keypad, self.names = read_keypad()
        self.work = tempfile.mkdtemp()
        self.owners = []  # clipboard owners of ours still running
        self.history = []  # the session's actions, for a failure's report
        self.counts = {}
        self.app = None
        self.xid = None

    # --- The program.
    def start(self):
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           LC_ALL="C")
        self.log = open(os.path.join(self.work, "program.log"), "w")
        self.app = subprocess.Popen([self.options.program], env=environment, stdout=self.log,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

        def window():
            if self.app.poll() is not None:
                raise Failure("the program ended before its window came up")
            found = self.windows()
            return found[0] if found else None

        self.xid = wait(window, "the window came up", 20)
        self.activate()
        width = run("xwininfo", "-id", self.xid)
        self.scale = int(width.split("Width:")[1].split()[0]) / 218
        # C: the decimal separator is ".".
        self.script = "{sep:.}"
        self.boxes = 0
        self.history = []
        self.checkpoint()

    def windows(self):
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(self.app.pid),
                        "--name", "^Quantora$", check=False)
        return found.split() if found else []

    def box(self):
        return [w for w in self.windows() if w != self.xid]

    def active(self):
        return xdotool("getactivewindow", check=False)

    def activate(self):
        run("timeout", "10", "xdotool", "windowactivate", "--sync", self.xid, check=False)
        wait(lambda: self.active() == self.xid, "the window became active")

    # --- What the display must read.
    def expect(self, tokens):
        """Mirrors input that was sent, token by token: a token that brings a box up drops
        the tokens after it, as the window drops input while a box is up."""
        for token in tokens:
            self.script += token
            outcome = self.tool.outcome(self.script)
            if len(outcome["boxes"]) > self.boxes:
                # One input can bring up several boxes, each after the one before has gone
                # (a handler's own message, then its failure's).
                for _ in range(len(outcome["boxes"]) - self.boxes):
                    self.handle_box()
                self.boxes = len(outcome["boxes"])
                if self.active() != self.xid:
                    self.activate()
                return

    def handle_box(self):
        box = wait(lambda: (self.box() or [None])[0], "the box that the script shows came up")
        wait(lambda: self.active() == box, "the box became active")
        self.count("box")
        if self.random.random() < 0.5:
            # Input meant for the main window while the box is up: none of it may count. The
            # box off the keypad first: the clicks are then the window's, not the box's.
            xdotool("windowmove", box, "700", "700")
            self.type(self.random.choice(["7", "9+", "1/0"]))
            self.click_button(self.random.choice(list(self.keypad)))
            if self.active() != box:
                raise Failure("a click on the window took the focus from the box")
        how = self.random.choice(["Return", "space"])
        # The window manager names the box active before the X focus is there.
        wait(lambda: xdotool("getwindowfocus", check=False) == box, "the box had the focus")
        xdotool("key", how)
        wait(lambda: box not in self.windows(), f"the box went on {how}")

    def read_display(self):
        marker = f"not copied {self.random.random()}"
        self.own_clipboard(marker, None)
        xdotool("key", "ctrl+c")

        def copied():
            seen = clipboard_text()
            return seen if seen != marker else None

        try:
            return wait(copied, "a copy of the display", 3)
        except Failure:
            return ""  # an empty display copies nothing

    def checkpoint(self):
        # As a copy carries it: the clipboard's UTF-8 has no lone surrogate (a Backspace
        # after a character beyond the BMP leaves one), the program writes U+FFFD there.
        wanted = LONE_SURROGATE.sub("\ufffd", self.tool.outcome(self.script)["display"])
        shown = self.read_display()
        if shown != wanted:
            raise Failure(f"the display reads '{shown[:80]}' ({len(shown)} characters), "
                          f"the script's '{wanted[:80]}' ({len(wanted)} characters)")
        self.count("checkpoint")

    # --- Input.
    def type(self, text):
        xdotool("type", "--delay", "15", "--", text)

    def click_at(self, x, y):
        xdotool("mousemove", "--window", self.xid, str(int(x * self.scale)),
                str(int(y * self.scale)), "click", "1")

    def centre(self, caption):
        left, top, width, height = self.keypad[caption]
        return left + width // 2, top + height // 2

    def click_button(self, caption):
        self.click_at(*self.centre(caption))

    def own_clipboard(self, text, delay):
        """The X clipboard, held by a client of ours: xclip, or one that answers late."""
        self.stop_owners()
        if delay is None:
            path = os.path.join(self.work, "clip")
            with open(path, "w", encoding="utf-8") as clip:
                clip.write(text)
            owner = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard", path],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL)
            self.owners.append(owner)
            wait(lambda: clipboard_text() == text, "xclip held the clipboard")
        else:
            owner = subprocess.Popen([self.options.late_owner, text, delay, "60"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL, text=True)
            self.owners.append(owner)
            if owner.stdout.readline().strip() != "owning":
                raise Failure("the late owner did not take the clipboard")

    def stop_owners(self):
        for owner in self.owners:
            if owner.poll() is None and owner.args[0] == "xclip":
                owner.kill()
            elif owner.poll() is None:
                continue  # a late owner ends by itself once it has answered
            owner.wait()
        self.owners = [o for o in self.owners if o.poll() is None]

    # --- The actions.
    def count(self, name):
        self.counts[name] = self.counts.get(name, 0) + 1

    def act(self):
        r = self.random.random()
        if r < 0.35:
            text = "".join(self.random.choice(TYPED) for _ in range(self.random.randint(1, 4)))
            self.record("type", text)
            self.type(text)
            self.expect(list(text))
        elif r < 0.42:
            key, token = self.random.choice(KEYS)
            self.record("key", key)
            xdotool("key", key)
            self.expect([token])
        elif r < 0.65:
            caption = self.random.choice(list(self.keypad))
            self.record("click", caption)
            self.click_button(caption)
            self.expect(["{click:" + self.names[caption] + "}"])
        elif r < 0.77:
            text, pasted = self.random.choice(ODD_CLIPBOARDS)
            self.record("paste", text[:20])
            self.own_clipboard(text, None)
            xdotool("key", self.random.choice(["ctrl+v", "shift+Insert"]))
            self.expect(["{paste:" + pasted + "}"])
        elif r < 0.84:
            # An owner that answers late (pasted) or never (given up after a second), and
            # keys typed at once, before it answers.
            late = self.random.random() < 0.5
            text, pasted = self.random.choice(ODD_CLIPBOARDS[:12])
            keys = "".join(self.random.choice("0123456789+-*/,") for _ in range(3))
            self.record("late paste" if late else "unanswered paste", text[:20] + " then " + keys)
            self.own_clipboard(text, "150" if late else "never")
            xdotool("key", "ctrl+v")
            self.type(keys)
            self.expect(["{paste:" + (pasted if late else "") + "}"] + list(keys))
            # The next action's own clipboard waits until this paste is over: a key kept
            # behind it reads the clipboard when it runs.
            time.sleep(0.4 if late else 1.3)
        elif r < 0.90:
            self.drag()
        elif r < 0.91:
            self.record("window manager restart", "")
            run("openbox", "--restart")
            time.sleep(0.5)
            wait(lambda: run("xprop", "-id", self.xid, "_NET_FRAME_EXTENTS", check=False)
                 .startswith("_NET_FRAME_EXTENTS(CARDINAL)"), "the window managed again")
            self.activate()
        else:
            self.record("checkpoint", "")
            self.checkpoint()

    def drag(self):
        a, b = self.random.sample(list(self.keypad), 2)
        kind = self.random.choice(["away", "back", "display"])
        self.record("drag " + kind, a + " " + b)
        if kind == "display":
            # Across the display's text, which selects it; End puts the caret back at the end.
            xdotool("mousemove", "--window", self.xid, str(int(20 * self.scale)),
                    str(int(18 * self.scale)), "mousedown", "1")
            xdotool("mousemove", "--window", self.xid, str(int(200 * self.scale)),
                    str(int(18 * self.scale)), "mouseup", "1")
            xdotool("key", "End")
            return
        ax, ay = self.centre(a)
        bx, by = self.centre(b)
        xdotool("mousemove", "--window", self.xid, str(int(ax * self.scale)),
                str(int(ay * self.scale)), "mousedown", "1")
        xdotool("mousemove", "--window", self.xid, str(int(bx * self.scale)),
                str(int(by * self.scale)))
        if kind == "back":
            xdotool("mousemove", "--window", self.xid, str(int(ax * self.scale)),
                    str(int(ay * self.scale)))
        xdotool("mouseup", "1")
        if kind == "back":
            self.expect(["{click:" + self.names[a] + "}"])

    def record(self, name, detail):
        self.count(name)
        self.history.append(f"{name} {detail!r}")

    def close(self):
        """Alt+F4 ends the program with exit status 0."""
        self.record("Alt+F4", "")
        if self.active() != self.xid:
            self.activate()
        xdotool("key", "alt+F4")
        try:
            status = self.app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("Alt+F4 did not end the program within 10 s; windows: "
                          f"{self.windows()}, active: {self.active()}")
        if status != 0:
            raise Failure(f"the program ended with exit status {status}")
        self.log.close()
        with open(os.path.join(self.work, "program.log"), encoding="utf-8") as log:
            said = log.read()
        if said:
            raise Failure(f"the program wrote: {said[:400]}")
        self.app = None
        self.count("session")

    def session(self, deadline):
        self.start()
        for _ in range(self.random.randint(40, 160)):
            if time.monotonic() > deadline:
                break
            self.act()
        self.checkpoint()
        self.close()

    def report_failure(self, failure):
        print(f"soak FAILED (seed {self.options.seed}): {failure}", file=sys.stderr)
        print("last actions:\n  " + "\n  ".join(self.history[-25:]), file=sys.stderr)
        print(f"script: {self.script[-300:]}", file=sys.stderr)
        os.makedirs(self.options.failures, exist_ok=True)
        picture = os.path.join(self.options.failures, "soak.screen.png")
        subprocess.run(f"xwd -silent -root | /usr/bin/convert xwd:- {picture}", shell=True,
                       check=False)
        print(f"screenshot of the screen: {picture}", file=sys.stderr)

    def finish(self):
        if self.app and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        for owner in self.owners:
            if owner.poll() is None:
                owner.kill()
                owner.wait()
        subprocess.run(["xdotool", "keyup", "alt"], check=False)
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("script_tool")
    parser.add_argument("late_owner")
    parser.add_argument("failures")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--minutes", type=float, default=1.0)
    options = parser.parse_args()
    soak = Soak(options)
    began = time.monotonic()
    deadline = began + options.minutes * 60
    try:
        while time.monotonic() < deadline:
            soak.session(deadline)
    except (Failure, subprocess.TimeoutExpired) as failure:
        soak.report_failure(failure)
        soak.finish()
        return 1
    soak.finish()
    counts = ", ".join(f"{name} {n}" for name, n in sorted(soak.counts.items()))
    print(f"soak passed: seed {options.seed}, {time.monotonic() - began:.0f} s; {counts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
