// tavik-calc --precise: observed places from ERFA for rows of the fourteen
// input texts.
//
// The texts are read as the window reads them (in field order, the first
// empty one gives "You must enter the numbers", the first that is not a
// number its conversion error), then taken as:
//   year, month        whole numbers; the day's whole part a day of that
//                      month; the day may carry a fraction
//   hours, minutes     clock time as typed, fractions kept
//   zone               signed hours, east positive, fractions kept
//   latitude           geodetic, degrees north positive
//   longitude          degrees east positive
//   RA h m s, Dec d m s  ICRS; each angle's three parts added as signed
//                      numbers
// The instant: utc1 = Julian day of 0 h of the date, utc2 = day fraction +
// (hours + minutes / 60 - zone) / 24.  The five results: utc1 + utc2; that
// minus 2447891.5; the local apparent sidereal time (hours); the observed
// altitude and azimuth (degrees).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "numtext.h"
#include "observed.h"

namespace tavik {

inline constexpr int kPreciseFieldCount = 14;

// Reads an option's number: a number text in `format` (as the rows are
// read), or with "." as its decimal separator.  Returns false for anything
// else, or a value beyond the double range.
bool ReadOptionNumber(std::string_view text, NumberFormat format, double& value);

// The rows of one stream, with what consecutive rows share kept between
// them.  Memory stays the same whatever the number of rows.
class PreciseRows {
public:
    // Rows are read and their results written in `format`.
    PreciseRows(const PreciseSettings& settings, NumberFormat format);

    // Calculates one row given as its fourteen field texts (the missing ones
    // empty) and sets `out` to its output line without line end: the five
    // result texts joined by TABs, or "error: " and a message.  Returns true
    // when the row completed.
    bool Process(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out);

    // The same, appending the output line to `out`.
    bool Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out);

    ObservedPlace& Place() noexcept { return place_; }

private:
    ObservedPlace place_;
    NumberFormat format_;

    // The instant and site fields of the last row whose instant and site
    // were valid, and the text of its first three results (with their TABs).
    static constexpr std::size_t kInstantFields = 8;
    bool haveInstant_ = false;
    std::array<std::string, kInstantFields> instantTexts_;
    std::string instantResults_;
};

}  // namespace tavik
