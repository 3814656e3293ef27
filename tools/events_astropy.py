#!/usr/bin/python3
"""tavik-calc --events against Astropy with the same definitions.

    tools/events_astropy.py TAVIK-CALC

Runs tavik-calc --events over a fixed set of rows (stars at every
declination and at high latitudes, the Sun with its twilights, the Moon,
planets) and finds the same events with Astropy 5.2 (offline): the window
scanned every 5 minutes, each change bisected to 0.005 s, on
  - the geometric altitude of AltAz with pressure 0 (a star from ICRS, a
    body from get_body's built-in ephemeris, eraEpv00, eraMoon98 and
    eraPlan94), crossing -0.5667 degrees, for the Sun and the Moon minus
    their topocentric semidiameter (radii 695,700 km and 1,737.4 km);
  - the Sun's centre at -6, -12, -18 degrees for the twilights;
  - the hour angle of HADec (pressure 0) crossing 0 upwards for the
    transit.
UT1 - UTC is 0 on both sides (tavik-calc's default without --eop), and
Astropy keeps its polar motion (the mean pole after its table, 0.3"),
which moves a crossing where the altitude changes slowly: at latitude 89.5
the Sun's altitude at -6 degrees changes by 0.13" a second.  So the rows of
EOP_ROWS, inside the IERS table Debian's Astropy installs, run with
tavik-calc --eop on that table and Astropy's own UT1 - UTC and polar
motion from it: the same Earth orientation on both sides.  Every event of
every row has a limit: 2 s for stars and the Sun, 5 s for the Moon and the
planets, and on the rows without --eop an allowance for the pole besides:
the time a 0.5" move of the crossing takes at the event's rate (0.5" over
the altitude's rate for a rise, set or twilight, 0.5" tan(latitude) over
the hour angle's for a transit), since Astropy's mean pole may lie that far
from tavik-calc's (none).  Prints the largest difference of each kind of
event and object in seconds, the largest share of its limit, and exits 1
when an event is found on one side only or any difference is over its
limit.
"""
import subprocess
import sys
import warnings

import numpy as np
from astropy import units as u
from astropy.coordinates import AltAz, EarthLocation, HADec, SkyCoord, get_body, solar_system_ephemeris
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = "ignore"
warnings.simplefilter("ignore")  # dubious years, the mean pole beyond the bundled table
solar_system_ephemeris.set("builtin")

HORIZON = -0.5667
RADIUS_KM = {"sun": 695700.0, "moon": 1737.4}
COLUMNS = ["rise", "transit", "set", "civil_dusk", "nautical_dusk", "astro_dusk", "astro_dawn",
           "nautical_dawn", "civil_dawn"]

# year month day hour minute zone latitude longitude object (RA hours and
# Dec degrees, or a body)
ROWS = [
    (2002, 12, 2, 21, 30, -5, 40, -75, (5.58814, -5.39111)),
    (2027, 3, 14, 12, 0, 1, 50, 10, (5.58814, -5.39111)),
    (2027, 3, 14, 12, 0, 10, -33.9, 151.2, (18.6, -60.0)),
    (2027, 1, 10, 12, 0, 1, 70, 20, (18.5, -19.0)),
    (2027, 6, 21, 12, 0, 1, 65, 25, (13.0, -24.5)),
    (2027, 9, 1, 12, 0, -3, -75, -60, (2.0, 14.5)),
    (2027, 3, 14, 12, 50, 1, 50, 10, (5.58814, -5.39111)),
    (2016, 12, 31, 12, 0, 1, 48, 11, (13.0, 10.0)),
    (2027, 6, 21, 12, 0, 1, 60, 10, "sun"),
    (2027, 12, 21, 12, 0, 1, 50, 10, "sun"),
    (2027, 3, 20, 12, 0, -3, -64, -60, "sun"),
    (2027, 10, 8, 0, 0, 0, 89.5, 0, "sun"),
    (2027, 6, 26, 12, 0, 1, 50, 10, "moon"),
    (2027, 6, 4, 12, 0, 1, 50, 10, "moon"),
    (2027, 3, 2, 18, 0, -3, -65, -60, "moon"),
    (2027, 6, 21, 12, 0, 1, 50, 10, "jupiter"),
    (2027, 6, 21, 12, 0, 1, 50, 10, "venus"),
    (2027, 6, 21, 12, 0, 1, 50, 10, "mars"),
    (2027, 6, 21, 12, 0, 1, 50, 10, "saturn"),
]
EOP_FILE = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
EOP_ROWS = [
    (2021, 10, 8, 0, 0, 0, 89.5, 0, "sun"),
    (2021, 3, 25, 0, 0, 0, -89.5, 0, "sun"),
    (2021, 6, 21, 12, 0, 1, 65, 25, (13.0, -24.5)),
    (2021, 6, 21, 12, 0, 1, 50, 10, "moon"),
]


def row_text(r):
    obj = r[8]
    fields = [str(x) for x in r[:8]]
    if isinstance(obj, str):
        return "\t".join(fields + [obj])
    return "\t".join(fields + [repr(obj[0]), "0", "0", repr(obj[1]), "0", "0"])


def parse_time(text):
    """An ISO 8601 local time with offset as a UTC Time (a leap second as :60)."""
    local, sign, offset = text[:19], text[19], text[20:]
    parts = [int(x) for x in offset.split(":")]
    seconds = parts[0] * 3600 + parts[1] * 60 + (parts[2] if len(parts) > 2 else 0)
    zone = (-1 if sign == "-" else 1) * seconds
    leap = local.endswith(":60")
    t = Time(local[:17] + ("59" if leap else local[17:]), scale="utc") - zone * u.s
    return t + (1 * u.s if leap else 0 * u.s)


class Night:
    def __init__(self, r, eop=False):
        self.r = r
        self.eop = eop
        y, mo, d, h, mi, zone, lat, lon, obj = r
        self.location = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, 0 * u.m)
        start = Time(f"{y:04d}-{mo:02d}-{d:02d}T00:00:00", scale="utc") + (h + mi / 60 - zone) * u.hour
        end = Time(f"{y:04d}-{mo:02d}-{d:02d}T00:00:00", scale="utc") + 1 * u.day + (h + mi / 60 - zone) * u.hour
        # Count in TAI: a window across a leap second is 86,401 s.
        self.start = start.tai
        self.length = (end.tai - start.tai).to_value(u.s)
        self.obj = obj

    def places(self, seconds):
        t = self.start + np.asarray(seconds) * u.s
        t = Time(t.utc)
        if not self.eop:
            t.delta_ut1_utc = np.zeros(t.shape)
        if isinstance(self.obj, str):
            with solar_system_ephemeris.set("builtin"):
                target = get_body(self.obj, t, self.location)
        else:
            target = SkyCoord(self.obj[0] * 15 * u.deg, self.obj[1] * u.deg, frame="icrs")
        altaz = target.transform_to(AltAz(obstime=t, location=self.location, pressure=0 * u.hPa))
        hadec = target.transform_to(HADec(obstime=t, location=self.location, pressure=0 * u.hPa))
        alt = altaz.alt.to_value(u.deg)
        sd = np.zeros_like(alt)
        if self.obj in RADIUS_KM:
            sd = np.degrees(np.arcsin(RADIUS_KM[self.obj] / altaz.distance.to_value(u.km)))
        ha = hadec.ha.wrap_at(180 * u.deg).to_value(u.rad)
        return alt, sd, ha

    def events(self):
        grid = np.linspace(0, self.length, 289)
        alt, sd, ha = self.places(grid)
        found = {}
        targets = [("rise", "set", HORIZON, True)]
        if self.obj == "sun":
            targets += [("civil_dawn", "civil_dusk", -6.0, False), ("nautical_dawn", "nautical_dusk", -12.0, False),
                        ("astro_dawn", "astro_dusk", -18.0, False)]
        brackets = []  # (name, low, high, kind, value, upwards)
        for up_name, down_name, value, limb in targets:
            h = alt + (sd if limb else 0)
            above = h > value
            for k in range(len(grid) - 1):
                if above[k] != above[k + 1]:
                    name = up_name if above[k + 1] else down_name
                    if name not in [b[0] for b in brackets]:
                        brackets.append((name, grid[k], grid[k + 1], "limb" if limb else "centre", value,
                                         bool(above[k + 1])))
        for k in range(len(grid) - 1):
            if ha[k] < 0 <= ha[k + 1] < 1:
                brackets.append(("transit", grid[k], grid[k + 1], "ha", 0.0, True))
                break
        if not brackets:
            return found
        low = np.array([b[1] for b in brackets])
        high = np.array([b[2] for b in brackets])
        while np.max(high - low) > 0.005:
            mid = 0.5 * (low + high)
            alt, sd, ha = self.places(mid)
            for i, (name, _, _, kind, value, upwards) in enumerate(brackets):
                if kind == "ha":
                    past = 0 <= ha[i] < 1
                else:
                    h = alt[i] + (sd[i] if kind == "limb" else 0)
                    past = (h > value) == upwards
                if past:
                    high[i] = mid[i]
                else:
                    low[i] = mid[i]
        for i, b in enumerate(brackets):
            found[b[0]] = (self.start + 0.5 * (low[i] + high[i]) * u.s, 0.5 * (low[i] + high[i]), b[3])
        return found

    def allowance(self, seconds, kind):
        """The time a 0.5" move of the event takes at its rate (s)."""
        pole = 0.5 / 3600.0  # degrees
        alt, sd, ha = self.places([seconds - 30.0, seconds + 30.0])
        if kind == "ha":
            rate = abs(np.degrees(np.unwrap(ha))[1] - np.degrees(np.unwrap(ha))[0]) / 60.0
            return pole * abs(np.tan(np.radians(self.r[6]))) / max(rate, 1e-9)
        h = alt + (sd if kind == "limb" else 0)
        return pole / max(abs(h[1] - h[0]) / 60.0, 1e-9)


def compare(calc, rows, options, eop, worst, share):
    text = "".join(row_text(r) + "\n" for r in rows)
    # ERFA's theories for the bodies, as Astropy's built-in ephemeris (DE405,
    # tavik-calc's default where installed, is tools/events_skyfield.py's).
    out = subprocess.run([calc, "--events", "--ephemeris", "erfa", "--columns=" + ",".join(COLUMNS)] + options,
                         input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    failed = False
    for r, line in zip(rows, out):
        kind = "star" if not isinstance(r[8], str) else r[8]
        ref = Night(r, eop).events()
        for name, value in zip(COLUMNS, line.split("\t")):
            if name not in ref and value == "":
                continue
            if (name in ref) != (value != ""):
                print(f"{kind} {r[:8]}: {name} only on one side: tavik '{value}', astropy {ref.get(name)}")
                failed = True
                continue
            when, seconds, event_kind = ref[name]
            difference = (parse_time(value).tai - when.tai).to_value(u.s)
            group = (kind if kind in ("star", "sun", "moon") else "planets",
                     "transit" if name == "transit" else "twilight" if "_" in name else "rise/set",
                     "--eop" if eop else "")
            limit = 2.0 if group[0] in ("star", "sun") else 5.0
            if not eop:
                limit += Night(r, eop).allowance(seconds, event_kind)
            # Times are written to the second: half of one more.
            limit += 0.5
            if abs(difference) > limit:
                print(f"{kind} {r[:8]}: {name} differs by {difference:.3f} s, over its limit of {limit:.3f} s")
                failed = True
            worst[group] = max(worst.get(group, 0.0), abs(difference))
            share[group] = max(share.get(group, 0.0), abs(difference) / limit)
    return failed


def main():
    calc = sys.argv[1]
    worst, share = {}, {}
    failed = compare(calc, ROWS, [], False, worst, share)
    failed = compare(calc, EOP_ROWS, ["--eop", EOP_FILE], True, worst, share) or failed
    for (kind, event, eop), value in sorted(worst.items()):
        print(f"{kind:8} {event:9} {eop:6} largest |tavik - astropy| {value:6.3f} s, "
              f"{100 * share[(kind, event, eop)]:5.1f}% of its limit at most")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
