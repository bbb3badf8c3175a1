#!/usr/bin/env python3
"""End-to-end runs of the real Hollowmere executable on the X display this process runs on.

Each scenario starts the program with HOME and XDG_CONFIG_HOME in a fresh temporary folder and
drives it with real input events (xdotool, through the X test extension) at the pixel positions
of its controls, the way a user would: clicks, typing, Enter in the boxes, the window manager's
close shortcut. What the program leaves behind is checked byte by byte: the project file, the
settings file, and the cutting lists that hollowmere-cutlist prints from the same file.

Every step takes a screenshot. A passing scenario deletes them (unless HOLLOWMERE_E2E_KEEP_SHOTS
is set); a failing one keeps them in the screenshot folder and prints their paths, with the
program's own output.

Usage: hollowmere_e2e.py SCENARIO --program EXE --cutlist EXE --shots DIR [--started FILE]
"""

import argparse
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MAIN_TITLE = "Hollowmere - Project Identification"
LAYOUT_TITLE = "Hollowmere - Part 1: Plan up to 10 rows of bins..."
CUTLIST_TITLE = "Hollowmere - Part 2: Detailed Specifications and CutList"
BOX_TITLE = "Hollowmere"          # message boxes and the error box carry the application title
FOLDER_DIALOG_TITLE = "Find Directory"  # Qt's own folder dialog

# Client areas (below the menu bar) and control centres, in pixels of each window.
MAIN_CLIENT = (500, 255)
MAIN_ED_NEW_PROJ = (200, 197)
MAIN_BTN_NEW_PROJECT = (440, 197)
MAIN_BTN_OPEN = (200, 137)
MAIN_PANEL_SAMPLE = (5, 5)  # a spot that only the panel in front covers
SILVER = (192, 192, 192)    # the colour of the "Please Provide Data Folder Location" panel

LAYOUT_CLIENT = (460, 547)  # the design height; no narrower than 460
LAYOUT_ED_VALUES = (223, 91)
LAYOUT_BAR_LEFT = 28        # each bar starts where its 20-pixel ">" button ends
LAYOUT_ROW_TOP = 103
LAYOUT_ROW_HEIGHT = 35
LAYOUT_BTN_CUT_LIST = (223, 476)
LONGEST_BAR = 420           # the longest row spans MaxBar (440) with its button

CUTLIST_CLIENT = (645, 565)
CUTLIST_ED_BIN_HIGH = (402, 71)
CUTLIST_BTN_DO_CALCS = (322, 270)
CUTLIST_WARN_SAMPLES = ((1, 265), (643, 265))  # the indicator shows on both sides of the button
RED = (255, 0, 0)
GREEN = (0, 255, 0)

MENU_FILE = (20, 10)        # "File" in the menu bar, in window pixels
MENU_BAR_BACKGROUND = (300, 3)  # the menu bar right of its items

RECORD_SIZE = 520
TEXT_FIELDS = [  # name, offset, room
    ("COM_BINMAT", 400, 20), ("COM_BINTHK", 421, 10), ("COM_BINHIGH", 432, 10),
    ("COM_BINDEEP", 443, 10), ("COM_DIVMAT", 454, 20), ("COM_DIVTHK", 475, 10),
    ("COM_BATMAT", 486, 20), ("COM_BATTHK", 507, 10)]
BLANK_TEXTS = {"COM_BINMAT": "?", "COM_BINTHK": "0.5", "COM_BINHIGH": "4", "COM_BINDEEP": "6",
               "COM_DIVMAT": "", "COM_DIVTHK": "", "COM_BATMAT": "?", "COM_BATTHK": "0.5"}

# Rows 12, 12 1/2, 6 with the height changed to 5 1/2; the rest is the new project's record.
# Worked out by hand from the rules of each list. The titles of the bin parts end in a blank.
ROAD_CUT_LISTS = """Bins Required
1\t6
1\t12 1/2
1\t12

Sides: 
0.5 ?
6 @ 5 1/2 x 5 1/2

Front: 
0.5 ?
1 @ 2 3/4 x 6
1 @ 2 3/4 x 12 1/2
1 @ 2 3/4 x 12

Back: 
0.5 ?
1 @ 5 1/2 x 5
1 @ 5 1/2 x 11 1/2
1 @ 5 1/2 x 11

Base: 
0.5 ?
1 @ 5 x 5
1 @ 5 x 11 1/2
1 @ 5 x 11

Dividers:
N/A

Batten Stock:
0.5 ?
1 @ 5 5/8 x 96

Batten (Wall):
0.5 ?
1 @ 4 1/2 x 30 1/2

Batten (Bin):
0.5 ?
1 @ 1 1/2 x 6
1 @ 1 1/2 x 12 1/2
1 @ 1 1/2 x 12

Sheets
0.5 ?: 1 sheet of 96 x 48
Sheet 1
Side: 6 @ 5 1/2 x 5 1/2
Front: 1 @ 2 3/4 x 6
Front: 1 @ 2 3/4 x 12 1/2
Front: 1 @ 2 3/4 x 12
Back: 1 @ 5 1/2 x 5
Back: 1 @ 5 1/2 x 11 1/2
Back: 1 @ 5 1/2 x 11
Base: 1 @ 5 x 5
Base: 1 @ 5 x 11 1/2
Base: 1 @ 5 x 11

"""


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def run(args, timeout=20, check=True):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def poll(what, probe, timeout=30.0, interval=0.2):
    """Calls probe() until it returns something other than None or False; fails after timeout."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except (Failure, subprocess.SubprocessError) as e:
            last = None
            reason = str(e)
        else:
            reason = None
        if last not in (None, False):
            return last
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}"
                          + (f" ({reason})" if reason else ""))
        time.sleep(interval)


class Desktop:
    """The X display: windows by title, real pointer and key events, pixels and screenshots."""

    def __init__(self, shots: Path):
        self.shots = shots
        self.taken = []

    # Windows --------------------------------------------------------------------------------

    def windows(self):
        """(id, title) of every mapped window that has a title."""
        ids = run(["xdotool", "search", "--onlyvisible", "--name", ".*"], check=False).split()
        found = []
        for wid in ids:
            name = run(["xdotool", "getwindowname", wid], check=False).rstrip("\n")
            if name:
                found.append((wid, name))
        return found

    def kind(self, wid):
        out = run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"], check=False)
        match = re.search(r"_NET_WM_WINDOW_TYPE_(\w+)", out)
        return match.group(1) if match else "NORMAL"

    def titled(self, title, kinds=("NORMAL", "DIALOG")):
        # Menus and tool tips carry the application's title too; only real windows count.
        return [wid for wid, name in self.windows() if name == title and self.kind(wid) in kinds]

    def wait_window(self, title, timeout=60.0, besides=()):
        def probe():
            ids = [w for w in self.titled(title) if w not in besides]
            return ids[0] if ids else None
        return poll(f'the window "{title}"', probe, timeout)

    def wait_gone(self, wid, what, timeout=30.0):
        poll(f"{what} to close", lambda: wid not in [w for w, _ in self.windows()], timeout)

    def wait_box(self, besides=(), timeout=30.0):
        """A message box of the program (its title is the application title)."""
        return self.wait_window(BOX_TITLE, timeout, besides)

    def no_box_for(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            expect(not self.titled(BOX_TITLE), "a message box appeared")
            time.sleep(0.25)

    def size(self, wid):
        out = run(["xdotool", "getwindowgeometry", wid])
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        expect(match, f"no geometry for window {wid}: {out}")
        return int(match.group(1)), int(match.group(2))

    def activate(self, wid):
        def probe():
            run(["xdotool", "windowactivate", wid], timeout=5, check=False)
            active = run(["xdotool", "getactivewindow"], timeout=5, check=False).strip()
            return active == wid
        poll(f"window {wid} to become active", probe, timeout=15, interval=0.3)

    # Input ----------------------------------------------------------------------------------

    def click(self, wid, x, y):
        """A left click at window pixels (x, y); the pointer then rests off every window, so that
        no tool tip can cover the next target."""
        self.activate(wid)
        run(["xdotool", "mousemove", "--window", wid, "--sync", str(x), str(y)])
        run(["xdotool", "click", "1"])
        run(["xdotool", "mousemove", "--sync", "0", "0"])

    def keys(self, *names):
        run(["xdotool", "key", "--delay", "60", *names])

    def type(self, text):
        run(["xdotool", "type", "--delay", "60", text], timeout=60)

    def answer_box(self, box, key="Return"):
        self.activate(box)
        self.keys(key)
        self.wait_gone(box, "the message box")

    def menu(self, wid, *keys):
        """Opens "File" in the window's menu bar and walks it with the keyboard, once the menu is
        on the screen (the keys must reach it, not the window)."""
        self.click(wid, *MENU_FILE)
        poll("the File menu", lambda: any(self.kind(w).endswith("MENU")
                                          for w, _ in self.windows()), timeout=10)
        self.keys(*keys)

    # Pixels and screenshots -----------------------------------------------------------------

    def shot(self, name, wid="root"):
        self.shots.mkdir(parents=True, exist_ok=True)
        path = self.shots / f"{len(self.taken):02d}-{name}.png"
        run(["import", "-window", wid, str(path)], timeout=30)
        self.taken.append(path)
        return path

    def pixels(self, wid, points):
        """The colours of window pixels, from one capture of the window."""
        with tempfile.TemporaryDirectory() as tmp:
            capture = Path(tmp) / "window.png"
            run(["import", "-window", wid, str(capture)], timeout=30)
            colours = []
            for x, y in points:
                out = run(["convert", str(capture), "-crop", f"1x1+{x}+{y}", "-depth", "8",
                           "txt:-"])
                match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
                expect(match, f"no colour at {x},{y}: {out}")
                colours.append(tuple(int(v) for v in match.groups()))
            return colours


class Program:
    """One run of Hollowmere with its own home folder."""

    def __init__(self, exe, home: Path, cwd: Path, log: Path, tmp: Path):
        env = dict(os.environ)
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), QT_QPA_PLATFORM="xcb",
                   TMP=str(tmp))
        env.pop("HOLLOWMERE_UPDATE_URL", None)  # no update source: nothing goes to the network
        self.log = log
        self.out = open(log, "ab")
        self.proc = subprocess.Popen([str(exe)], env=env, cwd=cwd, stdout=self.out,
                                     stderr=subprocess.STDOUT)

    def wait_exit(self, timeout=60.0):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        self.out.close()
        text = self.log.read_text(errors="replace")
        expect("Sanitizer" not in text and "runtime error:" not in text,
               f"the sanitizers reported a fault:\n{text}")
        expect(code == 0, f"the program ended with status {code}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        if not self.out.closed:
            self.out.close()


# Files ----------------------------------------------------------------------------------------

def record(path: Path):
    data = path.read_bytes()
    expect(len(data) == RECORD_SIZE, f"{path} holds {len(data)} bytes, not {RECORD_SIZE}")
    widths = struct.unpack("<100f", data[:400])  # [row][column] at 40 x row + 4 x column
    texts = {}
    for name, offset, room in TEXT_FIELDS:
        length = data[offset]
        expect(length <= room, f"{name}: length byte {length} is above its room {room}")
        texts[name] = data[offset + 1:offset + 1 + length].decode()
    return widths, texts


def expect_record(path, rows, texts):
    widths, stored = record(path)
    want = [0.0] * 100
    for r, values in rows.items():
        want[10 * r:10 * r + len(values)] = values
    expect(list(widths) == want, f"{path.name}: widths {widths} instead of {want}")
    expect(stored == texts, f"{path.name}: texts {stored} instead of {texts}")


def settings(home: Path):
    path = home / ".config" / "Quorvale" / "Hollowmere.json"
    try:
        return json.loads(path.read_text())
    except (OSError, ValueError):
        return None


def expect_settings(home: Path, want):
    # The activation that writes them may still be on its way.
    try:
        poll("the settings", lambda: settings(home) == want, timeout=10)
    except Failure:
        raise Failure(f"settings {settings(home)} instead of {want}")


# Scenarios ------------------------------------------------------------------------------------

class Scenario:
    def __init__(self, args, work: Path):
        self.args = args
        self.work = work
        self.home = work / "home"
        self.home.mkdir()
        self.desk = Desktop(Path(args.shots) / args.scenario)
        self.programs = []
        self.bars = {}

    def start(self):
        run_no = len(self.programs) + 1
        program = Program(self.args.program, self.home, self.work, self.work / f"run{run_no}.log",
                          self.work)
        self.programs.append(program)
        return program

    def window(self, title, client_width, client_height, timeout=60.0):
        """Waits for a window and learns its menu bar's height from its client area's height."""
        wid = self.desk.wait_window(title, timeout)
        width, height = self.desk.size(wid)
        expect(width == client_width, f'"{title}" is {width} wide, not {client_width}')
        bar = height - client_height
        expect(15 <= bar <= 40, f'"{title}" is {height} high: no room for a menu bar')
        self.bars[wid] = bar
        return wid

    def main_window(self):
        return self.window(MAIN_TITLE, *MAIN_CLIENT, timeout=90)

    def at(self, wid, point):
        """Window pixels of a point of the window's client area (below the menu bar)."""
        return point[0], point[1] + self.bars[wid]

    def front_panel(self, main):
        """Which panel of the project window is in front, once the window has been drawn: the
        silver folder prompt, or the project list on the window's own background (the colour of
        the menu bar beside its items)."""
        def probe():
            sample, background = self.desk.pixels(
                main, [self.at(main, MAIN_PANEL_SAMPLE), MENU_BAR_BACKGROUND])
            if sample == SILVER:
                return "folder prompt"
            return "project list" if sample == background else None
        return poll("the project window to be drawn", probe, timeout=15)

    def bar_drawn(self, layout, row, length):
        """Whether bar `row` is drawn `length` pixels long: its colour near both ends, the
        window's background just after it (as on an empty row)."""
        y = LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT * row + 6
        empty_y = LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT * 9 + 6
        points = [(LAYOUT_BAR_LEFT + 6, y), (LAYOUT_BAR_LEFT + length - 6, y),
                  (LAYOUT_BAR_LEFT + length + 4, y), (LAYOUT_BAR_LEFT + 6, empty_y)]
        start, end, after, background = self.desk.pixels(
            layout, [self.at(layout, p) for p in points])
        return start == end and start != background and after == background

    def indicator(self, cut):
        colours = self.desk.pixels(cut, [self.at(cut, p) for p in CUTLIST_WARN_SAMPLES])
        return colours[0] if len(set(colours)) == 1 else None

    def open_layout(self, main):
        self.desk.click(main, *self.at(main, MAIN_BTN_OPEN))
        return self.window(LAYOUT_TITLE, *LAYOUT_CLIENT)

    def close_with_window_manager(self, wid, what):
        self.desk.activate(wid)
        self.desk.keys("alt+F4")
        self.desk.wait_gone(wid, what)

    def cleanup(self):
        for p in self.programs:
            p.stop()

    def logs(self):
        return "\n".join(f"--- {p.log.name} ---\n{p.log.read_text(errors='replace')}"
                         for p in self.programs if p.log.exists())


def first_run_and_typical_road(s: Scenario):
    desk = s.desk
    data = s.work / "bins"
    data.mkdir()
    project = data / "Garage-wall.dat"

    # First run: no settings yet.
    app = s.start()
    main = s.main_window()
    desk.shot("first-run")
    expect_settings(s.home, {"Application": {"Hints": 1}, "Data": {"Path": ""}})
    expect(s.front_panel(main) == "folder prompt", "no folder prompt on the first run")

    # File -> Data Folder Location, the path typed into the dialog's own field.
    desk.menu(main, "Down", "Return")
    dialog = desk.wait_window(FOLDER_DIALOG_TITLE)
    desk.shot("folder-dialog")
    desk.activate(dialog)
    desk.keys("ctrl+a")
    desk.type(str(data))
    time.sleep(0.5)
    # The first Enter may only close the field's completion list; Enter again chooses.
    for _ in range(4):
        desk.activate(dialog)
        desk.keys("Return")
        try:
            desk.wait_gone(dialog, "the folder dialog", timeout=3)
            break
        except Failure:
            continue
    desk.wait_gone(dialog, "the folder dialog", timeout=5)
    desk.answer_box(desk.wait_box())  # the folder holds no project yet
    expect_settings(s.home, {"Application": {"Hints": 1}, "Data": {"Path": str(data)}})
    poll("the project list", lambda: s.front_panel(main) == "project list", timeout=10)
    desk.shot("folder-chosen")

    # Create a project: type its name, click Create, Enter on the confirmation.
    desk.click(main, *s.at(main, MAIN_ED_NEW_PROJ))
    desk.type("Garage-wall")
    desk.click(main, *s.at(main, MAIN_BTN_NEW_PROJECT))
    box = desk.wait_box()
    desk.shot("project-created")
    expect(project.is_file(), f"no project file {project}")
    expect_record(project, {}, BLANK_TEXTS)
    desk.answer_box(box)

    # The typical road: row 0 in the layout window ...
    layout = s.open_layout(main)
    desk.click(layout, *s.at(layout, LAYOUT_ED_VALUES))
    desk.type("12, 12 1/2, 6")
    desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + 17)))
    poll("bar 0 to be drawn", lambda: s.bar_drawn(layout, 0, LONGEST_BAR), timeout=10)
    desk.shot("row-applied")
    expect_record(project, {}, BLANK_TEXTS)  # applying a row changes the record in memory only

    # ... the cut-list window, a new height, the calculation ...
    desk.click(layout, *s.at(layout, LAYOUT_BTN_CUT_LIST))
    cut = s.window(CUTLIST_TITLE, *CUTLIST_CLIENT)
    expect(poll("the indicator", lambda: s.indicator(cut), timeout=10) == RED,
           "the indicator is not red in a new cut-list window")
    desk.click(cut, *s.at(cut, CUTLIST_ED_BIN_HIGH))
    desk.keys("ctrl+a")
    desk.type("5.5")
    desk.keys("Tab")  # leaving the field checks and stores it
    desk.click(cut, *s.at(cut, CUTLIST_BTN_DO_CALCS))
    road = dict(BLANK_TEXTS, COM_BINHIGH="5 1/2")

    def stored():
        try:
            expect_record(project, {0: [12, 12.5, 6]}, road)
            return True
        except Failure:
            return False
    poll("the calculation to store the record", stored, timeout=15)
    expect(poll("the indicator", lambda: s.indicator(cut), timeout=10) == GREEN,
           "the indicator is not green after the calculation")
    desk.shot("lists-calculated")

    # ... and closing both windows: File -> Exit, then the window manager's close.
    desk.menu(cut, "Up", "Return")  # Exit is the last item, after Print and Export PDF
    desk.wait_gone(cut, "the cut-list window")
    s.close_with_window_manager(layout, "the layout window")
    desk.shot("back-in-project-window")
    expect_record(project, {0: [12, 12.5, 6]}, road)
    lists = run([s.args.cutlist, str(project)])
    expect(lists == ROAD_CUT_LISTS, f"hollowmere-cutlist printed:\n{lists}")

    s.close_with_window_manager(main, "the project window")
    app.wait_exit()
    expect_settings(s.home, {"Application": {"Hints": 1}, "Data": {"Path": str(data)}})
    expect(sorted(p.name for p in data.iterdir()) == ["Garage-wall.dat", "Hollowmere.log"],
           f"the data folder holds {sorted(p.name for p in data.iterdir())}")
    expect((data / "Hollowmere.log").read_bytes() == b"", "the error log is not empty")

    # Reopening: the folder is remembered, the project listed and selected, its row drawn.
    app = s.start()
    main = s.main_window()
    expect(s.front_panel(main) == "project list", "the stored folder brought no project list")
    layout = s.open_layout(main)
    poll("the stored row", lambda: s.bar_drawn(layout, 0, LONGEST_BAR), timeout=10)
    desk.shot("reopened")
    # Clicking the bar brings its widths back into the field; row 1's ">" copies them there.
    desk.click(layout, *s.at(layout, (LAYOUT_BAR_LEFT + LONGEST_BAR // 2, LAYOUT_ROW_TOP + 17)))
    desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT + 17)))
    poll("bar 1 to be drawn", lambda: s.bar_drawn(layout, 1, LONGEST_BAR), timeout=10)
    desk.shot("row-copied")
    s.close_with_window_manager(layout, "the layout window")
    expect_record(project, {0: [12, 12.5, 6], 1: [12, 12.5, 6]}, road)
    desk.menu(main, "Down", "Down", "Return")  # File -> Exit
    app.wait_exit()


def damaged_settings(s: Scenario):
    desk = s.desk
    store = s.home / ".config" / "Quorvale" / "Hollowmere.json"
    store.parent.mkdir(parents=True)

    # Garbage in the settings file: the program starts as on a first run and mends the file.
    store.write_bytes(b'{"Application": {"Hints": 1}, "Data": \x00\xff garbage')
    app = s.start()
    main = s.main_window()
    desk.no_box_for(2.0)
    desk.shot("garbage-settings")
    expect(s.front_panel(main) == "folder prompt", "no folder prompt after damaged settings")
    expect_settings(s.home, {"Application": {"Hints": 1}, "Data": {"Path": ""}})
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()

    # A folder where the settings file should be: no write can succeed. Start-up tells so once for
    # each setting it could not write back (the hints, then the data folder), the program goes on
    # without a data folder, and it ends normally after telling that the hints were not stored.
    store.unlink()
    store.mkdir()
    (store / "keep").write_text("untouched")
    app = s.start()
    for n in (1, 2):
        box = desk.wait_box(timeout=90)
        desk.shot(f"unwritable-settings-{n}")
        desk.answer_box(box)  # OK: go on
    main = s.main_window()
    desk.no_box_for(1.0)
    expect(s.front_panel(main) == "folder prompt", "no folder prompt without settings")
    desk.activate(main)
    desk.keys("alt+F4")
    box = desk.wait_box()
    desk.shot("unwritable-settings-at-close")
    desk.answer_box(box)
    app.wait_exit()
    expect((store / "keep").read_text() == "untouched", "the folder in the way was changed")


def project_replaced_while_open(s: Scenario):
    desk = s.desk
    data = s.work / "bins"
    data.mkdir()
    project = data / "wall.dat"
    blank = bytearray(RECORD_SIZE)
    for name, offset, _ in TEXT_FIELDS:
        text = BLANK_TEXTS[name].encode()
        blank[offset] = len(text)
        blank[offset + 1:offset + 1 + len(text)] = text
    project.write_bytes(bytes(blank))
    store = s.home / ".config" / "Quorvale" / "Hollowmere.json"
    store.parent.mkdir(parents=True)
    store.write_text(json.dumps({"Application": {"Hints": 1}, "Data": {"Path": str(data)}}))

    app = s.start()
    main = s.main_window()
    layout = s.open_layout(main)
    desk.click(layout, *s.at(layout, LAYOUT_ED_VALUES))
    desk.type("12")
    desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + 17)))
    poll("bar 0 to be drawn", lambda: s.bar_drawn(layout, 0, LONGEST_BAR), timeout=10)

    # Behind the program's back, a folder takes the project file's place.
    project.unlink()
    project.mkdir()
    # Closing tells why the record cannot be written and asks whether to close all the same:
    # No keeps the window and its plan, Yes closes it.
    for answer in ("n", "y"):
        desk.activate(layout)
        desk.keys("alt+F4")
        error = desk.wait_box()
        desk.shot(f"cannot-write-{answer}")
        desk.answer_box(error)  # OK
        question = desk.wait_box(besides=(error,))
        desk.shot(f"close-anyway-{answer}")
        desk.answer_box(question, answer)
        if answer == "n":
            time.sleep(0.5)
            expect(layout in [w for w, _ in desk.windows()], "No closed the layout window")
    desk.wait_gone(layout, "the layout window")
    desk.answer_box(desk.wait_box())  # the folder holds no project any more
    expect(project.is_dir() and not any(project.iterdir()), "the folder in the way was changed")
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()


def stop_process(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def start_window_manager(log):
    """Boxes, activation and Alt+F4 need the window manager; one that does not come up (a
    display still settling on a loaded machine) is started again."""
    for _ in range(3):
        wm = subprocess.Popen(["openbox"], stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and wm.poll() is None:
            if "window id #" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False):
                return wm
            time.sleep(0.2)
        stop_process(wm)
        time.sleep(1)
    raise Failure("the window manager did not start")


SCENARIOS = {f.__name__: f for f in (first_run_and_typical_road, damaged_settings,
                                     project_replaced_while_open)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--cutlist", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--started", help="a file written once the display and its window "
                        "manager are up")
    args = parser.parse_args()

    def started():  # from here on the verdict stands; before, the display may be tried again
        if args.started:
            Path(args.started).write_text("started\n")

    for tool in ("openbox", "xprop", "import", "convert"):
        if not shutil.which(tool):
            started()
            print(f"FAILED: {tool} is missing (scripts/setup installs it)")
            return 1

    shots = Path(args.shots) / args.scenario
    shutil.rmtree(shots, ignore_errors=True)
    began = time.monotonic()
    work = Path(tempfile.mkdtemp(prefix="hollowmere-e2e-"))
    wm_log = open(work / "openbox.log", "wb")
    wm = None
    scenario = Scenario(args, work)
    try:
        wm = start_window_manager(wm_log)
        started()
        SCENARIOS[args.scenario](scenario)
    except (Failure, subprocess.SubprocessError, OSError) as e:
        try:
            scenario.desk.shot("failure")
        except (Failure, subprocess.SubprocessError, OSError):
            pass
        print(f"FAILED: {args.scenario}: {e}")
        print(scenario.logs())
        wm_log.flush()
        print(f"--- openbox (status {wm.poll() if wm else None}) ---\n"
              + (work / "openbox.log").read_text(errors="replace"))
        print("Screenshots of this run:")
        for path in scenario.desk.taken:
            print(f"  {path}")
        return 1
    finally:
        scenario.cleanup()
        if wm:
            stop_process(wm)
        wm_log.close()
        shutil.rmtree(work, ignore_errors=True)
    if not os.environ.get("HOLLOWMERE_E2E_KEEP_SHOTS"):
        shutil.rmtree(shots, ignore_errors=True)
    print(f"passed: {args.scenario} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
