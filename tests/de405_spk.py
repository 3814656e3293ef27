#!/usr/bin/python3
"""JPL's DE405 as a SPICE SPK file for skyfield, from Debian's casacore table.

    tests/de405_spk.py OUTPUT.bsp [TABLE]

Reads the table of casacore-data-jpl-de405 with casacore's own library
(python3-casacore) and writes its Chebyshev series as SPK type 2 segments
through jplephem's DAF writer (python3-jplephem): the barycentres of
Mercury to Pluto and the Sun, the Earth-Moon barycentre, and the Moon and
the Earth about it (JPL's own split of the geocentric Moon by the
Earth-Moon mass ratio).  This reads the table on its own, apart from
tools/de405_convert.py and the programs' reader, so that a comparison with
skyfield on this file checks them too.
"""
import struct
import sys

import numpy as np
from casacore.tables import table
from jplephem.daf import DAF, FTPSTR

DEFAULT_TABLE = "/usr/share/casacore/data/ephemerides/DE405"
J2000 = 2451545.0
DAY_S = 86400.0


def file_record():
    return struct.pack("<8sII60sIII8s603s28s297s", b"DAF/SPK ", 2, 6, b"Tavik test: DE405".ljust(60),
                       2, 2, 0, b"LTL-IEEE", b"\0" * 603, FTPSTR, b"\0" * 297)


def segment(x, mjd, start, ncoef, nsub, scale=1.0):
    """The type 2 array of one JPL item (x: rows of the record without its dates)."""
    length = 32.0 / nsub
    rows = []
    for i, first in enumerate(mjd):
        for k in range(nsub):
            init = (first + 2400000.5 + k * length - J2000) * DAY_S
            radius = length * DAY_S / 2
            c = x[i, start - 3 + k * 3 * ncoef: start - 3 + (k + 1) * 3 * ncoef] * scale
            rows.append(np.concatenate(([init + radius, radius], c)))
    init = (mjd[0] + 2400000.5 - J2000) * DAY_S
    data = np.concatenate(rows + [np.array([init, length * DAY_S, 2 + 3 * ncoef, len(rows)])])
    return init, init + len(rows) * length * DAY_S, data


def write(output, path=DEFAULT_TABLE):
    t = table(path, ack=False, readonly=True)
    keywords = t.getkeywords()
    emrat = float(keywords["EMRAT"])
    mjd = t.getcol("MJD")
    x = t.getcol("x")
    layout = np.asarray(t.getcolkeywords("x")["Description"]).reshape(3, 13)
    with open(output, "w+b") as f:
        f.write(file_record())
        f.write(b"\0" * 1024)  # the first summary record
        f.write(b" " * 1024)   # its names
        daf = DAF(f)
        daf.fward = daf.bward = 2
        daf.free = 3 * 128 + 1
        daf.write_file_record()
        # (target, centre, JPL item, factor)
        pieces = [(n, 0, n, 1.0) for n in range(1, 10)] + [(10, 0, 11, 1.0)]
        pieces += [(301, 3, 10, emrat / (1 + emrat)), (399, 3, 10, -1.0 / (1 + emrat))]
        for target, centre, item, factor in pieces:
            start, ncoef, nsub = (int(v) for v in layout[:, item - 1])
            first, last, data = segment(x, mjd, start, ncoef, nsub, factor)
            name = f"DE405 {target} about {centre}".encode()
            daf.add_array(name, (first, last, target, centre, 1, 2), data)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    write(*sys.argv[1:])
