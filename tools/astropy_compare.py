#!/usr/bin/python3
"""tavik-calc --precise against Astropy's observed places (Debian: python3-astropy).

    tools/astropy_compare.py TAVIK-CALC [ROWS [SEED]]     (defaults 2000 and 1)

Random rows from 1963 to 2022 (the span of the IERS-B table Astropy ships,
used offline), anywhere on Earth, objects above 5 degrees, no refraction.
Astropy applies the IERS values of UT1 - UTC and of polar motion; --precise
takes DUT1 from --dut1 and polar motion as 0.  The rows are compared twice:
with DUT1 0 (as a user without a bulletin gets) and with each row's DUT1
from the same table passed as --dut1, which leaves polar motion as the only
difference of model input.
"""
import math
import random
import subprocess
import sys

import numpy as np
from astropy import units as u
from astropy.coordinates import AltAz, EarthLocation, SkyCoord
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False


def rows(count, seed):
    rnd = random.Random(seed)
    out = []
    while len(out) < count:
        jd = 2438395.5 + rnd.uniform(0, 59900 - 38395)  # 1963-09 .. 2022-11 (MJD 38395 .. 59900)
        lat = rnd.uniform(-70, 70)
        lon = rnd.uniform(-180, 180)
        ra = rnd.uniform(0, 24)
        dec = math.degrees(math.asin(rnd.uniform(-1, 1)))
        out.append((jd, lat, lon, ra, dec))
    return out


def line(row):
    jd, lat, lon, ra, dec = row
    t = Time(jd, format="jd", scale="utc")
    y, mo, d, h, mi, s = t.ymdhms
    minutes = mi + s / 60.0
    return "\t".join([str(y), str(mo), str(d), str(h), repr(minutes), "0", repr(lat), repr(lon),
                      repr(ra), "0", "0", repr(dec), "0", "0"])


def run(calc, lines, dut1=0.0):
    result = subprocess.run([calc, "--precise", "--dut1", repr(dut1)], input="\n".join(lines) + "\n",
                            capture_output=True, text=True, env={"LC_ALL": "C"})
    return [[float(x) for x in out.split("\t")] for out in result.stdout.splitlines()]


def stats(name, values):
    v = np.sort(np.abs(np.asarray(values)))
    print(f"  {name:44} {np.median(v):10.4f} {v[int(0.95 * (len(v) - 1))]:10.4f} {v[-1]:10.4f} {len(v):6d}")


def main():
    calc = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    candidates = rows(count * 3, seed)
    lines = [line(r) for r in candidates]
    jd = np.array([float(o[0]) for o in run(calc, lines)])
    t = Time(jd, format="jd", scale="utc")
    lat = np.array([r[1] for r in candidates])
    lon = np.array([r[2] for r in candidates])
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
    star = SkyCoord(ra=np.array([r[3] for r in candidates]) * 15 * u.deg,
                    dec=np.array([r[4] for r in candidates]) * u.deg, frame="icrs")
    altaz = star.transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
    keep = np.nonzero(altaz.alt.deg > 5)[0][:count]
    last = t[keep].sidereal_time("apparent", longitude=lon[keep] * u.deg).hour
    dut1 = t[keep].delta_ut1_utc

    ours0 = run(calc, [lines[k] for k in keep])
    ours1 = [run(calc, [lines[k]], float(d))[0] for k, d in zip(keep, dut1)]

    print(f"astropy {__import__('astropy').__version__}: {len(keep)} rows, seed {seed}; "
          f"|DUT1| up to {np.max(np.abs(dut1)):.3f} s")
    print(f"  {'':44} {'median':>10} {'p95':>10} {'max':>10} {'n':>6}")
    for name, ours in (("DUT1 0", ours0), ("DUT1 from IERS-B", ours1)):
        o = np.array(ours)
        alt_ref = altaz.alt.deg[keep]
        az_ref = altaz.az.deg[keep]
        d_last = ((o[:, 2] - last + 12) % 24 - 12) * 3600
        d_alt = (o[:, 3] - alt_ref) * 3600
        d_az = ((o[:, 4] - az_ref + 180) % 360 - 180) * np.cos(np.radians(alt_ref)) * 3600
        print(f" {name}:")
        stats("sidereal time (s of time)", d_last)
        stats("altitude (arcsec)", d_alt)
        stats("azimuth x cos(altitude) (arcsec)", d_az)


if __name__ == "__main__":
    main()
