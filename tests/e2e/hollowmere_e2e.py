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
LAYOUT_NOTICE = (230, 535)  # the notice cell of the status bar: opens the Disclaimer
DISCLAIMER_TITLE = "Disclaimer"

CUTLIST_CLIENT = (645, 565)
CUTLIST_ED_BIN_HIGH = (402, 71)
CUTLIST_BTN_DO_CALCS = (322, 270)
CUTLIST_ME_FRONT = (66, 420)  # inside the Front list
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
Sheet 96 x 48, kerf 1/8, trim 0; parts may turn across the grain except Front
0.5 ?: 1 sheet of 96 x 48, 12% used
Sheet 1, 12% used
Side: 6 @ 5 1/2 x 5 1/2 - A1, A2, A3, A4, A5, A6
Front: 1 @ 2 3/4 x 6 - A7
Front: 1 @ 2 3/4 x 12 1/2 - A8
Front: 1 @ 2 3/4 x 12 - A9
Back: 1 @ 5 1/2 x 5 - A10
Back: 1 @ 5 1/2 x 11 1/2 - A11
Back: 1 @ 5 1/2 x 11 - A12
Base: 1 @ 5 x 5 - A13
Base: 1 @ 5 x 11 1/2 - A14
Base: 1 @ 5 x 11 - A15
Cut 1: Rip 1 strip at 12 1/2
Cuts 2-4: Crosscut 3 pieces off strip 1 at 2 3/4
Cuts 5-9: Crosscut 5 pieces off strip 1 at 5 1/2
Cuts 10-12: Crosscut 3 pieces off strip 1 at 5
Cut 13: Cut 1 piece off strip 1 at 12
Cut 14: Cut 1 piece off strip 1 at 6
Cut 15: Cut 1 piece off strip 1 at 11 1/2
Cut 16: Cut 1 piece off strip 1 at 11
Cuts 17-22: Cut 6 pieces off strip 1 at 5 1/2
Cut 23: Cut 1 piece off strip 1 at 11 1/2
Cut 24: Cut 1 piece off strip 1 at 11
Cut 25: Cut 1 piece off strip 1 at 5 1/2
Cut 26: Cut 1 piece off strip 1 at 5
Offcuts: 96 x 35 3/8, 43 7/8 x 12 1/2

Shopping List
0.5 ?: 1 x 96 x 48
0.5 ?, boards 5 5/8 wide: 1 x 96
Left over: 0.5 ? 96 x 35 3/8, 43 7/8 x 12 1/2; 0.5 ? board ends 34 1/2
Grain: Sides may turn, fronts keep their grain, backs may turn, bases may turn, dividers may turn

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

    def accept_file_dialog(self, dialog, what):
        """Presses Enter in a file or folder dialog until it closes: the first Enter may only
        close the name field's completion list."""
        for _ in range(4):
            self.activate(dialog)
            self.keys("Return")
            try:
                self.wait_gone(dialog, what, timeout=3)
                return
            except Failure:
                continue
        self.wait_gone(dialog, what, timeout=5)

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

    def frame_top(self, wid):
        """The top edge of the window's frame, title bar included, in screen pixels."""
        info = run(["xwininfo", "-id", wid])
        client = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        extents = run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check=False)
        match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", extents)
        return client - (int(match.group(3)) if match else 0)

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

    def __init__(self, exe, home: Path, cwd: Path, log: Path, tmp: Path, extra_env=None):
        env = dict(os.environ)
        env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), QT_QPA_PLATFORM="xcb",
                   TMP=str(tmp))
        env.pop("HOLLOWMERE_UPDATE_URL", None)  # no update source: nothing goes to the network
        for name, value in (extra_env or {}).items():  # None: not set at all
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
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

    def start(self, cwd=None, env=None, **extra_env):
        run_no = len(self.programs) + 1
        merged = dict(env or {})
        merged.update(extra_env)
        program = Program(self.args.program, self.home, cwd or self.work,
                          self.work / f"run{run_no}.log", self.work, merged)
        self.programs.append(program)
        return program

    def window(self, title, client_width, client_height, timeout=60.0, besides=()):
        """Waits for a window and learns its menu bar's height from its client area's height."""
        wid = self.desk.wait_window(title, timeout, besides)
        width, height = self.desk.size(wid)
        expect(width == client_width, f'"{title}" is {width} wide, not {client_width}')
        bar = height - client_height
        expect(15 <= bar <= 40, f'"{title}" is {height} high: no room for a menu bar')
        self.bars[wid] = bar
        return wid

    def main_window(self, besides=()):
        return self.window(MAIN_TITLE, *MAIN_CLIENT, timeout=90, besides=besides)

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

    def bar_shown(self, layout, row):
        """Whether bar `row` is drawn at all: its colour at its start, unlike an empty row."""
        y = LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT * row + 6
        empty_y = LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT * 9 + 6
        start, background = self.desk.pixels(
            layout, [self.at(layout, (LAYOUT_BAR_LEFT + 6, y)),
                     self.at(layout, (LAYOUT_BAR_LEFT + 6, empty_y))])
        return start != background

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
    desk.accept_file_dialog(dialog, "the folder dialog")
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

    # ... the shop report: Export PDF... by its shortcut (a File menu shown a second time is not
    # always marked as a menu for the probe), the proposed name in the data folder taken ...
    report = data / "Garage-wall.pdf"
    desk.activate(cut)
    desk.keys("ctrl+e")
    dialog = desk.wait_window("Export PDF")
    desk.shot("export-dialog")
    desk.accept_file_dialog(dialog, "the save dialog")
    poll("the PDF", report.is_file, timeout=15)
    text = re.sub(r"[ \t]+", " ", run(["pdftotext", "-layout", str(report), "-"]))
    for line in ("Garage-wall", "Bins Required", "6 @ 5 1/2 x 5 1/2", "1 @ 2 3/4 x 12 1/2",
                 "To buy: 1 board, 5 5/8 wide x 96"):
        expect(line in text, f"the exported PDF lacks {line!r}:\n{text}")

    # ... and closing both windows: File -> Exit (below Print..., Export PDF..., Print Labels...
    # and Paper), then the window manager's close.
    desk.menu(cut, "Down", "Down", "Down", "Down", "Down", "Return")
    desk.wait_gone(cut, "the cut-list window")
    s.close_with_window_manager(layout, "the layout window")
    desk.shot("back-in-project-window")
    expect_record(project, {0: [12, 12.5, 6]}, road)
    lists = run([s.args.cutlist, str(project)])
    expect(lists == ROAD_CUT_LISTS, f"hollowmere-cutlist printed:\n{lists}")

    s.close_with_window_manager(main, "the project window")
    app.wait_exit()
    # The export read the paper setting, which is written back empty (the locale's paper) when
    # there is none yet, as every setting is.
    expect_settings(s.home, {"Application": {"Hints": 1}, "Data": {"Path": str(data)},
                             "Report": {"Paper": ""}})
    expect(sorted(p.name for p in data.iterdir()) ==
           ["Garage-wall.dat", "Garage-wall.pdf", "Hollowmere.log"],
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
    desk.menu(main, "Down", "Down", "Down", "Down", "Return")  # File -> Exit, below Default Unit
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
    kept = store.with_name(store.name + ".damaged")
    expect(kept.is_file() and b"garbage" in kept.read_bytes(), "the damaged settings were not kept")
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()

    # A folder where the settings file should be: no write can succeed. Start-up tells so once,
    # the program goes on without a data folder, and it ends normally after telling that the
    # hints were not stored.
    store.unlink()
    store.mkdir()
    (store / "keep").write_text("untouched")
    app = s.start()
    box = desk.wait_box(timeout=90)
    desk.shot("unwritable-settings")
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


def project_folder(s: Scenario, content: bytes, name="wall.dat"):
    """A data folder holding the project `name` with `content`, and settings that point to it."""
    data = s.work / "bins"
    data.mkdir()
    project = data / name
    project.write_bytes(content)
    store = s.home / ".config" / "Quorvale" / "Hollowmere.json"
    store.parent.mkdir(parents=True)
    store.write_text(json.dumps({"Application": {"Hints": 1}, "Data": {"Path": str(data)}}))
    return project


def blank_record():
    """The record of a new project."""
    blank = bytearray(RECORD_SIZE)
    for name, offset, _ in TEXT_FIELDS:
        text = BLANK_TEXTS[name].encode()
        blank[offset] = len(text)
        blank[offset + 1:offset + 1 + len(text)] = text
    return blank


def one_blank_project(s: Scenario, name):
    """A data folder holding one new project, chosen in the settings; returns the project file."""
    return project_folder(s, bytes(blank_record()), name)


def project_replaced_while_open(s: Scenario):
    desk = s.desk
    project = one_blank_project(s, "wall.dat")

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


class SlowSource:
    """An update source on 127.0.0.1, in a thread: the files under `root` by path; the file named
    `slow` dribbles out in pieces over `seconds`, moving all the time."""

    def __init__(self, root: Path, slow: str, seconds: float):
        import http.server
        import threading
        import urllib.parse

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                file = root / urllib.parse.unquote(self.path).lstrip("/")
                if not file.is_file():
                    self.send_error(404)
                    return
                body = file.read_bytes()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                pieces = 24 if file.name == slow else 1
                step = -(-len(body) // pieces)
                try:
                    for i in range(pieces):
                        self.wfile.write(body[i * step:(i + 1) * step])
                        self.wfile.flush()
                        if pieces > 1:
                            time.sleep(seconds / pieces)
                except OSError:
                    pass  # the program gave up or ended

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def closed_port():
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def update_work_folder_log_and_slow_installer(s: Scenario):
    """The update work folder another user got to first is refused and nothing is written through
    its link; with TMP unset the work folder is the user's own cache. Offline, the warning comes
    once, and entries logged before a window was opened and closed are still written at the end.
    An installer that takes longer than 10 s to arrive, but keeps moving, is fetched and started."""
    desk = s.desk
    blank = blank_record()
    project = project_folder(s, bytes(blank))
    data = project.parent
    log = data / "Hollowmere.log"

    marker = s.work / "installer-ran"
    published = s.work / "source" / "Hollowmere" / "refs" / "heads" / "main"
    published.mkdir(parents=True)
    installer = "Setup 4.26#1.sh"  # fetched under its own name
    (published / installer).write_bytes(f'#!/bin/sh\necho "$1" > "{marker}"\n'.encode()
                                        + b"#" * 200000 + b"\n")
    (published / "Hollowmere.txt").write_text(f"4.26.0.0\n{installer}\n")
    source = SlowSource(s.work / "source", installer, 12.0)
    own_cache = {"TMP": None, "XDG_CACHE_HOME": None}
    try:
        # Another user made the work folder first, open to all, with a link to the project in it.
        shared = s.work / "shared"
        planted = shared / "Quorvale" / "Hollowmere"
        planted.mkdir(parents=True)
        os.chmod(shared / "Quorvale", 0o777)
        os.chmod(planted, 0o777)
        (planted / "Hollowmere.txt").symlink_to(project)
        app = s.start(TMP=str(shared), HOLLOWMERE_UPDATE_URL=source.base)
        main = s.main_window()
        warning = desk.wait_window("Possible Bug?")
        desk.shot("work-folder-refused")
        desk.answer_box(warning)
        s.close_with_window_manager(main, "the project window")
        app.wait_exit()
        expect(project.read_bytes() == bytes(blank), "the project was written through the link")
        text = log.read_text()
        expect(text.count("qvl_privs FindUpdate Unable to allocate Temp Folder") == 2,
               f"the log after the refused work folder:\n{text}")

        # Offline: the prompt (closed with Escape), one warning, and the entries of the check made
        # before the layout window was opened are kept when it closes.
        app = s.start(HOLLOWMERE_UPDATE_URL=f"http://127.0.0.1:{closed_port()}/", **own_cache)
        prompt = desk.wait_window("Error Log has unreported errors.")
        desk.shot("unreported-errors")
        desk.answer_box(prompt, "Escape")
        main = s.main_window()
        desk.answer_box(desk.wait_window("Possible Bug?"))
        layout = s.open_layout(main)
        s.close_with_window_manager(layout, "the layout window")
        desk.answer_box(desk.wait_window("Error Log has unreported errors."), "Escape")
        time.sleep(2)
        expect(not desk.titled("Possible Bug?"), "the offline user was warned again")
        s.close_with_window_manager(main, "the project window")
        app.wait_exit()
        text = log.read_text()
        expect(text.count("SimpleGet.URL failure: Unable to Fetch Version Control Info") == 2
               and text.count("Unable to allocate Temp Folder") == 2,
               f"entries were lost:\n{text}")

        # The installer dribbles in over 12 s; the update goes through all the same.
        app = s.start(HOLLOWMERE_UPDATE_URL=source.base, **own_cache)
        desk.answer_box(desk.wait_window("Error Log has unreported errors."), "Escape")
        main = s.main_window()
        time.sleep(3)  # the check's answer
        desk.shot("update-announced")
        desk.click(main, MAIN_CLIENT[0] - 40, s.bars[main] // 2)
        confirm = desk.wait_window("Please confirm...")
        desk.click(confirm, 16 + 65, 225 + 12)  # Update Now
        time.sleep(4)
        desk.shot("downloading")
        app.wait_exit(timeout=90)
        poll("the installer to run", lambda: marker.is_file() and marker.read_text().strip(),
             timeout=15)
        expect(marker.read_text().strip() == "/SILENT", f"the installer got {marker.read_text()}")
        work = s.home / ".cache" / "Quorvale" / "Hollowmere"
        expect((work / installer).is_file(), f"no installer in {work}")
        expect(os.stat(work).st_mode & 0o777 == 0o700, "the work folder is open to others")
    finally:
        source.stop()


UPDATE_CAPTION = "Update available - click to download"
UPDATE_TITLE = "Please confirm..."
ATSPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ATSPI_CLIENT = Path(__file__).resolve().parent / "atspi_client.py"
NAMELESS_ROLES = ("unknown", "invalid", "filler", "")


class AccessibilityBus:
    """A session D-Bus with the accessibility bus on it, as a desktop session has, and a client
    that reads the tree a screen reader reads."""

    def __init__(self):
        expect(shutil.which("dbus-launch") and os.access(ATSPI_BUS_LAUNCHER, os.X_OK),
               "dbus-launch or the AT-SPI bus is missing (scripts/setup installs them)")
        self.python = next((p for p in (sys.executable, "/usr/bin/python3")
                            if subprocess.run([p, "-c", "import gi; gi.require_version("
                                               "'Atspi', '2.0'); from gi.repository import Atspi"],
                                              capture_output=True).returncode == 0), None)
        expect(self.python, "no Python with AT-SPI (scripts/setup installs gir1.2-atspi-2.0)")
        out = run(["dbus-launch", "--sh-syntax"])
        self.address = re.search(r"DBUS_SESSION_BUS_ADDRESS='([^']+)'", out).group(1)
        self.daemon = int(re.search(r"DBUS_SESSION_BUS_PID=(\d+)", out).group(1))
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        # Programs find the accessibility bus only when it is already there.
        self.launcher = subprocess.Popen([ATSPI_BUS_LAUNCHER, "--launch-immediately"],
                                         env=self.env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, start_new_session=True)
        time.sleep(1)

    def program_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def tree(self, program):
        out = run([self.python, str(ATSPI_CLIENT), "tree", str(program.proc.pid)], timeout=60)
        return [json.loads(line) for line in out.splitlines()]

    def press(self, program, name):
        """Starts the press; Qt answers it only when a window it opens has closed."""
        return subprocess.Popen([self.python, str(ATSPI_CLIENT), "press", str(program.proc.pid),
                                 name], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def node(self, program, what, test, timeout=30.0):
        seen = []

        def probe():
            seen[:] = self.tree(program)
            return next((n for n in seen if test(n)), None)
        try:
            return poll(what, probe, timeout)
        except Failure as e:
            names = [(n["role"], n["name"]) for n in seen if n["showing"]]
            raise Failure(f"{e}; the tree shows {names}")

    def stop(self):
        if self.launcher.poll() is None:
            os.killpg(self.launcher.pid, signal.SIGTERM)
            self.launcher.wait()
        try:
            os.kill(self.daemon, signal.SIGTERM)
        except ProcessLookupError:
            pass


def expect_all_named(nodes, window):
    """Every control of the window that takes the focus has a name and a role."""
    mine = [n for n in nodes if n["window"] == window and n["focusable"] and n["showing"]]
    expect(mine, f'no focusable control in "{window}"')
    nameless = [f"{n['role']} at {n['path']}" for n in mine
                if not n["name"].strip() or n["role"] in NAMELESS_ROLES]
    expect(not nameless, f'"{window}" has controls without a name or role: {nameless}')


def inside(node, rect):
    x, y, w, h = rect
    return (x <= node["x"] and node["x"] + node["w"] <= x + w
            and y <= node["y"] and node["y"] + node["h"] <= y + h)


def screen_reader_and_keyboard(s: Scenario):
    """Through the accessibility tree, as a screen reader reads it: the update caption at the
    right of the project window's menu bar is there, where the window shows it, and pressing it
    asks about the update; every control that takes the focus in the project, layout and cut-list
    windows has a name and a role; and a project is planned, calculated and exported with the
    keyboard alone, each control found by the name the tree gives it."""
    desk = s.desk
    project = one_blank_project(s, "wall.dat")
    published = s.work / "source" / "Hollowmere" / "refs" / "heads" / "main"
    published.mkdir(parents=True)
    (published / "Hollowmere.txt").write_text("4.26.0.0\nSetup.sh\n")
    source = SlowSource(s.work / "source", "", 0.0)
    bus = AccessibilityBus()
    try:
        app = s.start(HOLLOWMERE_UPDATE_URL=source.base, **bus.program_env())
        main = s.main_window()
        caption = bus.node(app, "the update caption in the tree",
                           lambda n: n["name"] == UPDATE_CAPTION and n["showing"])
        desk.shot("update-caption")
        nodes = bus.tree(app)
        bar = next((n for n in nodes if n["role"] == "menu bar" and n["window"] == MAIN_TITLE),
                   None)
        expect(bar and caption["path"][:len(bar["path"])] == bar["path"],
               f"the update caption is not in the menu bar: {caption}")
        expect(caption["role"] in ("menu item", "push button", "menu"),
               f"the update caption is a {caption['role']}")
        help_item = next((n for n in nodes if n["name"] == "Help"
                          and n["path"][:len(bar["path"])] == bar["path"]), None)
        expect(help_item and caption["x"] > help_item["x"] + help_item["w"],
               f"the update caption is not right of Help: {caption}, {help_item}")
        # Where the window is on the screen, so is the caption (a magnifier goes there).
        info = run(["xwininfo", "-id", main])
        left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        width, height = desk.size(main)
        expect(inside(caption, (left, top, width, s.bars[main])),
               f"the caption is reported at {caption}, the menu bar is at "
               f"{(left, top, width, s.bars[main])}")
        expect_all_named(nodes, MAIN_TITLE)

        press = bus.press(app, UPDATE_CAPTION)
        try:
            confirm = desk.wait_window(UPDATE_TITLE)
            desk.shot("update-asked")
            desk.answer_box(confirm, "Escape")
            _, err = press.communicate(timeout=40)
            expect(press.returncode == 0, f"the update caption could not be pressed: {err}")
        finally:
            stop_process(press)
        expect(app.proc.poll() is None, "the program ended after the update was declined")

        # A whole project with the keyboard alone, Tab after Tab, reading each control's name
        # as a screen reader would: a row typed and applied, the lists calculated, the report
        # exported.
        layout = open_with_keyboard(s, bus, app, main, "Open", LAYOUT_TITLE)
        expect_all_named(bus.tree(app), LAYOUT_TITLE)
        tab_to(s, bus, app, layout, LAYOUT_TITLE, "Widths of a row of bins")
        desk.type("12, 12 1/2, 6")
        tab_to(s, bus, app, layout, LAYOUT_TITLE, "Apply to row 1")
        desk.keys("space")
        bus.node(app, "the row's bar to be named by its contents",
                 lambda n: n["name"] == "Row 1: 12, 12 1/2, 6 (30 1/2)" and n["showing"])
        desk.shot("row-applied-by-keyboard")
        cut = open_with_keyboard(s, bus, app, layout, "Click here to view the Cut List",
                                 CUTLIST_TITLE)
        expect_all_named(bus.tree(app), CUTLIST_TITLE)
        tab_to(s, bus, app, cut, CUTLIST_TITLE, "Click here to Display or Refresh")
        desk.keys("Return")
        expect(poll("the indicator", lambda: s.indicator(cut), timeout=15) == GREEN,
               "the indicator is not green after the calculation")
        desk.shot("calculated-by-keyboard")
        report = project.with_suffix(".pdf")
        desk.keys("ctrl+e")
        dialog = desk.wait_window("Export PDF")
        desk.accept_file_dialog(dialog, "the save dialog")
        poll("the PDF", report.is_file, timeout=15)
        text = re.sub(r"[ \t]+", " ", run(["pdftotext", "-layout", str(report), "-"]))
        for line in ("wall", "Bins Required", "1 @ 2 x 12 1/2", "1 @ 1 1/2 x 12 1/2"):
            expect(line in text, f"the exported PDF lacks {line!r}:\n{text}")
        s.close_with_window_manager(cut, "the cut-list window")
        s.close_with_window_manager(layout, "the layout window")
        s.close_with_window_manager(main, "the project window")
        app.wait_exit()
        expect_record(project, {0: [12, 12.5, 6]}, BLANK_TEXTS)
    finally:
        bus.stop()
        source.stop()


def focused(bus, program, window):
    return next((n for n in bus.tree(program) if n["focused"] and n["window"] == window), None)


def tab_to(s, bus, program, wid, window, name_start, tabs=40):
    """Tab through the window, as a screen-reader user does, until the control whose name
    begins with `name_start` has the focus; returns it."""
    s.desk.activate(wid)
    seen = []
    for _ in range(tabs):
        node = focused(bus, program, window)
        if node and node["name"].startswith(name_start):
            return node
        seen.append(node["name"] if node else None)
        s.desk.keys("Tab")
        time.sleep(0.2)
    nodes = [(n["role"], n["name"], n["focusable"], n["focused"]) for n in bus.tree(program)
             if n["window"] == window and n["focusable"]]
    raise Failure(f'Tab never reached "{name_start}" in "{window}"; it went through {seen}; '
                  f"its focusable nodes: {nodes}")


def open_with_keyboard(s, bus, program, wid, button, title):
    """Tabs to a button and presses Return; waits for the window it opens."""
    window = next(name for w, name in s.desk.windows() if w == wid)
    tab_to(s, bus, program, wid, window, button)
    s.desk.keys("Return")
    client = {LAYOUT_TITLE: LAYOUT_CLIENT, CUTLIST_TITLE: CUTLIST_CLIENT}[title]
    return s.window(title, *client)


def installed_user_guide(s: Scenario):
    """An installed copy started from / opens the installed guide from the layout window's
    Help -> User Guide. A stand-in for the system's opener, first on PATH, notes what it gets."""
    desk = s.desk
    one_blank_project(s, "wall.dat")
    fake_bin = s.work / "fake-bin"
    fake_bin.mkdir()
    opened = s.work / "opened"
    opener = fake_bin / "xdg-open"
    opener.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{opened}"\n')
    opener.chmod(0o755)
    guide = Path(s.args.program).resolve().parent.parent / "share" / "hollowmere" / "UserGuide.pdf"
    expect(guide.is_file(), f"no installed guide at {guide}")

    app = s.start(cwd=Path("/"), env={"PATH": f"{fake_bin}:{os.environ.get('PATH', '')}"})
    main = s.main_window()
    layout = s.open_layout(main)
    desk.menu(layout, "Right", "Down", "Return")  # File, then Help: Hints, User Guide
    got = poll("the opener to be called", lambda: opened.is_file() and opened.read_text(),
               timeout=15)
    desk.shot("guide-asked-for")
    expect(got.split() == [guide.as_uri()], f"the opener got {got!r}, not {guide.as_uri()}")
    desk.no_box_for(1.0)  # no "Document not found"
    s.close_with_window_manager(layout, "the layout window")
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()


def unused_bytes(content):
    """The bytes no field uses: the room after each text and the last two."""
    out = bytearray()
    for _, offset, room in TEXT_FIELDS:
        out += content[offset + 1 + content[offset]:offset + 1 + room]
    return bytes(out + content[518:520])


def work_is_kept(s: Scenario):
    desk = s.desk
    # Another program left bytes of its own where this one keeps none.
    original = blank_record()
    for _, offset, room in TEXT_FIELDS:
        for at in range(offset + 1 + original[offset], offset + 1 + room):
            original[at] = 0x41 + at % 26
    original[518:520] = b"\xa5\x5a"
    original = bytes(original)
    project = project_folder(s, original)

    app = s.start()
    main = s.main_window()
    # The project window at the top edge: the taller layout window opens with its title bar on
    # the screen all the same.
    run(["xdotool", "windowmove", main, "100", "0"])
    poll("the project window at the top", lambda: desk.frame_top(main) == 0, timeout=10)
    # Opened and closed without a change: the very same bytes.
    layout = s.open_layout(main)
    desk.shot("opened")
    expect(desk.frame_top(layout) >= 0, f"the layout window's frame starts at "
           f"y = {desk.frame_top(layout)}, above the screen")
    s.close_with_window_manager(layout, "the layout window")
    expect(project.read_bytes() == original, "opening and closing changed the project file")

    # Rows applied and not yet saved survive a look at the Disclaimer.
    layout = s.open_layout(main)
    for row, values in ((0, "12, 6"), (1, "8")):
        desk.click(layout, *s.at(layout, LAYOUT_ED_VALUES))
        desk.keys("ctrl+a")
        desk.type(values)
        desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + LAYOUT_ROW_HEIGHT * row + 17)))
    poll("bar 0 to be drawn", lambda: s.bar_drawn(layout, 0, LONGEST_BAR), timeout=10)
    desk.click(layout, *s.at(layout, LAYOUT_NOTICE))
    disclaimer = desk.wait_window(DISCLAIMER_TITLE)
    desk.shot("disclaimer")
    s.close_with_window_manager(disclaimer, "the Disclaimer")
    time.sleep(0.5)
    expect(s.bar_drawn(layout, 0, LONGEST_BAR) and s.bar_shown(layout, 1),
           "the applied rows were lost after the Disclaimer")
    desk.shot("rows-kept")

    # A value that is not a number leaves row 0 as it was.
    desk.click(layout, *s.at(layout, LAYOUT_ED_VALUES))
    desk.keys("ctrl+a")
    desk.type("5, abc")
    desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + 17)))
    error = desk.wait_box()
    desk.shot("not-a-number")
    desk.answer_box(error)  # OK: go on
    expect(s.bar_drawn(layout, 0, LONGEST_BAR) and s.bar_shown(layout, 1),
           "the rows changed after a value that is not a number")
    s.close_with_window_manager(layout, "the layout window")
    expect_record(project, {0: [12, 6], 1: [8]}, BLANK_TEXTS)
    expect(unused_bytes(project.read_bytes()) == unused_bytes(original),
           "the bytes the program does not use changed")

    # A click into a result list and a key press change no entry.
    layout = s.open_layout(main)
    desk.click(layout, *s.at(layout, LAYOUT_BTN_CUT_LIST))
    cut = s.window(CUTLIST_TITLE, *CUTLIST_CLIENT)
    desk.click(cut, *s.at(cut, CUTLIST_BTN_DO_CALCS))
    poll("the indicator to turn green", lambda: s.indicator(cut) == GREEN, timeout=15)
    desk.click(cut, *s.at(cut, CUTLIST_ME_FRONT))
    desk.type("9")
    desk.keys("Tab")
    desk.click(cut, *s.at(cut, CUTLIST_BTN_DO_CALCS))
    desk.no_box_for(1.0)
    desk.shot("key-after-result-click")
    # File -> Exit, below Print..., Export PDF..., Print Labels... and Paper.
    desk.menu(cut, "Down", "Down", "Down", "Down", "Down", "Return")
    desk.wait_gone(cut, "the cut-list window")
    s.close_with_window_manager(layout, "the layout window")
    expect_record(project, {0: [12, 6], 1: [8]}, BLANK_TEXTS)
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()


def two_copies_one_project(s: Scenario):
    desk = s.desk
    project = project_folder(s, bytes(blank_record()))
    lock = project.parent / ".wall.dat.lock"

    first = s.start()
    main1 = s.main_window()
    layout = s.open_layout(main1)
    expect(lock.is_file(), "no lock beside the open project")

    # A second copy cannot open the project while the first has it open.
    second = s.start()
    main2 = s.main_window(besides=(main1,))
    desk.click(main2, *s.at(main2, MAIN_BTN_OPEN))
    box = desk.wait_box()
    desk.shot("open-elsewhere")
    desk.answer_box(box)
    time.sleep(0.5)
    expect(len(desk.titled(LAYOUT_TITLE)) == 1, "the second copy opened the project too")
    s.close_with_window_manager(main2, "the second project window")
    second.wait_exit()

    # The first copy crashes with the project open: its lock is taken over by the next copy.
    first.stop()
    desk.wait_gone(layout, "the crashed copy's layout window")
    expect(lock.is_file(), "the crashed copy's lock is gone already")
    third = s.start()
    main3 = s.main_window()
    layout = s.open_layout(main3)
    desk.shot("taken-over")
    s.close_with_window_manager(layout, "the layout window")
    expect(not lock.exists(), "the lock stays after the layout window closed")
    s.close_with_window_manager(main3, "the project window")
    third.wait_exit()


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


METRIC_BLANK_TEXTS = {"COM_BINMAT": "?", "COM_BINTHK": "12", "COM_BINHIGH": "100",
                      "COM_BINDEEP": "150", "COM_DIVMAT": "", "COM_DIVTHK": "", "COM_BATMAT": "?",
                      "COM_BATTHK": "12"}


def millimetre_project(s: Scenario):
    """A metric woodworker's road: the default unit set to millimetres, a project created in it,
    a row typed in millimetres, the bin sizes and materials, the lists, the PDF read back."""
    desk = s.desk
    data = s.work / "bins"
    data.mkdir()
    project = data / "Workshop.dat"
    store = s.home / ".config" / "Quorvale" / "Hollowmere.json"
    store.parent.mkdir(parents=True)
    store.write_text(json.dumps({"Application": {"Hints": 1, "Unit": "mm"},
                                 "Data": {"Path": str(data)}}))

    app = s.start()
    main = s.main_window()
    desk.answer_box(desk.wait_box())  # the folder holds no project yet
    desk.click(main, *s.at(main, MAIN_ED_NEW_PROJ))
    desk.type("Workshop")
    desk.shot("metric-name-typed")
    desk.click(main, *s.at(main, MAIN_BTN_NEW_PROJECT))
    desk.answer_box(desk.wait_box())
    expect_record(project, {}, METRIC_BLANK_TEXTS)
    expect(project.read_bytes()[518:] == b"mm", "the new project is not marked as millimetres")

    layout = s.open_layout(main)
    desk.click(layout, *s.at(layout, LAYOUT_ED_VALUES))
    desk.type("300, 250.5")
    desk.click(layout, *s.at(layout, (18, LAYOUT_ROW_TOP + 17)))
    poll("bar 0 to be drawn", lambda: s.bar_drawn(layout, 0, LONGEST_BAR), timeout=10)
    desk.shot("metric-row-applied")

    # The bins: 150 high, 200 deep, 12 mm birch ply (the thickness a new project has).
    desk.click(layout, *s.at(layout, LAYOUT_BTN_CUT_LIST))
    cut = s.window(CUTLIST_TITLE, *CUTLIST_CLIENT)
    desk.click(cut, *s.at(cut, CUTLIST_ED_BIN_HIGH))
    desk.keys("ctrl+a")
    desk.type("150")
    desk.keys("Tab", "ctrl+a")
    desk.type("200")
    desk.keys("Tab", "ctrl+a")
    desk.type("Birch ply")
    desk.keys("Tab")
    desk.click(cut, *s.at(cut, CUTLIST_BTN_DO_CALCS))
    texts = dict(METRIC_BLANK_TEXTS, COM_BINHIGH="150", COM_BINDEEP="200", COM_BINMAT="Birch ply")

    def stored():
        try:
            expect_record(project, {0: [300, 250.5]}, texts)
            return True
        except Failure:
            return False
    poll("the calculation to store the record", stored, timeout=15)
    expect(poll("the indicator", lambda: s.indicator(cut), timeout=10) == GREEN,
           "the indicator is not green after the calculation")
    desk.shot("metric-lists-calculated")

    report = data / "Workshop.pdf"
    desk.activate(cut)
    desk.keys("ctrl+e")
    dialog = desk.wait_window("Export PDF")
    desk.accept_file_dialog(dialog, "the save dialog")
    poll("the PDF", report.is_file, timeout=15)
    text = re.sub(r"[ \t]+", " ", run(["pdftotext", "-layout", str(report), "-"]))
    # Worked out by hand: sides H x (D - T), fronts H/2 x W, backs H x (W - 2T), bases
    # (D - 2T) x (W - 2T).
    for line in ("Workshop", "Bins Required", "4 @ 150 x 188", "1 @ 75 x 300", "1 @ 75 x 250.5",
                 "1 @ 150 x 276", "1 @ 150 x 226.5", "1 @ 176 x 276", "1 @ 176 x 226.5"):
        expect(line in text, f"the exported PDF lacks {line!r}:\n{text}")
    # No size in inches: no fraction in a line of parts, no board 96 long.
    for part in (line for line in text.splitlines() if " @ " in line):
        expect("/" not in part and " x 96" not in part,
               f"the exported PDF of a millimetre project shows inches: {part!r}")

    desk.menu(cut, "Down", "Down", "Down", "Down", "Down", "Return")  # File -> Exit
    desk.wait_gone(cut, "the cut-list window")
    s.close_with_window_manager(layout, "the layout window")
    expect_record(project, {0: [300, 250.5]}, texts)
    expect(project.read_bytes()[518:] == b"mm", "the project lost its millimetre mark")
    s.close_with_window_manager(main, "the project window")
    app.wait_exit()


SCENARIOS = {f.__name__: f for f in (first_run_and_typical_road, damaged_settings,
                                     project_replaced_while_open,
                                     update_work_folder_log_and_slow_installer,
                                     installed_user_guide, work_is_kept, two_copies_one_project,
                                     screen_reader_and_keyboard, millimetre_project)}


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
