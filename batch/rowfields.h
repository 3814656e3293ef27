// The one typed reader of the fourteen fields of a --precise or --events
// row (calc/fields.h's order): numbers, then the instant and site, then the
// star, each step throwing as the modes report it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "calc/fields.h"
#include "calc/numtext.h"
#include "sky/bodies.h"

namespace tavik {

// A row's fields as numbers (0 where not read), and a body named in place
// of the right ascension.
struct RowNumbers {
    double v[kInputCount] = {};
    std::optional<Body> body;
    double operator[](Field field) const noexcept { return v[IndexOf(field)]; }
};

// Reads the fields [from, to) in field order.
//
// Given:
//    fields   the row's texts
//    format   their number format ("." read as well, ReadNumberText)
//    bodies   a body's name ("moon") may stand in the RA-hours field, the
//             object fields after it empty
// Returned:
//    numbers  the values read
//    (function value) false at the first empty field
// Throws:
//    the text's EConvertError for a field that is not a number, EOverflow
//    for one beyond the double range, FieldError for a name that is not a
//    body or a body with further object fields.
bool ReadRowNumbers(const std::array<std::string_view, kInputCount>& fields, NumberFormat format, Field from,
                    Field to, bool bodies, RowNumbers& numbers);
inline constexpr Field kAfterLastField = static_cast<Field>(kInputCount);

// The instant and site of a row.
struct RowInstant {
    double jd0 = 0.0;          // 0 h of the local date (Julian Date)
    double dayFraction = 0.0;  // the day field's fraction
    double utc2 = 0.0;         // UTC less jd0: day fraction + (hours + minutes / 60 - zone) / 24 (days)
    double seconds = 0.0;      // local clock seconds since jd0 (day fraction, hours and minutes)
    double zone = 0.0;         // hours, east positive
    double elong = 0.0;        // east longitude (radians)
    double phi = 0.0;          // latitude (radians)
};

// Throws FieldError for a date, zone or latitude that is not one
// (DateToJulianDay, CheckSite), EOverflow when the UTC or the longitude is
// not finite.
RowInstant ReadRowInstant(const RowNumbers& numbers, NumberFormat format);

// The ICRS place of the row's star.
struct RowStar {
    double rc = 0.0, dc = 0.0;  // radians
    double decDegrees = 0.0;    // the declination's parts added
};

// Throws EOverflow when the place is not finite; the declination's range is
// the caller's to check (CheckDeclination), after its other checks.
RowStar ReadRowStar(const RowNumbers& numbers);

}  // namespace tavik
