#!/usr/bin/python3
"""The Sun, the Moon and the planets: tavik's observed places against Astropy's.

    tests/bodies_astropy.py PROBE [COUNT [SEED]]     (defaults 300 and 1)
    tests/bodies_astropy.py --fixture                (the table of tests/bodies_test.cpp)

PROBE is the build's tests/bodies_probe.  COUNT random instants from 1900 to
2100 (UTC) at random sites (a tenth of them within 1 degree of a pole,
heights 0 to 4 km); for each body, Astropy 5.2's get_body(..., ephemeris=
'builtin') in AltAz(pressure=0) against ObserveBody and ObservedPlace::Observe
at the same instant.  Both sides take UT1 = UTC and no polar motion; Astropy
runs offline (Debian python3-astropy; /usr/bin/python3, not a pyenv one).
Prints, for each body, the median and the largest difference in altitude
and in azimuth times cos(altitude), in arcsec.
"""
import math
import random
import subprocess
import sys
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import AltAz, EarthLocation, get_body, solar_system_ephemeris
from astropy.time import Time
from astropy.utils import iers
from astropy.utils.exceptions import AstropyWarning
from erfa import ErfaWarning

iers.conf.auto_download = False

BODIES = ["sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"]


def no_polar_motion():
    """Polar motion zero everywhere Astropy looks it up (the probe has none)."""
    import astropy.coordinates.builtin_frames.intermediate_rotation_transforms as irt
    import astropy.coordinates.builtin_frames.utils as futils
    import astropy.coordinates.erfa_astrom as ea

    def zero(time):
        shape = np.shape(time.jd1)
        return np.zeros(shape), np.zeros(shape)

    for module in (futils, ea, irt):
        if hasattr(module, "get_polar_motion"):
            module.get_polar_motion = zero


def samples(count, seed):
    """(utc1, utc2, east longitude, latitude, height): UTC as a two-part JD."""
    rnd = random.Random(seed)
    first = 2415020.5  # 1900 January 1
    last = 2488069.5   # 2100 December 31
    out = []
    for k in range(count):
        day = rnd.randrange(int(first - 0.5), int(last - 0.5)) + 0.5
        fraction = rnd.randrange(0, 86400 * 1000) / 86400e3
        if k % 10 == 0:
            lat = rnd.choice([-1, 1]) * rnd.uniform(89, 90)
        else:
            lat = math.degrees(math.asin(rnd.uniform(-1, 1)))
        out.append((day, fraction, rnd.uniform(-180, 180), lat, rnd.uniform(0, 4000)))
    return out


def astropy_places(body, rows):
    utc1 = np.array([r[0] for r in rows])
    utc2 = np.array([r[1] for r in rows])
    time = Time(utc1, utc2, format="jd", scale="utc")
    time.delta_ut1_utc = np.zeros(len(rows))
    site = EarthLocation.from_geodetic([r[2] for r in rows] * u.deg, [r[3] for r in rows] * u.deg,
                                       [r[4] for r in rows] * u.m, ellipsoid="WGS84")
    with solar_system_ephemeris.set("builtin"):
        place = get_body(body, time, site, ephemeris="builtin").transform_to(
            AltAz(obstime=time, location=site, pressure=0 * u.hPa))
    return place.alt.deg, place.az.deg


def probe_places(probe, body, rows):
    lines = "".join(f"{body} {r[0]!r} {r[1]!r} {r[2]!r} {r[3]!r} {r[4]!r}\n" for r in rows)
    result = subprocess.run([probe], input=lines, capture_output=True, text=True, check=True)
    out = result.stdout.splitlines()
    bad = [o for o in out if o.startswith("error")]
    if bad or len(out) != len(rows):
        sys.exit(f"bodies_probe failed on {body}: {bad[:3]} ({len(out)} lines for {len(rows)})")
    values = np.array([[float(x) for x in o.split()] for o in out])
    return values[:, 0], values[:, 1]


def differences(alt_a, az_a, alt_t, az_t):
    dalt = (alt_t - alt_a) * 3600.0
    daz = ((az_t - az_a + 180.0) % 360.0 - 180.0) * 3600.0 * np.cos(np.radians(alt_a))
    return dalt, daz


def compare(probe, count, seed):
    rows = samples(count, seed)
    print(f"{count} instants 1900-2100, seed {seed}; differences tavik - astropy (arcsec)")
    print(f"{'body':10} {'alt median':>11} {'alt max':>9} {'az*cos median':>14} {'az*cos max':>11}")
    worst = {}
    for body in BODIES:
        alt_a, az_a = astropy_places(body, rows)
        alt_t, az_t = probe_places(probe, body, rows)
        dalt, daz = differences(alt_a, az_a, alt_t, az_t)
        dalt, daz = np.abs(dalt), np.abs(daz)
        worst[body] = max(dalt.max(), daz.max())
        print(f"{body:10} {np.median(dalt):11.5f} {dalt.max():9.5f} {np.median(daz):14.5f} {daz.max():11.5f}")
    return worst


def fixture():
    """Rows for tests/bodies_test.cpp: a body, an instant (UTC two-part JD), a
    site and Astropy's altitude and azimuth (degrees)."""
    sites = [
        (2451545.0, 0.25, -17.8816, 28.7606, 2396.0),      # La Palma, 2000 January 1 18:00 UTC
        (2461480.5, 0.802, 24.9384, 60.1699, 15.0),        # Helsinki, 2027 March 10
        (2433282.5, 0.411, 166.6681, -77.8463, 10.0),      # McMurdo, 1950 January 1
        (2488000.5, 0.63, -70.7345, -30.2407, 2700.0),     # Cerro Pachon, 2100 September 2
    ]
    rows = [(body, site) for body in BODIES for site in sites]
    rows += [
        ("venus", (2456084.5, 0.062, -155.4681, 19.8207, 4205.0)),  # transit of Venus, 2012 June 6 01:29
        ("venus", (2459003.5, 0.738, 151.2093, -33.8688, 0.0)),     # 0.5 deg from the Sun, 2020 June 3
        ("moon", (2460000.5, 0.5, 0.0, 90.0, 0.0)),                 # the north pole, 2023 February 25
        ("sun", (2460846.5, 0.5, 45.0, -90.0, 2835.0)),             # the south pole, 2025 June 21
    ]
    print("// body, utc1, utc2, east longitude, latitude, height, altitude, azimuth")
    for body, site in rows:
        (alt,), (az,) = astropy_places(body, [site])
        print(f"    {{Body::{body.capitalize()}, {site[0]!r}, {site[1]!r}, {site[2]!r}, {site[3]!r}, "
              f"{site[4]!r}, {alt:.10f}, {az:.10f}}},")


def main():
    warnings.simplefilter("ignore", ErfaWarning)   # "dubious year" before 1960 and after 2100
    warnings.simplefilter("ignore", AstropyWarning)
    no_polar_motion()
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if args else 2
    if args[0] == "--fixture":
        fixture()
        return 0
    count = int(args[1]) if len(args) > 1 else 300
    seed = int(args[2]) if len(args) > 2 else 1
    compare(args[0], count, seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
