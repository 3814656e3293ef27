#!/usr/bin/python3
"""tavik-calc --precise against Astropy's observed places (Debian: python3-astropy).

    tools/astropy_compare.py TAVIK-CALC [ROWS [SEED]]     (defaults 2000 and 1)

Random rows from the first day of the IERS EOP C04 series that Astropy ships
(1962 January 1) to the last day it can interpolate, at random clock times
(UTC, zone 0), anywhere on Earth, objects anywhere on the sky, no
refraction.  Astropy runs offline (no download; its bundled IERS-B table,
that same C04 file) and applies UT1 - UTC and polar motion from it.  The
rows go through tavik-calc twice: with --eop on the same C04 file, and
without it (DUT1 0, no polar motion: what a user without the file gets).
"""
import math
import os
import random
import subprocess
import sys

import erfa
import numpy as np
from astropy import units as u
from astropy.coordinates import AltAz, EarthLocation, SkyCoord
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False

C04 = os.path.join(os.path.dirname(iers.__file__), "data", "eopc04_IAU2000.62-now")


def c04_days():
    table = iers.IERS_B.open(C04)
    return int(table["MJD"][0].value), int(table["MJD"][-1].value)


def rows(count, seed, first, last):
    """(year, month, day, hour, minute, second, lat, lon, ra hours, dec degrees)."""
    rnd = random.Random(seed)
    out = []
    for _ in range(count):
        mjd = rnd.randrange(first, last)  # the last day has no day after it
        y, mo, d, _ = erfa.jd2cal(2400000.5, mjd)
        seconds = rnd.randrange(0, 86400 * 1000) / 1000.0
        h, rest = divmod(seconds, 3600.0)
        mi, s = divmod(rest, 60.0)
        lat = rnd.uniform(-89, 89)
        lon = rnd.uniform(-180, 180)
        ra = rnd.uniform(0, 24)
        dec = math.degrees(math.asin(rnd.uniform(-1, 1)))
        out.append((int(y), int(mo), int(d), int(h), int(mi), s, lat, lon, ra, dec))
    return out


def line(row):
    y, mo, d, h, mi, s, lat, lon, ra, dec = row
    minutes = mi + s / 60.0
    return "\t".join([str(y), str(mo), str(d), str(h), repr(minutes), "0", repr(lat), repr(lon),
                      repr(ra), "0", "0", repr(dec), "0", "0"])


def run(calc, lines, options):
    result = subprocess.run([calc, "--precise", *options], input="\n".join(lines) + "\n",
                            capture_output=True, text=True, env={"LC_ALL": "C"})
    if result.returncode != 0:
        sys.exit(f"tavik-calc {' '.join(options)} failed ({result.returncode}): {result.stderr}"
                 f"{[o for o in result.stdout.splitlines() if o.startswith('error')][:3]}")
    return np.array([[float(x) for x in out.split("\t")] for out in result.stdout.splitlines()])


def stats(name, values):
    v = np.sort(np.abs(np.asarray(values)))
    print(f"  {name:34} {np.median(v):12.3g} {v[int(0.95 * (len(v) - 1))]:12.3g} {v[-1]:12.3g}")


def main():
    calc = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    first, last = c04_days()
    sample = rows(count, seed, first, last)
    lines = [line(r) for r in sample]

    # Astropy's UTC of the same calendar date and clock time (its two-part
    # quasi Julian Date counts a leap-second day's 86,401 s, as ERFA does).
    t = Time([f"{r[0]:04d}-{r[1]:02d}-{r[2]:02d}T{r[3]:02d}:{r[4]:02d}:{r[5]:06.3f}" for r in sample],
             scale="utc", format="isot")
    lat = np.array([r[6] for r in sample])
    lon = np.array([r[7] for r in sample])
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
    star = SkyCoord(ra=np.array([r[8] for r in sample]) * 15 * u.deg,
                    dec=np.array([r[9] for r in sample]) * u.deg, frame="icrs")
    altaz = star.transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
    last_ref = t.sidereal_time("apparent", longitude=lon * u.deg).hour
    alt_ref = altaz.alt.deg
    az_ref = altaz.az.deg
    dut1 = t.delta_ut1_utc

    import astropy
    print(f"astropy {astropy.__version__}: {len(sample)} rows, seed {seed}, "
          f"{t.min().iso[:10]} to {t.max().iso[:10]}; |DUT1| up to {np.max(np.abs(dut1)):.3f} s")
    print(f"  {'':34} {'median':>12} {'p95':>12} {'max':>12}")
    for name, options in ((f"--eop {os.path.basename(C04)}", ["--eop", C04]), ("DUT1 0, no polar motion", [])):
        o = run(calc, lines, options)
        d_jd = (o[:, 0] - (t.jd1 + t.jd2)) * 86400
        d_last = (o[:, 2] - last_ref + 12) % 24 - 12
        d_alt = (o[:, 3] - alt_ref) * 3.6e6
        d_az = ((o[:, 4] - az_ref + 180) % 360 - 180) * np.cos(np.radians(alt_ref)) * 3.6e6
        print(f" {name}:")
        stats("Julian day (s)", d_jd)
        stats("sidereal time (h)", d_last)
        stats("altitude (mas)", d_alt)
        stats("azimuth x cos(altitude) (mas)", d_az)
        off = np.nonzero((np.abs(d_last) > 1e-8) | (np.abs(d_alt) > 1) | (np.abs(d_az) > 1))[0]
        if options and len(off):
            print(f"  beyond 1 mas or 1e-8 h: {len(off)} rows: " +
                  ", ".join(f"{t[k].iso} ({d_jd[k]:+.3f} s)" for k in off[:10]))


if __name__ == "__main__":
    main()
