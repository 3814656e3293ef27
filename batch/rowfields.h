// The one typed reader of a --precise or --events row: the fourteen fields
// of calc/fields.h's order and the four optional ones of the star's space
// motion (batch/rowtext.h), read as numbers, then the instant and site, then
// the target, each step throwing as the modes report it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "batch/rowtext.h"
#include "batch/zone.h"
#include "calc/fields.h"
#include "calc/numtext.h"
#include "sky/bodies.h"
#include "sky/sky.h"

namespace tavik {

struct NamedStar;

// How a run's rows are read.
struct RowRules {
    // --tz: the date and clock time are local time in this zone (the zone
    // field then empty); null: the zone field gives the offset.
    const ClockZone* zone = nullptr;
    ZoneChoice zoneChoice = ZoneChoice::Refuse;
};

// The optional fields after the fourteen.
enum class MotionField : std::uint8_t { PmRa, PmDec, Parallax, RadialVelocity };
inline constexpr std::size_t kMotionFields = 4;
constexpr std::size_t IndexOf(MotionField field) { return kInputCount + static_cast<std::size_t>(field); }

// A row's fields as numbers (0 where not read), and a body or a star named
// in place of the right ascension.
struct RowNumbers {
    double v[kRowFieldCount] = {};
    std::optional<Body> body;
    const NamedStar* star = nullptr;
    bool motion = false;  // a field of the space motion was given
    double operator[](Field field) const noexcept { return v[IndexOf(field)]; }
    double operator[](MotionField field) const noexcept { return v[IndexOf(field)]; }
};

// Reads the fields [from, to) in field order, then (when `to` is
// kAfterLastField) the optional ones of the space motion.
//
// Given:
//    fields   the row's texts
//    format   their number format ("." read as well, ReadNumberText)
//    rules    with a zone, the zone field is not read (it must be empty)
// Returned:
//    numbers  the values read
//    (function value) false at the first empty field of the fourteen
// Throws:
//    the text's EConvertError for a field that is not a number, EOverflow
//    for one beyond the double range, FieldError for a name that is neither
//    a body nor a star, a named object with further object fields, a zone
//    field given with --tz, or space motion for a body.
//
// Notes:
// 1) The RA-hours field may name a body ("sun" ... "neptune") or a star of
//    batch/stars.h, ASCII case ignored, spaces at the ends ignored, "_" for
//    a space; the five object fields after it, and those of the space
//    motion, must then be empty (they may be missing).
// 2) Empty motion fields are 0; all four empty keeps `motion` false.
bool ReadRowNumbers(const RowTexts& fields, NumberFormat format, Field from, Field to, const RowRules& rules,
                    RowNumbers& numbers);
inline constexpr Field kAfterLastField = static_cast<Field>(kInputCount);

// The instant and site of a row.
struct RowInstant {
    double jd0 = 0.0;          // 0 h of the local date (Julian Date)
    double dayFraction = 0.0;  // the day field's fraction
    double utc2 = 0.0;         // UTC less jd0: day fraction + (hours + minutes / 60 - zone) / 24 (days)
    double seconds = 0.0;      // local clock seconds since jd0 (day fraction, hours and minutes)
    double zone = 0.0;         // hours, east positive (with --tz, the zone's offset at the clock time)
    double elong = 0.0;        // east longitude (radians)
    double phi = 0.0;          // latitude (radians)
};

// Throws FieldError for a date, zone or latitude that is not one
// (DateToJulianDay, CheckSite), or a clock time the --tz zone skips or
// repeats (unless the rules pick one), EOverflow when the clock seconds,
// the UTC or the longitude is not finite.
RowInstant ReadRowInstant(const RowNumbers& numbers, NumberFormat format, const RowRules& rules = {});

// Seconds of the local clock since 1970-01-01 00:00 of a date's 0 h (a
// Julian Date) and seconds after it.
inline double ClockSinceEpoch(double jd0, double seconds) noexcept
{
    return (jd0 - 2440587.5) * 86400.0 + seconds;
}

// The offset (hours) of a --tz zone at a local date (0 h as a Julian Date)
// and clock seconds after it; throws FieldError as ReadRowInstant.
double ZoneHoursAt(const RowRules& rules, double jd0, double seconds);

// The ICRS place of the row's star.
struct RowStar {
    double rc = 0.0, dc = 0.0;  // radians
    double decDegrees = 0.0;    // the declination, its parts taken as catalogues write them
    sky::Star star;             // rc, dc and the space motion
};

// Throws FieldError for a declination whose sign is ambiguous
// (CatalogueDegrees), or a proper motion in right ascension at a pole;
// EOverflow when the place is not finite; the declination's range is the
// caller's to check (CheckDeclination), after its other checks.  A named
// star gives the table's place and motion.
RowStar ReadRowStar(const RowNumbers& numbers, NumberFormat format);

}  // namespace tavik
