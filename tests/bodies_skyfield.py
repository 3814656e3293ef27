#!/usr/bin/python3
"""The Sun, the Moon and the planets from DE405: tavik's observed places against skyfield's.

    tests/bodies_skyfield.py PROBE EPHEMERIS [COUNT [SEED [LIMIT_MAS]]]
        (defaults 1000, 1 and 1 mas; LIMIT_MAS 0 prints the figures only)

PROBE is the build's tests/bodies_probe, EPHEMERIS the build's
share/tavik/de405.eph (or "erfa" for ERFA's theories, the figures only).  skyfield (Debian python3-skyfield, /usr/bin/python3)
reads DE405 as an SPK file that tests/de405_spk.py writes from Debian's
casacore table on its own, apart from the programs' reader.  COUNT random
instants from 1960 to 2059 (UTC) at random sites (a tenth of them within 1
degree of a pole, heights 0 to 4 km), each with its own UT1 - UTC (within
0.9 s) and polar motion (within 0.5 arcsec), the same on both sides:
skyfield's TT - UT1 is set to the instant's and its polar-motion table
holds the instant's values.  Both without refraction.  skyfield deflects
the light by the Sun alone, as ERFA's model does (its apparent() would add
Jupiter, Saturn and, for an observer on the ground, the Earth: up to 3 mas).
Prints, for each body, the median and the largest difference in altitude
and in azimuth times cos(altitude), in mas; fails when one exceeds the
limit or a row does not come from DE405.
"""
import math
import os
import random
import subprocess
import sys
import tempfile

import warnings

import erfa
import numpy as np
import skyfield.positionlib as positionlib
from skyfield.api import load, wgs84
from skyfield.jpllib import SpiceKernel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import de405_spk  # noqa: E402

BODIES = ["sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"]
TARGETS = {"sun": "sun", "moon": "moon", "mercury": "mercury barycenter", "venus": "venus barycenter",
           "mars": "mars barycenter", "jupiter": "jupiter barycenter", "saturn": "saturn barycenter",
           "uranus": "uranus barycenter", "neptune": "neptune barycenter"}

_add_deflection = positionlib.add_deflection


def sun_only(position, observer, ephemeris, t, include_earth_deflection, count=3):
    _add_deflection(position, observer, ephemeris, t, np.array((False,)), count=1)


positionlib.add_deflection = sun_only
warnings.filterwarnings("ignore", category=erfa.ErfaWarning)


def samples(count, seed):
    """(utc1, utc2, east longitude, latitude, height, dut1, xp, yp)."""
    rnd = random.Random(seed)
    first = 2436934.5  # 1960 January 1
    last = 2473459.5   # 2060 January 1
    out = []
    for k in range(count):
        day = rnd.randrange(int(first - 0.5), int(last - 0.5)) + 0.5
        fraction = rnd.randrange(0, 86400 * 1000) / 86400e3
        if k % 10 == 0:
            lat = rnd.choice([-1, 1]) * rnd.uniform(89, 90)
        else:
            lat = math.degrees(math.asin(rnd.uniform(-1, 1)))
        out.append((day, fraction, rnd.uniform(-180, 180), lat, rnd.uniform(0, 4000),
                    round(rnd.uniform(-0.9, 0.9), 6), round(rnd.uniform(-0.5, 0.5), 6),
                    round(rnd.uniform(-0.5, 0.5), 6)))
    return out


def skyfield_places(kernel, body, rows):
    ts = load.timescale(builtin=True)
    tt1, tt2, delta_t = [], [], []
    for utc1, utc2, _, _, _, dut1, _, _ in rows:
        tai1, tai2 = erfa.utctai(utc1, utc2)
        a, b = erfa.taitt(tai1, tai2)
        u1, u2 = erfa.utcut1(utc1, utc2, dut1)
        tt1.append(a)
        tt2.append(b)
        delta_t.append(((a - u1) + (b - u2)) * 86400.0)
    tt = np.array(tt1) + np.array(tt2)
    order = np.argsort(tt)
    ts.polar_motion_table = (tt[order], np.array([r[6] for r in rows])[order],
                             np.array([r[7] for r in rows])[order])
    alts, azs = [], []
    target = kernel[TARGETS[body]]
    for k, row in enumerate(rows):
        t = ts.tt_jd(tt1[k], tt2[k])
        t.delta_t = delta_t[k]
        site = kernel["earth"] + wgs84.latlon(row[3], row[2], elevation_m=row[4])
        alt, az, _ = site.at(t).observe(target).apparent().altaz()
        alts.append(alt.degrees)
        azs.append(az.degrees)
    return np.array(alts), np.array(azs)


def probe_places(probe, ephemeris, body, rows):
    text = "".join(f"{body} {r[0]!r} {r[1]!r} {r[2]!r} {r[3]!r} {r[4]!r} {r[5]!r} {r[6]!r} {r[7]!r}\n"
                   for r in rows)
    command = [probe] if ephemeris == "erfa" else [probe, "--ephemeris", ephemeris]
    out = subprocess.run(command, input=text, capture_output=True, text=True,
                         check=True).stdout.split("\n")
    alt, az, sources = [], [], []
    for line in out[:len(rows)]:
        fields = line.split()
        alt.append(float(fields[0]))
        az.append(float(fields[1]))
        sources.append(fields[4])
    return np.array(alt), np.array(az), sources


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    probe, ephemeris = argv[1], argv[2]
    count = int(argv[3]) if len(argv) > 3 else 1000
    seed = int(argv[4]) if len(argv) > 4 else 1
    limit = float(argv[5]) if len(argv) > 5 else 1.0
    rows = samples(count, seed)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        spk = os.path.join(folder, "de405.bsp")
        de405_spk.write(spk)
        kernel = SpiceKernel(spk)
        print(f"{count} instants 1960-2059, observed places against skyfield on DE405 (mas):")
        print(f"{'body':8} {'alt median':>10} {'alt max':>8} {'az*cos median':>13} {'az*cos max':>10}")
        for body in BODIES:
            s_alt, s_az = skyfield_places(kernel, body, rows)
            t_alt, t_az, sources = probe_places(probe, ephemeris, body, rows)
            d_alt = np.abs(t_alt - s_alt) * 3.6e6
            d_az = np.abs((t_az - s_az + 180.0) % 360.0 - 180.0) * np.cos(np.radians(s_alt)) * 3.6e6
            print(f"{body:8} {np.median(d_alt):10.4f} {d_alt.max():8.4f} {np.median(d_az):13.4f} "
                  f"{d_az.max():10.4f}")
            if ephemeris != "erfa" and any(s != "de405" for s in sources):
                print(f"FAIL: {body}: rows not from DE405")
                failed = True
            if limit > 0 and max(d_alt.max(), d_az.max()) > limit:
                worst = int(np.argmax(np.maximum(d_alt, d_az)))
                print(f"FAIL: {body}: beyond {limit} mas, worst at {rows[worst]}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
