#!/usr/bin/python3
"""Writes JPL's DE405 as Tavik's ephemeris file, from Debian's casacore table.

    tools/de405_convert.py [TABLE] OUTPUT

TABLE is the casacore table of Debian's casacore-data-jpl-de405 (default
/usr/share/casacore/data/ephemerides/DE405), read with casacore's own
library (Debian python3-casacore, /usr/bin/python3).  OUTPUT gets the
Chebyshev coefficients of the eleven bodies (Mercury to Pluto, the
Earth-Moon barycentre as JPL's item 3, the geocentric Moon, the Sun); the
nutations and librations are left out.  The build runs this once; the
programs map the file (sky/ephemeris.h describes its layout, which this
writes).

The casacore table holds one row per JPL record: MJD, the record's first
instant (TDB, days), and x, JPL's record without its two leading dates
(the item k of the column keyword Description is at x[start - 3]).
"""
import struct
import sys

import numpy as np
from casacore.tables import table

DEFAULT_TABLE = "/usr/share/casacore/data/ephemerides/DE405"
MAGIC = b"TAVIKEPH"
VERSION = 1
ITEMS = 11           # Mercury .. Sun
HEADER_BYTES = 256   # header, then the records (little-endian doubles)


def convert(path, output):
    t = table(path, ack=False, readonly=True)
    keywords = t.getkeywords()
    if int(keywords["DENUM"]) != 405:
        raise SystemExit(f"{path}: DENUM {keywords['DENUM']}, not 405")
    mjd = t.getcol("MJD")
    x = t.getcol("x")
    layout = np.asarray(t.getcolkeywords("x")["Description"]).reshape(3, 13)
    step = float(keywords["dMJD"])
    if len(mjd) < 2 or not np.all(np.diff(mjd) == step):
        raise SystemExit(f"{path}: records not contiguous every {step} days")

    # Items 1..11 as (start within the stored record, coefficients, sub-intervals).
    items = []
    for k in range(ITEMS):
        start, ncoef, nsub = (int(v) for v in layout[:, k])
        items.append((start - 3, ncoef, nsub))
    width = items[-1][0] + 3 * items[-1][1] * items[-1][2]
    for start, ncoef, nsub in items:
        if start < 0 or start + 3 * ncoef * nsub > width:
            raise SystemExit(f"{path}: unexpected record layout {layout.tolist()}")

    header = bytearray(HEADER_BYTES)
    fields = struct.pack("<8sIIddIIdd", MAGIC, VERSION, int(keywords["DENUM"]),
                         2400000.5 + float(mjd[0]), step, len(mjd), width,
                         float(keywords["AU"]), float(keywords["EMRAT"]))
    fields += b"".join(struct.pack("<III", *item) for item in items)
    header[:len(fields)] = fields
    records = np.ascontiguousarray(x[:, :width], dtype="<f8")
    if not np.all(np.isfinite(records)):
        raise SystemExit(f"{path}: coefficients not finite")
    with open(output, "wb") as out:
        out.write(header)
        out.write(records.tobytes())


def main(argv):
    if len(argv) == 2:
        convert(DEFAULT_TABLE, argv[1])
    elif len(argv) == 3:
        convert(argv[1], argv[2])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
