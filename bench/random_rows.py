#!/usr/bin/python3
"""Other libraries over random-date rows, for bench/precise_bench.sh.

    bench/random_rows.py RANDOM.TSV [RUNS]

Reads the rows gen_precise_rows.py random writes (each its own instant,
site and star; fields as tavik-calc --precise reads them) and times, on
the rows as arrays in memory (CPU time, best of RUNS, 3):
  astropy   AltAz of each row's star at its instant and site, one
            transform over all the rows (no refraction, offline IERS)
  pyerfa    atco13 vectorised over the rows
  pyephem   a loop over the rows, one Observer and FixedBody computed
            per row (a less exact model)
Prints microseconds a row for each.
"""
import math
import sys
import time
import warnings

import numpy as np


def read(path):
    rows = [line.rstrip("\n").split("\t") for line in open(path)]
    f = np.array([[float(x) for x in r[:14]] for r in rows])
    return f


def utc_jd(f):
    """Two-part UTC quasi Julian Dates of the rows (ERFA's eraDtf2d)."""
    import erfa
    hours = f[:, 3] + f[:, 4] / 60 - f[:, 5]
    days = np.floor(hours / 24)
    jd1, jd2 = erfa.cal2jd(f[:, 0].astype(int), f[:, 1].astype(int), f[:, 2].astype(int))
    return jd1 + jd2, days + (hours - 24 * days) / 24


def best(runs, work):
    result = float("inf")
    for _ in range(runs):
        start = time.process_time()
        work()
        result = min(result, time.process_time() - start)
    return result


def main():
    f = read(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    n = len(f)
    lat, lon = f[:, 6], f[:, 7]
    ra = (f[:, 8] + f[:, 9] / 60 + f[:, 10] / 3600) * 15
    dec = f[:, 11] + f[:, 12] / 60 + f[:, 13] / 3600
    jd1, jd2 = utc_jd(f)
    out = {}

    import erfa
    warnings.simplefilter("ignore")  # dubious years: the rows reach past the table of leap seconds
    def pyerfa():
        erfa.atco13(np.radians(ra), np.radians(dec), 0, 0, 0, 0, jd1, jd2, 0, np.radians(lon), np.radians(lat), 0,
                    0, 0, 0, 15, 0.5, 0.55)
    out["pyerfa atco13, vectorised"] = best(runs, pyerfa)

    from astropy import units as u
    from astropy.coordinates import AltAz, EarthLocation, SkyCoord
    from astropy.time import Time
    from astropy.utils import iers
    iers.conf.auto_download = False
    iers.conf.iers_degraded_accuracy = "ignore"
    def astropy():
        t = Time(jd1, jd2, format="jd", scale="utc")
        site = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
        stars = SkyCoord(ra=ra * u.deg, dec=dec * u.deg, frame="icrs")
        altaz = stars.transform_to(AltAz(obstime=t, location=site, pressure=0 * u.hPa))
        altaz.alt.deg, altaz.az.deg
    astropy()  # caches filled
    out["astropy AltAz, arrays"] = best(runs, astropy)

    try:
        import ephem
    except ImportError:
        print("pyephem missing (Debian: python3-ephem)", file=sys.stderr)
        sys.exit(1)
    # PyEphem's dates are Dublin Julian Dates (days from 1899 December 31.5).
    dublin = (jd1 - 2415020.0) + jd2
    rows = list(zip(dublin.tolist(), np.radians(lat).tolist(), np.radians(lon).tolist(),
                    np.radians(ra).tolist(), np.radians(dec).tolist()))
    def pyephem():
        for d, la, lo, r, de in rows:
            site = ephem.Observer()
            site.lat, site.lon, site.elevation, site.pressure = la, lo, 0.0, 0.0
            site.date = d
            star = ephem.FixedBody()
            star._ra, star._dec, star._epoch = r, de, ephem.J2000
            star.compute(site)
            star.alt, star.az
    out["pyephem, a loop over the rows"] = best(runs, pyephem)

    for name, seconds in out.items():
        print(f"{name:32} {seconds / n * 1e6:8.2f} us a row (CPU, best of {runs}, {n} rows)")


if __name__ == "__main__":
    main()
