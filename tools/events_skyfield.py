#!/usr/bin/python3
"""tavik-calc --events for the Moon and the planets against skyfield on DE405.

    tools/events_skyfield.py TAVIK-CALC [NIGHTS [LIMIT_S [EPHEMERIS]]]
        (defaults 30, 0.52 and de405; EPHEMERIS erfa: tavik-calc --ephemeris erfa,
        for the figures; LIMIT_S 0: no limit)

Runs tavik-calc --events (DE405, its default) on the Moon and the planets
at ordinary and polar sites, NIGHTS windows from each row's start, and
finds the same events with skyfield (Debian python3-skyfield) on DE405, an
SPK file tests/de405_spk.py writes from Debian's casacore table:
skyfield's own search (searchlib.find_discrete, to 1 ms, as its almanac
does) on the same definitions: the geometric altitude crossing -0.5667
degrees, for the Moon minus its topocentric semidiameter (radius 1,737.4
km); the transit when the apparent hour angle crosses 0 upwards.  The
places are skyfield's apparent ones with the light deflected by the Sun
alone, as ERFA's model has it; UT1 = UTC and no polar motion on both sides
(tavik-calc's default without --eop).  tavik-calc prints whole seconds, so
the limit is 0.5 s plus the rounding of its times.  Prints the largest
difference of each kind of event for each body in seconds at ordinary and
polar sites, and how many of tavik-calc's times are not skyfield's rounded
to the second, and exits 1 when an event is found on one side only or a
difference is over LIMIT_S.
"""
import os
import subprocess
import sys
import tempfile
import warnings
from datetime import datetime

import erfa
import numpy as np
import skyfield.positionlib as positionlib
from skyfield import searchlib
from skyfield.api import load, wgs84
from skyfield.jpllib import SpiceKernel

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import de405_spk  # noqa: E402

warnings.filterwarnings("ignore", category=erfa.ErfaWarning)
_add_deflection = positionlib.add_deflection


def sun_only(position, observer, ephemeris, t, include_earth_deflection, count=3):
    _add_deflection(position, observer, ephemeris, t, np.array((False,)), count=1)


positionlib.add_deflection = sun_only

HORIZON = -0.5667
MOON_RADIUS_KM = 1737.4
BODIES = ["moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"]
TARGETS = {"moon": "moon", "mercury": "mercury barycenter", "venus": "venus barycenter",
           "mars": "mars barycenter", "jupiter": "jupiter barycenter", "saturn": "saturn barycenter",
           "uranus": "uranus barycenter", "neptune": "neptune barycenter"}
# (latitude, longitude, start: year, month, day), windows from 12:00 UTC.
SITES = [
    (50.0, 10.0, (2027, 3, 14), "ordinary"),
    (-33.9, 151.2, (1987, 8, 2), "ordinary"),
    (19.8, -155.5, (1968, 11, 20), "ordinary"),
    (70.0, 20.0, (2041, 1, 5), "polar"),
    (78.2, 15.6, (2011, 9, 23), "polar"),
    (-75.0, -60.0, (2055, 5, 1), "polar"),
]
COLUMNS = ["rise", "transit", "set"]


def tavik_events(tavik, nights, ephemeris):
    rows = "".join(f"{y}\t{m}\t{d}\t12\t0\t0\t{lat}\t{lon}\t{body}\n"
                   for lat, lon, (y, m, d), _ in SITES for body in BODIES)
    out = subprocess.run([tavik, "--events", "--ephemeris", ephemeris, "--nights", str(nights), "--columns",
                          ",".join(COLUMNS) + ",ephemeris"], input=rows, capture_output=True, text=True, check=True,
                         env=dict(os.environ, LC_ALL="C")).stdout.split("\n")
    return [line.split("\t") for line in out if line]


def ut1_is_utc(tt):
    """TT - UT1 (s) with UT1 = UTC: 32.184 s plus TAI - UTC as ERFA has it."""
    y, m, d, f = erfa.jd2cal(np.asarray(tt, dtype=float) - 70.0 / 86400.0, 0.0)
    return 32.184 + erfa.dat(y, m, d, f)


def utc_jd(text):
    """A tavik-calc time (zone +00:00) as a UTC Julian Date (two parts)."""
    stamp = datetime.fromisoformat(text)
    return erfa.dtf2d("UTC", stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                      float(stamp.second))


def skyfield_events(kernel, ts, body, lat, lon, start):
    """First rise, transit and set of skyfield's in [start, start + 1 d) (UTC, two-part JD)."""
    earth = kernel["earth"]
    target = kernel[TARGETS[body]]
    site = earth + wgs84.latlon(lat, lon)

    def altitude_above(t):
        astrometric = site.at(t).observe(target)
        alt, _, distance = astrometric.apparent().altaz()
        limit = HORIZON
        if body == "moon":
            limit -= np.degrees(np.arcsin(MOON_RADIUS_KM / distance.km))
        return alt.degrees > limit
    altitude_above.step_days = 1 / 288  # 5 min: a grazing dip of half an hour is seen

    def west_of_meridian(t):
        ha, _, _ = site.at(t).observe(target).apparent().hadec()
        return (ha.hours % 24.0) < 12.0
    west_of_meridian.step_days = 1 / 48

    tt = [erfa.taitt(*erfa.utctai(start[0], start[1] + k)) for k in (0, 1)]
    t0 = ts.tt_jd(*tt[0])
    t1 = ts.tt_jd(*tt[1])
    found = {}
    times, up = searchlib.find_discrete(t0, t1, altitude_above, epsilon=0.001 / 86400)
    for t, state in zip(times, up):
        key = "rise" if state else "set"
        found.setdefault(key, t)
    times, west = searchlib.find_discrete(t0, t1, west_of_meridian, epsilon=0.001 / 86400)
    for t, state in zip(times, west):
        if state:
            found.setdefault("transit", t)
    return {key: erfa.taiutc(*erfa.tttai(t.whole, t.tt_fraction)) for key, t in found.items()}


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tavik = argv[1]
    nights = int(argv[2]) if len(argv) > 2 else 30
    limit = float(argv[3]) if len(argv) > 3 else 0.52
    ephemeris = argv[4] if len(argv) > 4 else "de405"
    lines = tavik_events(tavik, nights, ephemeris)
    failed = False
    worst = {}
    events = unrounded = 0
    with tempfile.TemporaryDirectory() as folder:
        spk = os.path.join(folder, "de405.bsp")
        de405_spk.write(spk)
        kernel = SpiceKernel(spk)
        ts = load.timescale(builtin=True)
        ts.delta_t_function = ut1_is_utc
        k = 0
        for lat, lon, (y, m, d), kind in SITES:
            for body in BODIES:
                start1, start2 = erfa.dtf2d("UTC", y, m, d, 12, 0, 0.0)
                for night in range(nights):
                    fields = lines[k]
                    k += 1
                    if fields[-1] != ephemeris:
                        print(f"FAIL: {body} at {lat}: row from {fields[-1]}")
                        failed = True
                    start = (start1, start2 + night)
                    theirs = skyfield_events(kernel, ts, body, lat, lon, start)
                    for column, text in zip(COLUMNS, fields):
                        if bool(text) != (column in theirs):
                            print(f"FAIL: {body} at {lat},{lon} night {night}: {column} "
                                  f"tavik '{text}', skyfield {theirs.get(column)}")
                            failed = True
                            continue
                        if not text:
                            continue
                        a1, a2 = utc_jd(text)
                        b1, b2 = theirs[column]
                        diff = abs((a1 - b1) + (a2 - b2)) * 86400.0
                        key = (body, kind, column)
                        worst[key] = max(worst.get(key, 0.0), diff)
                        events += 1
                        rounded = round(((b1 - a1) + b2) * 86400.0)
                        unrounded += rounded != round(a2 * 86400.0)
                        if limit > 0 and diff > limit:
                            print(f"FAIL: {body} at {lat},{lon} night {night}: {column} {text} "
                                  f"differs by {diff:.3f} s")
                            failed = True
    print(f"{nights} windows per site and body, {events} events, {unrounded} of them not skyfield's "
          "time rounded to the second;")
    print("largest difference from skyfield on DE405 (s):")
    print(f"{'body':8} {'sites':8} " + " ".join(f"{c:>8}" for c in COLUMNS))
    for body in BODIES:
        for kind in ("ordinary", "polar"):
            cells = [worst.get((body, kind, c)) for c in COLUMNS]
            print(f"{body:8} {kind:8} " + " ".join("       -" if v is None else f"{v:8.3f}" for v in cells))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
