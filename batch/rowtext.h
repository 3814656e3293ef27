// The texts of a --precise or --events row: how a line splits into its
// fields, and how a declination's parts take their sign, as catalogues
// write them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

// The fourteen fields of the window's order, then four optional ones: the
// star's proper motion in right ascension (times cos Dec) and in
// declination (mas/yr), its parallax (mas) and radial velocity (km/s).
inline constexpr std::size_t kRowFieldCount = 18;
using RowTexts = std::array<std::string_view, kRowFieldCount>;

// Splits a row (without its line end; one final CR dropped) into its
// fields, the missing ones empty.
//
// A line holding a TAB splits at each TAB, as in the plain mode (an empty
// field stays empty).  A line without one splits on runs of spaces, spaces
// at its ends ignored, so it has no empty fields.  Every minus sign U+2212
// is read as "-" (the line is then copied into `scratch`, which the fields
// point into).
//
// A field that must be empty (the zone's with --tz) is left out of a line
// split on spaces: `emptyAt`, when below kRowFieldCount, is its index, and
// the fields from there on move one place up.
//
// Returns false with the error line appended to `out` when there are more
// than eighteen fields (seventeen on spaces with `emptyAt`).
bool SplitRow(std::string_view line, RowTexts& fields, std::string& scratch, std::string& out,
              std::size_t emptyAt = kRowFieldCount);

// A declination from its three parts as catalogues write them: the sign
// belongs to the whole angle and is written on its first part ("-5 23 28",
// "-0 30 0" and "0 -30 0" are south), the parts' magnitudes added.  A row
// with every nonzero part negative ("-5 -23 -28") means the same.
struct CatalogueAngle {
    double degrees = 0.0;
    // -1, or the part (0 degrees, 1 minutes, 2 seconds) whose sign makes
    // the angle ambiguous: a minus after a nonzero part without one
    // ("5 -23 28"), or a later nonzero part without a minus when an earlier
    // one and another have it ("-5 -23 28", "-5 23 -28").
    int ambiguousPart = -1;
};
// A part is negative when its sign bit is set (so "-0" counts).
CatalogueAngle CatalogueDegrees(double degrees, double minutes, double seconds) noexcept;

}  // namespace tavik
