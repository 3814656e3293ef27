#!/usr/bin/env python3
"""Writes N rows of plausible tavik-calc input: the fourteen fields of a
date and time between 1900 and 2100, a time zone, a place on the Earth and
a star's position, TAB-separated, "." as the decimal separator.  The same
seed gives the same rows.

    gen_rows.py N [--seed S] [--output FILE]
"""

import argparse
import random
import sys


def row(rng: random.Random) -> str:
    zone = rng.randint(-12, 12)
    dec_degrees = rng.randint(-89, 89)
    # The parts of an angle are added as signed numbers: a southern
    # declination usually carries its sign on every part.
    dec_sign = -1 if dec_degrees < 0 or (dec_degrees == 0 and rng.random() < 0.5) else 1
    fields = [
        str(rng.randint(1900, 2100)),
        str(rng.randint(1, 12)),
        str(rng.randint(1, 28)) if rng.random() < 0.9 else f"{rng.uniform(1, 28):.3f}",
        str(rng.randint(0, 23)),
        str(rng.randint(0, 59)) if rng.random() < 0.8 else f"{rng.uniform(0, 60):.2f}",
        str(zone),
        f"{rng.uniform(-66, 70):.4f}",
        f"{rng.uniform(0, 180):.4f}" if zone != 0 or rng.random() < 0.5 else "0",
        str(rng.randint(0, 23)),
        str(rng.randint(0, 59)),
        f"{rng.uniform(0, 60):.1f}",
        str(dec_degrees),
        str(dec_sign * rng.randint(0, 59)),
        f"{dec_sign * rng.uniform(0, 60):.1f}",
    ]
    return "\t".join(fields)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int, help="number of rows")
    parser.add_argument("--seed", type=int, default=20021202, help="random seed (default 20021202)")
    parser.add_argument("--output", "-o", help="output file (default: standard output)")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    out = open(args.output, "w", encoding="ascii", newline="\n") if args.output else sys.stdout
    try:
        chunk = []
        for _ in range(args.count):
            chunk.append(row(rng))
            if len(chunk) == 10000:
                out.write("\n".join(chunk) + "\n")
                chunk.clear()
        if chunk:
            out.write("\n".join(chunk) + "\n")
    finally:
        if out is not sys.stdout:
            out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
