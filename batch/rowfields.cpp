#include "batch/rowfields.h"

#include <erfam.h>

#include <cmath>
#include <string>

#include "batch/lines.h"
#include "batch/precise.h"
#include "calc/exceptions.h"

namespace tavik {

namespace {

void Finite(double value)
{
    if (!std::isfinite(value))
        throw EOverflow();
}

std::string BodyNames()
{
    std::string names;
    for (int k = 0; k <= static_cast<int>(Body::Neptune); ++k)
        names += std::string(k == 0 ? "" : ", ") + BodyName(static_cast<Body>(k));
    return names;
}

}  // namespace

bool ReadRowNumbers(const std::array<std::string_view, kInputCount>& fields, NumberFormat format, Field from,
                    Field to, bool bodies, RowNumbers& numbers)
{
    constexpr std::size_t raHours = IndexOf(Field::RaHours);
    for (std::size_t i = IndexOf(from); i < IndexOf(to); ++i) {
        if (bodies && i == raHours && !fields[i].empty()) {
            // A body's name in place of the right ascension, the other
            // object fields empty.
            try {
                numbers.v[i] = static_cast<double>(ReadNumberText(fields[i], format));
            } catch (const EConvertError&) {
                numbers.body = BodyFromName(fields[i]);
                if (!numbers.body)
                    throw FieldError("'" + Echoed(fields[i]) + "' is neither a right ascension nor a body (" +
                                     BodyNames() + ")");
                for (std::size_t k = i + 1; k < kInputCount; ++k)
                    if (!fields[k].empty())
                        throw FieldError(std::string("the fields after the body '") + BodyName(*numbers.body) +
                                         "' must be empty, not '" + Echoed(fields[k]) + "'");
                return true;
            }
            if (std::isinf(numbers.v[i]))
                throw EOverflow();
            continue;
        }
        if (!ReadField(fields[i], format, numbers.v[i]))
            return false;
    }
    return true;
}

RowInstant ReadRowInstant(const RowNumbers& n, NumberFormat format)
{
    RowInstant row;
    DateToJulianDay(n[Field::Year], n[Field::Month], n[Field::Day], format, row.jd0, row.dayFraction);
    CheckSite(n[Field::TimeZone], n[Field::Latitude], format);
    row.zone = n[Field::TimeZone];
    row.utc2 = row.dayFraction + (n[Field::ClockHours] + n[Field::ClockMinutes] / 60.0 - n[Field::TimeZone]) / 24.0;
    row.seconds = row.dayFraction * ERFA_DAYSEC + n[Field::ClockHours] * 3600.0 + n[Field::ClockMinutes] * 60.0;
    row.elong = n[Field::Longitude] * ERFA_DD2R;
    row.phi = n[Field::Latitude] * ERFA_DD2R;
    Finite(row.utc2);
    Finite(row.elong);
    return row;
}

RowStar ReadRowStar(const RowNumbers& n)
{
    RowStar star;
    star.rc = (n[Field::RaHours] + n[Field::RaMinutes] / 60.0 + n[Field::RaSeconds] / 3600.0) * 15.0 * ERFA_DD2R;
    star.decDegrees = n[Field::DecDegrees] + n[Field::DecMinutes] / 60.0 + n[Field::DecSeconds] / 3600.0;
    star.dc = star.decDegrees * ERFA_DD2R;
    Finite(star.rc);
    Finite(star.dc);
    return star;
}

}  // namespace tavik
