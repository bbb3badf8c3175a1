#!/usr/bin/env python3
"""A small assistive-technology client: reads a program's accessibility tree over AT-SPI, the way
a screen reader or a magnifier does, and presses what it is told to.

Runs with a Python that has the GObject bindings of AT-SPI (Debian: gir1.2-atspi-2.0 and
python3-gi), on the session D-Bus of the program.

Usage:
  atspi_client.py tree PID            every node of the program's windows, as JSON lines
  atspi_client.py press PID NAME      does the first action of the first node called NAME

Qt answers an action only once it is done: an action that opens a modal window answers when the
window closes, so the caller starts "press" and does not wait for it.
"""

import json
import sys
import warnings

import gi

warnings.filterwarnings("ignore", category=DeprecationWarning)
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, path, window, out, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        states = node.get_state_set()
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        count = node.get_child_count()
        actions = []
        if "Action" in node.get_interfaces():
            actions = [Atspi.Action.get_action_name(node, i)
                       for i in range(Atspi.Action.get_n_actions(node))]
    except gi.repository.GLib.Error:
        return  # gone while we looked
    if depth == 1:  # the application's children are its windows
        window = name
    out.append({
        "path": path, "window": window, "role": role, "name": name,
        "focusable": states.contains(Atspi.StateType.FOCUSABLE),
        "showing": states.contains(Atspi.StateType.SHOWING),
        "focused": states.contains(Atspi.StateType.FOCUSED),
        "x": extents.x, "y": extents.y, "w": extents.width, "h": extents.height,
        "actions": actions,
    })
    for i in range(min(count, 500)):
        walk(node.get_child_at_index(i), path + [i], window, out, depth + 1)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        print(f"no application with process {pid} on the accessibility bus", file=sys.stderr)
        return 2
    nodes = []
    walk(app, [], "", nodes)
    if command == "tree":
        for n in nodes:
            print(json.dumps(n))
        return 0
    if command == "press":
        wanted = sys.argv[3]
        for n in nodes:
            if n["name"] == wanted and n["actions"]:
                node = app
                for i in n["path"]:
                    node = node.get_child_at_index(i)
                Atspi.Action.do_action(node, 0)
                print(json.dumps(n))
                return 0
        print(f"nothing called {wanted!r} can be pressed", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
