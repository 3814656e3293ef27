#!/usr/bin/env python3
"""Writes N rows of plausible tavik-calc input: the fourteen fields of a
date and time between 1900 and 2100, a time zone, a place on the Earth and
a star's position, TAB-separated, "." as the decimal separator.  The same
seed gives the same rows.

    gen_rows.py N [--seed S] [--output FILE] [--mixed] [--comma]

--mixed: about a third of the rows are failing or absurd instead (empty,
blank and malformed fields, values beyond the double range, huge dates,
zeniths and meridians, too many or too few fields, CRs, bytes above 127,
NULs, two lines longer than 256 KiB), and the last line has no line end.
--comma: the decimal separator of most rows is "," (rows left with "."
then fail in a comma locale, as they should).
--sky: rows for --precise and --events as well: a quarter name a body of
the solar system in the right ascension field, latitudes reach the poles,
and some instants fall on days with a leap second.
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


# Field texts that fail, or that drive the calculation to its edges.
ODD_TEXTS = [
    "", " ", "  ", "abc", "1e400", "-1e400", "1e-400", "1e19", "-1e19", "1e5000", "1e4999", "1e500",
    "1e0500", "nan", "NAN", "INF", "-inf", ".", "5.", ".5", "1e", "1e+", "1E-", "+", "-", " 12.5 ",
    "1,5", "0x10", "1e308", "-1e308", "9e307", "1.7976931348623157e308", "12345678901234567890123",
    "0.000000000000000000001", "-0", "0", "3000000000", "-3000000000", "2147483648", "1e12", "-1e12",
    "2.5e16", "1e16", "9007199254740993", "1e300", "4.9e-324", "1..2", "--1", "+-1", "1e-4999",
    "99999999999999999999", "0.1e1", "1e1e1", "\xe9t\xe9", "\xc3\xa9", "12\x0034", "5 5", "1 ",
    "00000000000000000000000000001", "1" + "0" * 40, "0." + "0" * 40 + "1", "24", "-24", "48", "90",
    "-90", "360", "1.5708", "57.29577951",
]


BODIES = ["sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "Moon", "SUN"]
LEAP_DAYS = [(1972, 6, 30), (1998, 12, 31), (2005, 12, 31), (2008, 12, 31), (2012, 6, 30), (2015, 6, 30),
             (2016, 12, 31), (2017, 1, 1)]


def sky_row(rng: random.Random) -> str:
    """A row for the sky modes: a body, a polar site, a leap second."""
    fields = row(rng).split("\t")
    if rng.random() < 0.3:
        fields[6] = f"{rng.uniform(-90, 90):.4f}"
    if rng.random() < 0.1:
        year, month, day = rng.choice(LEAP_DAYS)
        fields[0], fields[1], fields[2] = str(year), str(month), str(day)
        fields[3], fields[4], fields[5] = "23", str(rng.randint(0, 59)), "0"
    if rng.random() < 0.25:
        fields[8:] = [rng.choice(BODIES)]
    return "\t".join(fields)


def odd_row(rng: random.Random) -> str:
    """A failing or absurd row."""
    kind = rng.random()
    if kind < 0.05:
        return ""
    if kind < 0.10:
        fields = row(rng).split("\t")
        return "\t".join(fields[: rng.randint(1, 13)])
    if kind < 0.15:
        return row(rng) + "\t" * rng.randint(1, 3) + ("x" if rng.random() < 0.5 else "")
    if kind < 0.20:
        return row(rng) + rng.choice(["\r", "\r\r", " \r", "\r "])
    if kind < 0.30:
        # An object at the zenith or on the meridian: equal declination and
        # latitude, right ascension near the sidereal time.
        fields = row(rng).split("\t")
        lat = rng.choice(["40", "51.5", "52.2", "0", "-33.9", "90", "-90", "89.99"])
        fields[6] = lat
        fields[11], fields[12], fields[13] = lat, "0", "0"
        fields[8], fields[9], fields[10] = str(rng.randint(0, 23)), str(rng.randint(0, 59)), "0"
        return "\t".join(fields)
    fields = row(rng).split("\t")
    for _ in range(rng.randint(1, 3)):
        fields[rng.randrange(14)] = rng.choice(ODD_TEXTS)
    return "\t".join(fields)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int, help="number of rows")
    parser.add_argument("--seed", type=int, default=20021202, help="random seed (default 20021202)")
    parser.add_argument("--output", "-o", help="output file (default: standard output)")
    parser.add_argument("--mixed", action="store_true", help="a third failing or absurd rows")
    parser.add_argument("--comma", action="store_true", help="',' as the decimal separator in most rows")
    parser.add_argument("--sky", action="store_true", help="bodies, polar sites, leap seconds (--precise, --events)")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    long_rows = {args.count // 3, 2 * args.count // 3} if args.mixed else set()
    out = open(args.output, "w", encoding="latin-1", newline="\n") if args.output else sys.stdout
    try:
        chunk = []
        for index in range(args.count):
            if index in long_rows:
                text = "1" * 300000 if index == args.count // 3 else "2002\t" + " " * 300000 + "12"
            elif args.mixed and rng.random() < 0.33:
                text = odd_row(rng)
            else:
                text = sky_row(rng) if args.sky else row(rng)
            if args.comma and rng.random() < 0.9:
                text = text.replace(".", ",")
            chunk.append(text)
            if len(chunk) == 10000:
                out.write("\n".join(chunk) + "\n")
                chunk.clear()
        if chunk:
            out.write("\n".join(chunk) + ("" if args.mixed else "\n"))
    finally:
        if out is not sys.stdout:
            out.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
