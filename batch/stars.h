// The named stars tavik-calc knows (--precise, --events, --list-stars): the
// brightest named stars and all the navigational stars, each with its ICRS
// place at epoch J2000.0 and its space motion (batch/startable.inc, written
// by tools/stars/make_star_table.py, which names the catalogues).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavik {

struct NamedStar {
    std::string_view name;     // the IAU name
    std::string_view aliases;  // other spellings, separated by "|"; may be empty
    int hip;                   // Hipparcos number
    std::string_view bayer;    // Bayer designation (UTF-8)
    double raDeg, decDeg;      // ICRS at epoch J2000.0 (degrees)
    double pmRaCosDec, pmDec;  // proper motion, mas/yr (RA's times cos Dec)
    double parallax;           // mas
    double radialVelocity;     // km/s, receding positive
    double vMag;               // V magnitude
};

// All of them, sorted by name (ASCII, case ignored).
std::span<const NamedStar> NamedStars() noexcept;

// The star called `name` or one of its aliases, ASCII case ignored, an
// underscore taken as a space, spaces at the ends ignored and a run of them
// taken as one ("rigil_kentaurus", "RIGIL  KENTAURUS"); null when none is.
const NamedStar* FindStar(std::string_view name) noexcept;

// --list-stars: a header line, then one TAB-separated line a star (name,
// RA deg, Dec deg, pm RA*cos Dec, pm Dec, parallax, radial velocity, V,
// HIP, Bayer, aliases), the numbers with "." as decimal separator.
std::string StarListText();

}  // namespace tavik
