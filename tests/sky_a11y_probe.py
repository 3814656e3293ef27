#!/usr/bin/env python3
"""tavik-sky as a screen reader meets it, through the AT-SPI accessibility
bus (pyatspi): run by e2e_sky.sh inside a private session bus.

  sky_a11y_probe.py berlin keys   types "Berl" into the site field (xdotool),
                                  reads the city offers, takes Berlin with
                                  Return, types Vega, Arcturus, Antares into
                                  "Find object", each with Return
  sky_a11y_probe.py berlin bus    the same through the bus alone (the texts
                                  set, "Add" pressed): for Wayland
  sky_a11y_probe.py kept          after a restart: the site and the objects

Then reads the answers, the hourly table and the names a screen reader
looks for.  Prints "ok: ..." lines; on a failure "FAIL: ..." and status 1.
"""
import re
import subprocess
import sys
import time

import pyatspi

# The bus's event loop, the walk through a window and the failure line are
# the Kestrane probe's.
from a11y_probe import fail, pump, walk

OBJECTS = ["Vega", "Arcturus", "Antares"]
CLOCK = r"\d\d:\d\d"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(150):
        for app in desktop:
            if app is not None and app.name == "tavik-sky":
                return app
        time.sleep(0.1)
    fail("no application 'tavik-sky' on the accessibility bus")


def main_window(app, holding="Tavik Sky"):
    for _ in range(100):
        for child in app:
            if child is not None and holding in (child.name or ""):
                return child
        time.sleep(0.1)
    fail(f"no window whose title holds '{holding}' ({[c.name for c in app if c is not None]})")


def named(window, name, roles):
    for node in walk(window):
        if node.name == name and node.getRoleName() in roles:
            return node
    fail(f"nothing named '{name}' with a role of {roles}")


def wait_for(what, check, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        pump(0.1)
    fail(what)


def keys(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def offers(window, list_name):
    node = named(window, list_name, ("list", "list box"))
    return [c.name for c in node if c is not None]


def set_text(entry, text):
    entry.queryEditableText().setTextContents(text)
    pump(0.3)


def press(button):
    action = button.queryAction()
    names = [action.getName(k) for k in range(action.nActions)]
    action.doAction(names.index("Press"))
    pump(0.3)


def table_rows(table_node):
    table = table_node.queryTable()
    rows = []
    for r in range(table.nRows):
        rows.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
    return table, rows


def pick_berlin(window, mode):
    site = named(window, "Site", ("text", "entry"))
    find = named(window, "Find object", ("text", "entry"))
    if mode == "keys":
        site.queryComponent().grabFocus()
        pump(0.3)
        keys("key", "ctrl+a")
        keys("type", "--delay", "60", "Berl")
    else:
        set_text(site, "Berl")
    shown = wait_for("no city offers while typing 'Berl'", lambda: offers(window, "City offers"))
    if not shown[0].startswith("Berlin (Europe/Berlin)"):
        fail(f"the first city offer for 'Berl' is '{shown[0]}'")
    print(f"ok: typing 'Berl' offers {shown} in a list on the bus")
    if mode == "keys":
        keys("key", "Return")
    else:
        set_text(site, "Berlin")
    wait_for("the title does not name Berlin after taking the offer", lambda: "Berlin" in (window.name or ""))
    print(f"ok: the site is Berlin; the title reads '{window.name}'")

    for name in OBJECTS:
        if mode == "keys":
            find.queryComponent().grabFocus()
            pump(0.2)
            keys("type", "--delay", "60", name[:3])
            wait_for(f"no object offer '{name}' while typing '{name[:3]}'",
                     lambda: name in offers(window, "Object offers"))
            keys("type", "--delay", "40", name[3:])
            keys("key", "Return")
        else:
            set_text(find, name)
            wait_for(f"no object offer '{name}'", lambda: name in offers(window, "Object offers"))
            press(named(window, "Add", ("push button",)))
        print(f"ok: '{name}' offered while typing and added")


def check_answers(window):
    answers = named(window, "Answers", ("table", "tree table"))
    table, rows = wait_for("the answers hold no three objects",
                           lambda: (lambda t: t if len(t[1]) == 3 else None)(table_rows(answers)))
    by_name = {row[0]: row for row in rows}
    for name in OBJECTS:
        if name not in by_name:
            fail(f"no answers row named '{name}' (rows: {[r[0] for r in rows]})")
    header = [table.getColumnDescription(c) or "" for c in range(table.nColumns)]
    for name in OBJECTS:
        row = by_name[name]
        text = " | ".join(row)
        # The name first, then altitude and azimuth with their angles, then
        # rise, transit and set with their times, then tonight.
        order = [row.index(c) for c in row if c]
        if row[0] != name or not row[1].startswith("altitude ") or not row[2].startswith("azimuth "):
            fail(f"the answers of {name} do not read name, altitude, azimuth in order: {text}")
        if not re.search(r"altitude −?\d+\.\d°", row[1]) or not re.search(r"azimuth \d+\.\d° [NESW]+", row[2]):
            fail(f"the altitude or azimuth of {name} has no angle: {text}")
        print(f"ok: {name}: {text}")
    vega, arcturus, antares = (by_name[n] for n in OBJECTS)
    if "always up" not in vega or not any(re.fullmatch(f"transit {CLOCK} at altitude 7\\d\\.\\d°", c) for c in vega):
        fail("Vega does not read 'always up' with its transit near 76° at Berlin")
    if not any(re.fullmatch(f"rises {CLOCK}", c) for c in arcturus) or \
            not any(re.fullmatch(f"sets {CLOCK}", c) for c in arcturus):
        fail("Arcturus does not read when it rises and sets")
    tonight = [c for c in arcturus if c.startswith("observable ") or c == "not observable tonight"]
    if not tonight:
        fail("Arcturus has no observable time for tonight")
    if "not observable tonight" not in antares:
        fail("Antares is not 'not observable tonight' above 30° at Berlin")
    print(f"ok: Vega always up, Arcturus rises and sets ({tonight[0]}), Antares not observable tonight")
    sun = named(window, "Sun", ("text", "entry")).queryText().getText(0, -1)
    if not re.search(f"sets {CLOCK}, rises {CLOCK}; civil dusk {CLOCK}", sun):
        fail(f"the Sun's line gives no set, rise and twilight: {sun}")
    print(f"ok: the Sun's line: {sun}")
    del header, order


def check_hourly(window):
    hourly = named(window, "Hourly altitudes", ("table", "tree table"))
    table, rows = table_rows(hourly)
    columns = [table.getColumnHeader(c).name if table.getColumnHeader(c) else table.getColumnDescription(c)
               for c in range(table.nColumns)]
    if columns != ["Time", "Sun", "Moon"] + OBJECTS:
        fail(f"the hourly table's columns are {columns}")
    hours = [row[0] for row in rows]
    if len(hours) < 23 or hours[0] != "12:00" or not all(re.fullmatch(r"\d\d:00", h) for h in hours):
        fail(f"the hourly table's hours are {hours}")
    if not all(re.fullmatch(r"−?\d+\.\d°", cell) for row in rows for cell in row[1:]):
        fail("an hourly altitude is not an angle")
    midnight = rows[hours.index("00:00")]
    print(f"ok: hourly table, columns {columns}, {len(rows)} hours from {hours[0]}; at 00:00 {midnight}")


def check_names(window):
    named(window, "Now", ("push button",))
    chart = named(window, "Altitude chart", ("unknown", "filler", "panel", "chart", "canvas", "image", "client"))
    menu = [n for n in walk(window) if n.name == "Night mode" and "menu" in n.getRoleName()]
    if not menu:
        fail("no menu item 'Night mode'")
    print(f"ok: 'Now', 'Altitude chart' ({chart.getRoleName()}) and the action 'Night mode' ({menu[0].getRoleName()}) are on the bus")


def berlin(mode):
    window = main_window(application())
    check_names(window)
    pick_berlin(window, mode)
    check_answers(window)
    check_hourly(window)


def kept():
    window = main_window(application(), "Berlin")
    check_answers(window)
    print("ok: after a restart the site and the three objects are kept")


if __name__ == "__main__":
    if sys.argv[1] == "berlin":
        berlin(sys.argv[2])
    else:
        kept()
