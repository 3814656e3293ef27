#!/usr/bin/python3
"""Astropy's AltAz over a night plan, vectorised, for bench/precise_bench.sh.

    bench/astropy_plan.py PLAN.TSV [RUNS]

Reads the plan that gen_precise_rows.py writes (rows grouped by instant,
the same objects at every instant; fields as tavik-calc --precise reads
them, zone 0), builds the instants and objects as arrays, then times only
the transform ICRS -> AltAz (no refraction, offline IERS) over the whole
plan at once: instants x objects broadcast.  Prints the best of RUNS (3)
in seconds, wall and CPU.
"""
import sys
import time
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import AltAz, EarthLocation, SkyCoord
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = "ignore"  # the plan is beyond the bundled table
warnings.simplefilter("ignore")  # dubious years and the 50-year mean pole, for the same reason


def main():
    rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    instants = []
    for r in rows:
        key = tuple(r[:8])
        if not instants or instants[-1] != key:
            instants.append(key)
    objects = len(rows) // len(instants)
    f = np.array([[float(x) for x in r[8:14]] for r in rows[:objects]])
    ra = (f[:, 0] + f[:, 1] / 60 + f[:, 2] / 3600) * 15
    dec = f[:, 3] + f[:, 4] / 60 + f[:, 5] / 3600
    isot = []
    for y, mo, d, h, mi, _zone, _lat, _lon in instants:
        minutes = float(mi)
        isot.append(f"{int(y):04d}-{int(mo):02d}-{int(d):02d}T{int(h):02d}:{int(minutes):02d}:"
                    f"{(minutes - int(minutes)) * 60:06.3f}")
    t = Time(isot, scale="utc")[:, np.newaxis]
    lat, lon = float(instants[0][6]), float(instants[0][7])
    site = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
    stars = SkyCoord(ra=ra * u.deg, dec=dec * u.deg, frame="icrs")
    frame = AltAz(obstime=t, location=site, pressure=0 * u.hPa)
    stars.transform_to(frame)  # first call: caches filled
    best = best_cpu = float("inf")
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        altaz = stars.transform_to(AltAz(obstime=t, location=site, pressure=0 * u.hPa))
        altaz.alt.deg, altaz.az.deg
        best = min(best, time.perf_counter() - start)
        best_cpu = min(best_cpu, time.process_time() - start_cpu)
    print(f"astropy AltAz, {len(instants)} instants x {objects} objects: {best:.4f} s wall, {best_cpu:.4f} s CPU "
          f"(best of {runs})")


if __name__ == "__main__":
    main()
