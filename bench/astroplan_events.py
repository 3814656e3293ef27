#!/usr/bin/python3
"""Astroplan's rise, set and transit against tavik-calc --events, for
bench/events_bench.sh.

    bench/astroplan_events.py TAVIK-CALC [STARS] [NIGHTS]

STARS random stars (default 20) over NIGHTS nights (default 5) from noon at
latitude 50, longitude 10, zone 1.  Times astroplan 0.7's
Observer.target_rise_time, target_set_time and target_meridian_transit_time
(which="next", horizon -0.5667 degrees, pressure 0, its default grid of 150
points; offline IERS, UT1 - UTC 0 as tavik-calc without --eop) for every
star and night, and tavik-calc --events on the same rows; prints the time per
object-night of each, their ratio, and how far astroplan's times are from
tavik-calc's.
"""
import random
import subprocess
import sys
import time
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import EarthLocation, SkyCoord
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = "ignore"
warnings.simplefilter("ignore")
from astroplan import FixedTarget, Observer  # noqa: E402  (after the IERS settings)


def main():
    calc = sys.argv[1]
    stars = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    nights = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rng = random.Random(3)
    # Stars that rise and set at latitude 50.
    objects = [(rng.uniform(0, 24), rng.uniform(-35, 35)) for _ in range(stars)]
    observer = Observer(location=EarthLocation.from_geodetic(10 * u.deg, 50 * u.deg, 0 * u.m), pressure=0 * u.hPa)
    start = Time("2027-03-14T11:00:00", scale="utc")
    horizon = -0.5667 * u.deg

    began = time.process_time()
    wall = time.perf_counter()
    planned = []
    for ra, dec in objects:
        target = FixedTarget(SkyCoord(ra * 15 * u.deg, dec * u.deg))
        for night in range(nights):
            t = start + night * u.day
            t.delta_ut1_utc = 0.0
            planned.append((observer.target_rise_time(t, target, which="next", horizon=horizon),
                            observer.target_meridian_transit_time(t, target, which="next"),
                            observer.target_set_time(t, target, which="next", horizon=horizon)))
    astroplan_cpu = time.process_time() - began
    astroplan_wall = time.perf_counter() - wall

    text = "".join(f"2027\t3\t14\t12\t0\t1\t50\t10\t{ra!r}\t0\t0\t{dec!r}\t0\t0\n" for ra, dec in objects)
    wall = time.perf_counter()
    out = subprocess.run([calc, "--events", "--jobs", "1", "--nights", str(nights), "--columns=rise,transit,set"],
                         input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    tavik_wall = time.perf_counter() - wall

    differences, other = [], 0
    for line, events in zip(out, planned):
        for text_time, reference in zip(line.split("\t"), events):
            if text_time and not np.ma.is_masked(reference.jd):
                local = Time(text_time[:19], scale="utc") - 1 * u.hour
                difference = abs((local - reference).to_value(u.s))
                # astroplan's "next" on its grid of 150 points can miss an
                # event just after the start and give the one a day later.
                if difference > 3600:
                    other += 1
                else:
                    differences.append(difference)
    count = stars * nights
    print(f"astroplan  {astroplan_wall / count * 1e3:9.2f} ms per object-night (wall), "
          f"{astroplan_cpu / count * 1e3:.2f} ms CPU; {count} object-nights")
    print(f"tavik-calc {tavik_wall / count * 1e3:9.4f} ms per object-night (wall, one job, process and text "
          f"included)")
    print(f"ratio      {astroplan_wall / tavik_wall:9.0f} x")
    print(f"astroplan's times against tavik-calc's: median {np.median(differences):.1f} s, largest "
          f"{max(differences):.1f} s; {other} of {len(differences) + other} another day's event")


if __name__ == "__main__":
    main()
