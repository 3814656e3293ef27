#!/usr/bin/env python3
"""Rows for tavik-calc --precise benchmarks.

    gen_precise_rows.py plan|track|random [--rows N] [--seed S] --output FILE

plan    1,000 objects x 100 instants 6 min apart (one night at La Palma,
        2 January 2027 from 20:00 UTC), grouped by instant: 100,000 rows
track   Vega every 10 s from the same night on (250,000 rows: 29 nights)
random  random instants 1800-2200 (or --years FROM TO), places and objects,
        in no order (default 100,000 rows)
"""
import argparse
import math
import random


def civil(jd):
    """UTC Julian day -> (year, month, day, hours, minutes with fraction)."""
    z = math.floor(jd + 0.5)
    f = jd + 0.5 - z
    a = z
    if z >= 2299161:
        alpha = math.floor((z - 1867216.25) / 36524.25)
        a = z + 1 + alpha - math.floor(alpha / 4)
    b = a + 1524
    c = math.floor((b - 122.1) / 365.25)
    d = math.floor(365.25 * c)
    e = math.floor((b - d) / 30.6001)
    day = b - d - math.floor(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    minutes = round(f * 1440.0, 6)
    return year, month, day, int(minutes // 60), minutes - 60 * (minutes // 60)


def instant_fields(jd):
    y, mo, d, h, mi = civil(jd)
    return [str(y), str(mo), str(d), str(h), f"{mi:.6f}".rstrip("0").rstrip("."), "0"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["plan", "track", "random"])
    parser.add_argument("--rows", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--years", type=int, nargs=2, default=[1800, 2200], metavar=("FROM", "TO"))
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    site = ["28.7606", "-17.8816"]
    start = 2461407.5 + 20 / 24  # 2027-01-01 20:00 UTC
    with open(args.output, "w") as out:
        if args.kind == "plan":
            objects = []
            for _ in range(1000):
                dec = math.degrees(math.asin(rnd.uniform(-1, 1)))
                objects.append([str(rnd.randrange(24)), str(rnd.randrange(60)), f"{rnd.uniform(0, 60):.1f}",
                                f"{dec:.5f}", "0", "0"])
            for k in range(100):
                head = "\t".join(instant_fields(start + k * 6 / 1440) + site)
                for o in objects:
                    out.write(head + "\t" + "\t".join(o) + "\n")
        elif args.kind == "track":
            for k in range(args.rows or 250000):
                out.write("\t".join(instant_fields(start + k * 10 / 86400) + site +
                                    ["18", "36", "56.3", "38", "47", "1.3"]) + "\n")
        else:
            for _ in range(args.rows or 100000):
                y = rnd.randrange(args.years[0], args.years[1])
                fields = [str(y), str(rnd.randrange(1, 13)), str(rnd.randrange(1, 29)), str(rnd.randrange(24)),
                          f"{rnd.uniform(0, 60):.3f}", str(rnd.randrange(-12, 15)), f"{rnd.uniform(-89, 89):.4f}",
                          f"{rnd.uniform(-180, 180):.4f}", f"{rnd.uniform(0, 24):.6f}", "0", "0",
                          f"{math.degrees(math.asin(rnd.uniform(-1, 1))):.5f}", "0", "0"]
                out.write("\t".join(fields) + "\n")


if __name__ == "__main__":
    main()
