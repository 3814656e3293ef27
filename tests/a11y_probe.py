#!/usr/bin/env python3
"""The window as a screen reader sees it, through the AT-SPI accessibility
bus (pyatspi): run by e2e_accessibility.sh inside a private session bus.

  a11y_probe.py results   fills the fields, presses "calculate", checks the
                          results' names, texts and text-changed events
  a11y_probe.py help      checks the help window's role, title and contents
  a11y_probe.py help-link presses Tab and Down in the help window: a link and
                          then a line reached, each announced

Prints "ok: ..." lines; on a failure "FAIL: ..." and status 1.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORKED_EXAMPLE = {
    "year": "2002", "month": "12", "day": "2",
    "time/hr mn, hours": "21", "time/hr mn, minutes": "30",
    "time zone": "0", "latitude": "51.48", "longitude": "0",
    "ra hr mn sec, hours": "5", "ra hr mn sec, minutes": "55", "ra hr mn sec, seconds": "10",
    "decl deg mn sec, degrees": "7", "decl deg mn sec, minutes": "24", "decl deg mn sec, seconds": "25",
}
RESULTS = {
    "julian day": "2452611.39583333",
    "days since epoch": "4719.89583333349",
    "sidereal time": "2.3289225666494",
    "altitude": "27.7174746074193",
    "azimuth": "115.227924101003",
}
FRAMES = ["date", "time", "zone and position", "equatorial position", "results"]


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def pump(seconds):
    """Runs the event loop for a while, so events reach the listeners."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is not None and app.name == "tavik":
                return app
        time.sleep(0.1)
    fail("no application 'tavik' on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def window_named(app, name):
    for _ in range(100):
        for child in app:
            if child is not None and child.name == name:
                return child
        time.sleep(0.1)
    fail(f"no window named '{name}'")


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def results():
    app = application()
    window = window_named(app, "Kestrane")
    if window.getRole() != pyatspi.ROLE_FRAME:
        fail(f"the main window's role is {window.getRoleName()}, not frame")
    nodes = list(walk(window))

    # Every frame around a group is named by its group.
    frames = sorted(n.name for n in nodes if n.getRoleName() in ("frame", "panel", "grouping", "filler")
                    and n is not window and n.name)
    for name in FRAMES:
        if name not in frames:
            fail(f"no frame named '{name}' (named frames: {frames})")
    unnamed = [n.getRoleName() for n in nodes if n.getRoleName() == "frame" and n is not window and not n.name]
    if unnamed:
        fail(f"{len(unnamed)} unnamed frame(s) in the window")
    print(f"ok: the five frames are named by their groups: {', '.join(FRAMES)}")

    fields = {n.name: n for n in nodes if n.getRoleName() in ("text", "entry")}
    for name, value in WORKED_EXAMPLE.items():
        if name not in fields:
            fail(f"no field named '{name}'")
        fields[name].queryEditableText().setTextContents(value)
    pump(0.3)

    events = []

    def on_text_changed(event):
        events.append((event.type, event.source.name, event.any_data))

    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    pump(0.5)  # the program learns that someone listens

    buttons = [n for n in nodes if n.getRoleName() == "push button" and n.name == "calculate"]
    if not buttons:
        fail("no button 'calculate'")
    action = buttons[0].queryAction()
    names = [action.getName(k) for k in range(action.nActions)]
    if "Press" not in names:
        fail(f"the button has no Press action ({names})")
    action.doAction(names.index("Press"))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        pump(0.2)
        if all(any(e[1] == name and e[0].endswith("insert") and e[2] == value for e in events)
               for name, value in RESULTS.items()):
            break
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")

    for name, value in RESULTS.items():
        node = fields.get(name)
        if node is None:
            fail(f"no result named '{name}' (a read-only text)")
        if not node.getState().contains(pyatspi.STATE_READ_ONLY):
            fail(f"the result '{name}' is not read-only")
        shown = text_of(node)
        if shown != value:
            fail(f"the result '{name}' reads '{shown}', not '{value}'")
        if not any(e[1] == name and e[0].endswith("insert") and e[2] == value for e in events):
            fail(f"no text-changed:insert event with '{value}' from '{name}' (events: {events})")
        print(f"ok: result '{name}' reads '{shown}', announced by a text-changed event")

    # A change of a field empties the results, and says so.
    events.clear()
    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    pump(0.3)
    fields["year"].queryEditableText().setTextContents("2003")
    pump(1.0)
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")
    for name in RESULTS:
        if text_of(fields[name]) != "":
            fail(f"the result '{name}' is not empty after a field changed")
        if not any(e[1] == name and e[0].endswith("delete") for e in events):
            fail(f"no text-changed:delete event from '{name}' when it was emptied")
    print("ok: a changed field empties the five results, each with a text-changed event")


def help_window():
    app = application()
    window = window_named(app, "Kestrane Help")
    if window.getRole() != pyatspi.ROLE_FRAME:
        fail(f"the help window's role is {window.getRoleName()}, not frame (a window)")
    print("ok: the help window is a window (role frame) named 'Kestrane Help'")
    contents = [n for n in walk(window) if n.name == "contents"]
    if not contents:
        fail("the help window has no 'contents'")
    text = contents[0].queryText()
    if "latitude" not in text.getText(0, -1):
        fail("the help contents do not read as text")
    print(f"ok: the help contents read as text ({text.characterCount} characters)")


def help_link():
    """Presses Tab in the help window: the link reached is the contents'
    selection, and the caret's move and the selection's change, which a
    screen reader speaks, were announced."""
    app = application()
    window = window_named(app, "Kestrane Help")
    contents = [n for n in walk(window) if n.name == "contents"][0]
    events = []

    def on_event(event):
        if event.source is not None and event.source.name == "contents":
            events.append(event.type)

    kinds = ["object:text-caret-moved", "object:text-selection-changed"]
    pyatspi.Registry.registerEventListener(on_event, *kinds)
    pump(0.3)
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    for _ in range(30):
        pump(0.1)
        if all(any(str(e).startswith(k) for e in events) for k in kinds):
            break
    pyatspi.Registry.deregisterEventListener(on_event, *kinds)
    text = contents.queryText()
    if text.getNSelections() < 1:
        fail("Tab in the help window selected no link")
    start, end = text.getSelection(0)
    link = text.getText(start, end)
    if not link.strip():
        fail("the link Tab reached has no text")
    if not contents.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the help contents do not have the focus")
    for kind in kinds:
        if not any(str(e).startswith(kind) for e in events):
            fail(f"Tab in the help window sent no {kind} event (seen: {sorted(set(map(str, events)))})")
    print(f"ok: Tab reached the link '{link}' in the focused help contents, with caret and selection events")

    # Down moves the caret a line on, so a screen reader reads the help
    # line by line, not only its links.
    caret = text.caretOffset
    events.clear()
    pyatspi.Registry.registerEventListener(on_event, "object:text-caret-moved")
    pump(0.3)
    subprocess.run(["xdotool", "key", "Down"], check=True)
    for _ in range(30):
        pump(0.1)
        if events:
            break
    pyatspi.Registry.deregisterEventListener(on_event, "object:text-caret-moved")
    if not events or text.caretOffset <= caret:
        fail(f"Down in the help contents did not move the caret on with an event (offset {caret} -> {text.caretOffset})")
    print(f"ok: Down moved the caret a line on ({caret} -> {text.caretOffset}), with a caret event")


if __name__ == "__main__":
    {"results": results, "help": help_window, "help-link": help_link}[sys.argv[1]]()
