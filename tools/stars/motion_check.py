#!/usr/bin/python3
"""tavik-calc --precise with proper motion, parallax and radial velocity
(fields 15-18, and the named stars) against pyerfa's atco13 and Astropy.

    tools/stars/motion_check.py TAVIK-CALC [ROWS [SEED]]   (defaults 400 and 1)

Debian: python3-erfa, python3-astropy.  Rows at random instants (UTC, zone
0) and sites, no refraction, DUT1 0, for Barnard's star, 61 Cygni A and the
named stars of --list-stars, each row with its star's values:

  - atco13: 1900-2100, the same inputs as tavik-calc has them;
  - Astropy: 1962 to the end of its bundled IERS table (Astropy applies UT1 -
    UTC and polar motion; tavik-calc gets the same C04 file with --eop),
    SkyCoord.apply_space_motion to the instant, then transform_to(AltAz).
    Astropy's space motion is rigorous and counts the star's own light time,
    ERFA's is linear: they part by up to a few mas for the fastest stars far
    from J2000.
Prints the median, 95th percentile and largest separation (mas).
"""
import math
import os
import random
import subprocess
import sys
import warnings

import erfa
import numpy as np

# Fields 15-18 as typed: RA deg, Dec deg, pm RA*cos Dec, pm Dec (mas/yr),
# parallax (mas), radial velocity (km/s); ICRS, J2000.0 (Hipparcos 2007,
# the radial velocities of Gontcharov 2006).
EXTRA = {
    "Barnard's star": (269.4520769, 4.6933649, -801.55, 10362.54, 548.31, -110.51),
    "61 Cygni A": (316.7247482, 38.7494359, 4107.40, 3143.72, 286.82, -65.74),
}


def stars(calc):
    out = subprocess.run([calc, "--list-stars"], capture_output=True, text=True, check=True,
                         env={"LC_ALL": "C"}).stdout.splitlines()
    table = {}
    for line in out[1:]:
        f = line.split("\t")
        table[f[0]] = tuple(float(x) for x in f[1:7])
    return table


def rows(count, seed, names, first_jd, last_jd):
    rnd = random.Random(seed)
    out = []
    for k in range(count):
        name = names[k % len(names)]
        jd = rnd.uniform(first_jd, last_jd)
        y, mo, d, frac = erfa.jd2cal(jd, 0.0)
        seconds = round(frac * 86400, 3)
        if seconds >= 86399:
            seconds = 86399.0
        h, rest = divmod(seconds, 3600.0)
        mi, s = divmod(rest, 60.0)
        out.append((name, int(y), int(mo), int(d), int(h), int(mi), s, rnd.uniform(-85, 85), rnd.uniform(-180, 180)))
    return out


def line(row, star, by_name):
    name, y, mo, d, h, mi, s, lat, lon = row
    head = [str(y), str(mo), str(d), str(h), repr(mi + s / 60.0), "0", repr(lat), repr(lon)]
    if by_name:
        return "\t".join(head + [name.replace(" ", "_")])
    ra, dec, pmra, pmdec, plx, rv = star
    return "\t".join(head + [repr(ra / 15), "0", "0", repr(dec), "0", "0",
                             repr(pmra), repr(pmdec), repr(plx), repr(rv)])


def run(calc, lines, options=()):
    result = subprocess.run([calc, "--precise", "--columns", "alt,az", *options],
                            input="\n".join(lines) + "\n", capture_output=True, text=True, env={"LC_ALL": "C"})
    if result.returncode != 0:
        sys.exit(f"tavik-calc failed: {result.stderr}{result.stdout[:300]}")
    return np.array([[float(x) for x in out.split("\t")] for out in result.stdout.splitlines()])


def separation(alt1, az1, alt2, az2):
    a1, z1, a2, z2 = map(np.radians, (alt1, az1, alt2, az2))
    c = np.sin(a1) * np.sin(a2) + np.cos(a1) * np.cos(a2) * np.cos(z1 - z2)
    s = np.hypot(np.cos(a2) * np.sin(z1 - z2), np.cos(a1) * np.sin(a2) - np.sin(a1) * np.cos(a2) * np.cos(z1 - z2))
    return np.degrees(np.arctan2(s, c)) * 3.6e6


def report(name, sep, sample):
    v = np.sort(sep)
    worst = int(np.argmax(sep))
    print(f"  {name:28} median {np.median(v):.2e}  p95 {v[int(0.95 * (len(v) - 1))]:.2e}  "
          f"max {v[-1]:.2e} mas  ({sample[worst][0]}, {sample[worst][1]})")


def main():
    calc = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    table = stars(calc)
    catalogue = dict(table, **EXTRA)
    names = list(EXTRA) * 10 + list(table)   # the two fast stars in a third of the rows or so

    # pyerfa's atco13, 1900-2100.
    sample = rows(count, seed, names, 2415020.5, 2488069.5)
    lines = [line(r, catalogue[r[0]], False) for r in sample]
    o = run(calc, lines)
    alt, az = [], []
    for r in sample:
        ra, dec, pmra, pmdec, plx, rv = catalogue[r[0]]
        name, y, mo, d, h, mi, s, lat, lon = r
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")   # ERFA's "dubious year" before 1960
            u1, u2 = erfa.dtf2d("UTC", y, mo, d, h, mi, s)
            rc, dc = math.radians(ra), math.radians(dec)
            aob, zob, *_ = erfa.atco13(rc, dc, math.radians(pmra / 3.6e6) / math.cos(dc),
                                       math.radians(pmdec / 3.6e6), plx / 1000, rv, u1, u2, 0.0,
                                       math.radians(lon), math.radians(lat), 0.0, 0.0, 0.0, 0.0, 15.0, 0.5, 0.55)
        alt.append(90 - math.degrees(zob))
        az.append(math.degrees(aob))
    print(f"{len(sample)} rows, seed {seed}, 1900-2100; fields 15-18 against pyerfa atco13:")
    sep = separation(o[:, 0], o[:, 1], np.array(alt), np.array(az))
    report("all rows", sep, sample)
    fast = np.array([r[0] in EXTRA for r in sample])
    report("Barnard's star, 61 Cygni A", sep[fast], [r for r, f in zip(sample, fast) if f])
    named = [r for r in sample if r[0] in table]
    o_named = run(calc, [line(r, None, True) for r in named])
    o_typed = run(calc, [line(r, table[r[0]], False) for r in named])
    # The same but for the rounding of RA degrees / 15 as typed hours.
    print(f"  named stars by name against their --list-stars values typed: largest "
          f"{np.max(separation(o_named[:, 0], o_named[:, 1], o_typed[:, 0], o_typed[:, 1])):.1e} mas "
          f"({len(named)} rows)")

    # Astropy.
    from astropy import units as u
    from astropy.coordinates import AltAz, Distance, EarthLocation, SkyCoord
    from astropy.time import Time
    from astropy.utils import iers
    iers.conf.auto_download = False
    c04 = os.path.join(os.path.dirname(iers.__file__), "data", "eopc04_IAU2000.62-now")
    last_mjd = int(iers.IERS_B.open(c04)["MJD"][-1].value) - 1
    sample = rows(count, seed + 1, names, 2437665.5, 2400000.5 + last_mjd)
    lines = [line(r, catalogue[r[0]], False) for r in sample]
    o = run(calc, lines, ["--eop", c04])
    t = Time([f"{r[1]:04d}-{r[2]:02d}-{r[3]:02d}T{r[4]:02d}:{r[5]:02d}:{r[6]:06.3f}" for r in sample], scale="utc")
    v = np.array([catalogue[r[0]] for r in sample])
    loc = EarthLocation.from_geodetic(np.array([r[8] for r in sample]) * u.deg,
                                      np.array([r[7] for r in sample]) * u.deg, 0 * u.m)
    coord = SkyCoord(ra=v[:, 0] * u.deg, dec=v[:, 1] * u.deg, pm_ra_cosdec=v[:, 2] * u.mas / u.yr,
                     pm_dec=v[:, 3] * u.mas / u.yr, distance=Distance(parallax=v[:, 4] * u.mas),
                     radial_velocity=v[:, 5] * u.km / u.s, frame="icrs", obstime=Time("J2000.0", scale="tt"))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        moved = coord.apply_space_motion(new_obstime=t)
        altaz = moved.transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
    import astropy
    print(f"{len(sample)} rows, seed {seed + 1}, {t.min().iso[:10]} to {t.max().iso[:10]}; "
          f"against astropy {astropy.__version__} (apply_space_motion, AltAz; --eop {os.path.basename(c04)}):")
    sep = separation(o[:, 0], o[:, 1], altaz.alt.deg, altaz.az.deg)
    report("all rows", sep, sample)
    fast = np.array([r[0] in EXTRA for r in sample])
    report("Barnard's star, 61 Cygni A", sep[fast], [r for r, f in zip(sample, fast) if f])
    report("named stars", sep[~fast], [r for r, f in zip(sample, fast) if not f])


if __name__ == "__main__":
    main()
