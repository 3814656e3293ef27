/*
 * Turns the texts of a row into the numbers that a calculation of the sky needs. ReadRowNumbers
 * comes first and fills a RowNumbers, the only state the steps share; ReadRowInstant then takes
 * the instant and site from it, and ReadRowStar the ICRS place and space motion. An empty required
 * field ends the reading with false, while a value that cannot be used throws. ReadRowStar handles
 * typed places and named stars but not bodies, so numbers.body must be looked at before it is
 * called.
 */
#include "batch/rowfields.h"

#include <erfam.h>

#include <cmath>
#include <string>

#include "batch/lines.h"
#include "batch/precise.h"
#include "batch/stars.h"
#include "calc/exceptions.h"

namespace tavik {

namespace {

// Turns an infinity or a NaN into EOverflow, so that overflow in a row's arithmetic stops the row
// instead of passing into its results.
void Finite(double value)
{
    if (!std::isfinite(value))
        throw EOverflow();
}

std::string BodyNames()
{
    std::string names;
    // Relies on the enum running without gaps from 0 to Neptune; a body added after Neptune would
    // not be listed.
    for (int k = 0; k <= static_cast<int>(Body::Neptune); ++k)
        names += std::string(k == 0 ? "" : ", ") + BodyName(static_cast<Body>(k));
    return names;
}

std::string_view Trimmed(std::string_view text) noexcept
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A body's or star's name in the RA-hours field: sets numbers.body or
// numbers.star, and checks that the fields after it are empty.
void ReadName(const RowTexts& fields, std::size_t at, RowNumbers& numbers)
{
    const std::string_view name = Trimmed(fields[at]);
    std::string shown;
    // Bodies are tried before stars, so a name known to both means the body. A failed body lookup
    // leaves numbers.body empty, which the message below uses to tell the two apart.
    if ((numbers.body = BodyFromName(name))) {
        shown = BodyName(*numbers.body);
    } else if ((numbers.star = FindStar(name))) {
        shown = std::string(numbers.star->name);
    } else {
        throw FieldError("'" + Echoed(fields[at]) + "' is neither a right ascension, a body (" + BodyNames() +
                         ") nor a star's name (tavik-calc --list-stars)");
    }
    // Runs on through the optional motion fields, so a proper motion typed after a named star is
    // refused, not silently dropped in favour of the table's.
    for (std::size_t k = at + 1; k < kRowFieldCount; ++k)
        if (!fields[k].empty())
            throw FieldError("the fields after the " + std::string(numbers.body ? "body" : "star") + " '" + shown +
                             "' must be empty, not '" + Echoed(fields[k]) + "'");
}

}  // namespace

// Nothing in `numbers` is cleared here, so it must start fresh for each row: a numeric right
// ascension would leave an earlier body or star in place.
bool ReadRowNumbers(const RowTexts& fields, NumberFormat format, Field from, Field to, const RowRules& rules,
                    RowNumbers& numbers)
{
    constexpr std::size_t raHours = IndexOf(Field::RaHours);
    constexpr std::size_t zoneField = IndexOf(Field::TimeZone);
    for (std::size_t i = IndexOf(from); i < IndexOf(to); ++i) {
        if (i == zoneField && rules.zone != nullptr) {
            if (!fields[i].empty())
                throw FieldError("with --tz " + std::string(rules.zone->Name()) + " the zone field must be empty, not '" +
                                 Echoed(fields[i]) + "'");
            continue;
        }
        if (i == raHours && !fields[i].empty()) {
            // A body's or star's name in place of the right ascension, the
            // other object fields empty.
            try {
                // A name is tried only after the conversion fails, and v[i] then stays 0.
                numbers.v[i] = static_cast<double>(ReadNumberText(fields[i], format));
            } catch (const EConvertError&) {
                ReadName(fields, i, numbers);
                // Leaves before the motion fields are read; ReadName has already made sure that
                // they are empty.
                return true;
            }
            // Narrowing to double can make an infinity of a finite number, which counts as
            // overflow.
            if (std::isinf(numbers.v[i]))
                throw EOverflow();
            continue;
        }
        if (!ReadField(fields[i], format, numbers.v[i]))
            return false;
    }
    // A typed 0 sets `motion` too, since only an empty text makes ReadField return false.
    if (to == kAfterLastField)
        for (std::size_t i = kInputCount; i < kRowFieldCount; ++i)
            if (ReadField(fields[i], format, numbers.v[i]))
                numbers.motion = true;
    return true;
}

// Needs a non-null rules.zone. The offset comes in seconds and is returned in hours: 19800 gives
// 5.5.
double ZoneHoursAt(const RowRules& rules, double jd0, double seconds)
{
    int offset = 0;
    std::string error;
    if (!rules.zone->OffsetForClock(ClockSinceEpoch(jd0, seconds), rules.zoneChoice, offset, error))
        throw FieldError(error);
    return offset / 3600.0;
}

RowInstant ReadRowInstant(const RowNumbers& n, NumberFormat format, const RowRules& rules)
{
    RowInstant row;
    DateToJulianDay(n[Field::Year], n[Field::Month], n[Field::Day], format, row.jd0, row.dayFraction);
    // A day fraction of 0.5 with 1 h 30 min gives 43200 + 3600 + 1800 = 48600 s.
    row.seconds = row.dayFraction * ERFA_DAYSEC + n[Field::ClockHours] * 3600.0 + n[Field::ClockMinutes] * 60.0;
    // Minutes near the double range overflow in seconds before they do in
    // the UTC's days: the same overflow with a zone field or with --tz
    // (whose zone needs the seconds; a zone field or a latitude that is
    // none is said first).
    row.zone = n[Field::TimeZone];
    if (rules.zone != nullptr) {
        Finite(row.seconds);
        row.zone = ZoneHoursAt(rules, row.jd0, row.seconds);
    }
    CheckSite(row.zone, n[Field::Latitude], format);
    Finite(row.seconds);
    // May be negative or above 1, meaning another UTC date: 2 h 30 min in zone +5.5 gives (2 + 0.5
    // - 5.5) / 24 = -0.125, which is 21:00 of the day before jd0.
    row.utc2 = row.dayFraction + (n[Field::ClockHours] + n[Field::ClockMinutes] / 60.0 - row.zone) / 24.0;
    row.elong = n[Field::Longitude] * ERFA_DD2R;
    row.phi = n[Field::Latitude] * ERFA_DD2R;
    Finite(row.utc2);
    Finite(row.elong);
    return row;
}

RowStar ReadRowStar(const RowNumbers& n, NumberFormat format)
{
    constexpr double kMas = ERFA_DAS2R / 1000.0;
    RowStar star;
    double pmRaCosDec = 0.0, pmDec = 0.0, parallax = 0.0, radialVelocity = 0.0;
    if (n.star != nullptr) {
        star.rc = n.star->raDeg * ERFA_DD2R;
        star.decDegrees = n.star->decDeg;
        pmRaCosDec = n.star->pmRaCosDec;
        pmDec = n.star->pmDec;
        parallax = n.star->parallax;
        radialVelocity = n.star->radialVelocity;
    } else {
        // 5 h 30 min gives 5.5 * 15 = 82.5 degrees, then radians. The angle is not wrapped here.
        star.rc = (n[Field::RaHours] + n[Field::RaMinutes] / 60.0 + n[Field::RaSeconds] / 3600.0) * 15.0 * ERFA_DD2R;
        const CatalogueAngle dec = CatalogueDegrees(n[Field::DecDegrees], n[Field::DecMinutes], n[Field::DecSeconds]);
        if (dec.ambiguousPart >= 0) {
            // As typed: "-0" keeps its minus.
            const auto Num = [format](double value) {
                return value == 0.0 && std::signbit(value) ? std::string("-0") : FloatToStr(value, format);
            };
            static constexpr const char* kParts[] = {"degrees", "minutes", "seconds"};
            throw FieldError("declination " + Num(n[Field::DecDegrees]) + " " + Num(n[Field::DecMinutes]) + " " +
                             Num(n[Field::DecSeconds]) + ": the sign of its " + kParts[dec.ambiguousPart] +
                             " (field " +
                             std::to_string(IndexOf(Field::DecDegrees) + 1 + static_cast<std::size_t>(dec.ambiguousPart)) +
                             ") is ambiguous; write the minus once, on its first part (-5 23 28 is south)");
        }
        star.decDegrees = dec.degrees;
        if (n.motion) {
            pmRaCosDec = n[MotionField::PmRa];
            pmDec = n[MotionField::PmDec];
            parallax = n[MotionField::Parallax];
            radialVelocity = n[MotionField::RadialVelocity];
            // The negated comparison refuses a NaN as well as a negative value.
            if (!(parallax >= 0.0))
                throw FieldError("parallax " + FloatToStr(parallax, format) + " is not one (0 mas or more)");
        }
    }
    star.dc = star.decDegrees * ERFA_DD2R;
    Finite(star.rc);
    Finite(star.dc);
    star.star.ra = star.rc;
    star.star.dec = star.dc;
    if (pmRaCosDec != 0.0 || pmDec != 0.0 || parallax != 0.0 || radialVelocity != 0.0) {
        const double cosDec = std::cos(star.dc);
        // The cosine of 90 degrees comes out near 6e-17 in floating point, not 0, hence the
        // threshold. The fabs matters because the declination's range is not checked yet, so the
        // cosine may be negative.
        if (pmRaCosDec != 0.0 && !(std::fabs(cosDec) > 1e-12))
            throw FieldError("a proper motion in right ascension at a pole is not one");
        // Dividing by cos Dec gives the rate of the right ascension itself: 10 mas/yr at
        // declination 60 becomes 20 mas/yr. Without such motion the divisor 1.0 avoids a near-zero
        // one at a pole.
        star.star.pmRa = pmRaCosDec * kMas / (pmRaCosDec != 0.0 ? cosDec : 1.0);
        star.star.pmDec = pmDec * kMas;
        // Parallax goes on in arcseconds, unlike the proper motions, which are in radians: 379 mas
        // gives 0.379.
        star.star.parallax = parallax / 1000.0;
        star.star.radialVelocity = radialVelocity;
        Finite(star.star.pmRa);
        Finite(star.star.pmDec);
        Finite(star.star.parallax);
        Finite(star.star.radialVelocity);
    }
    return star;
}

}  // namespace tavik
