// JPL's Development Ephemeris DE405: barycentric positions and velocities of
// the Sun, the Moon, the planets and the Earth from its Chebyshev
// coefficients, read from Tavik's ephemeris file (tools/de405_convert.py
// writes it once from Debian's casacore-data-jpl-de405; the programs map
// it).
//
// The file, little-endian throughout:
//    bytes 0-7      "TAVIKEPH"
//    8-11, 12-15    format version (1), JPL's ephemeris number (405)
//    16-23          Julian Date (TDB) of the first record's start
//    24-31          days per record (32)
//    32-35, 36-39   number of records, doubles per record
//    40-47, 48-55   the au (km), the Earth-Moon mass ratio
//    56-187         for each of JPL's items 1-11 (Mercury, Venus, the
//                   Earth-Moon barycentre, Mars to Pluto, the geocentric
//                   Moon, the Sun) three 32-bit numbers: its first
//                   coefficient's index within a record, coefficients per
//                   component, sub-intervals per record
//    256-           the records, contiguous in time: for each item, each
//                   sub-interval, x, y, z, the coefficients of Chebyshev
//                   polynomials T0, T1, ... in km, on the sub-interval
//                   mapped to [-1, 1]
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavik {

// JPL's items, in the file's order.  Mars to Pluto are the barycentres of
// their systems; Mercury and Venus have no moons.
enum class EphemerisItem : std::uint8_t {
    Mercury, Venus, EarthMoon, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, GeocentricMoon, Sun
};

// Which ephemeris gave a position.
enum class EphemerisSource : std::uint8_t {
    Erfa,   // ERFA's theories: eraEpv00, eraMoon98, eraPlan94
    De405,  // JPL's DE405 (this file)
};

// "erfa" or "de405", as the option --ephemeris and the column `ephemeris`
// write them.
const char* EphemerisSourceName(EphemerisSource source);

class Ephemeris {
public:
    // Maps the ephemeris file at `path`; nullptr and a message in `error`
    // when it cannot be opened or is not such a file (wrong magic, version,
    // size or layout).
    static std::shared_ptr<const Ephemeris> Open(const std::string& path, std::string& error);

    // Where the programs look for the file: DIR/../share/tavik/de405.eph,
    // DIR the running program's folder (the installed tree and the build
    // tree alike), then the installed data folder compiled in.  The first
    // that exists, or the last when none does.
    static std::string DefaultPath();

    // Open(DefaultPath()): the programs' DE405, or null and why in `error`.
    static std::shared_ptr<const Ephemeris> OpenInstalled(std::string& error);

    // The one line a program (`program`, "tavik-calc") writes on standard
    // error without it: that the bodies come from ERFA's theories, why
    // (`error`), and that installing casacore-data-jpl-de405 brings DE405.
    static std::string MissingNote(const char* program, const std::string& error);

    ~Ephemeris();
    Ephemeris(const Ephemeris&) = delete;
    Ephemeris& operator=(const Ephemeris&) = delete;

    // The span of the records (Julian Dates, TDB).
    double FirstJd() const noexcept { return first_; }
    double LastJd() const noexcept { return first_ + step_ * static_cast<double>(records_); }

    // True when TT (tt1 + tt2, Julian Date) lies at least a day inside the
    // span: room for the light time of the farthest planet and for the
    // nodes around an instant that the callers interpolate between.
    bool Covers(double tt1, double tt2) const noexcept;

    // An item's position (au) and velocity (au/d) at TDB (tdb1 + tdb2,
    // Julian Date), barycentric (BCRS) but for the geocentric Moon.
    //
    // Notes:
    // 1) The record holding the instant, the sub-interval within it, and
    //    the Chebyshev series and its derivative (Clenshaw's recurrence).
    //    An instant outside the span takes the nearest record's series
    //    (extrapolated: callers ask Covers first).
    // 2) Units: JPL's km and days, divided by the file's au.
    void Item(EphemerisItem item, double tdb1, double tdb2, double pv[2][3]) const noexcept;

    // The Earth's and the Moon's barycentric position and velocity at TDB:
    // the Earth-Moon barycentre less (plus) the geocentric Moon divided by
    // 1 + 1/mu (1 + mu), mu the Earth-Moon mass ratio.  `moon` may be null.
    void EarthAndMoon(double tdb1, double tdb2, double earth[2][3], double moon[2][3]) const noexcept;

    // The Earth as eraEpv00 gives it, from this ephemeris at TDB: the
    // heliocentric and barycentric position (au) and velocity (au/d).
    void Earth(double tdb1, double tdb2, double heliocentric[2][3], double barycentric[2][3]) const noexcept;

    // TDB - TT (days) at TT, at the geocentre: ERFA's eraDtdb with the
    // observer at the Earth's centre (the site's terms are below 3
    // microseconds, a few millimetres of the Moon's motion), from the table
    // of slow terms over its span (tables/slow_terms.h: within 1e-9 s of
    // eraDtdb, some tens of ns), from eraDtdb beyond (some 8 us).
    static double TdbMinusTt(double tt1, double tt2) noexcept;

private:
    Ephemeris() = default;

    struct Layout {
        std::uint32_t start, coefficients, intervals;
    };
    static constexpr int kItems = 11;

    const void* map_ = nullptr;
    std::size_t mapBytes_ = 0;
    const double* coefficients_ = nullptr;
    double first_ = 0.0, step_ = 32.0;
    std::uint32_t records_ = 0, width_ = 0;
    double au_ = 1.0, earthMoonRatio_ = 1.0;
    Layout layout_[kItems]{};
};

}  // namespace tavik
