#include "precise.h"

#include <cmath>
#include <limits>

#include "constants.h"
#include "driver.h"
#include "exceptions.h"
#include "numtext.h"

namespace tavik {

namespace {

constexpr std::size_t kYear = 0, kMonth = 1, kDay = 2, kHours = 3, kMinutes = 4, kZone = 5, kLatitude = 6,
                      kLongitude = 7, kRaHours = 8, kDecDegrees = 11;

// A field's value: false for an empty field; the text's conversion error,
// or EOverflow for a value beyond the double range, is thrown.
bool ReadField(std::string_view text, NumberFormat format, double& value)
{
    if (text.empty())
        return false;
    value = static_cast<double>(StrToFloat(text, format));
    if (std::isinf(value))
        throw EOverflow();
    return true;
}

// Thrown for a date that cannot be used; the message names the field.
class DateError : public Exception {
public:
    using Exception::Exception;
};

// The Julian day of 0 h of the date, in two parts added (eraCal2jd), and the
// fraction of the day.  Throws DateError for a date that is not one.
void DateToJulianDay(double year, double month, double day, NumberFormat format, double& utc1, double& dayFraction)
{
    const auto Num = [format](double value) { return FloatToStr(value, format); };
    if (year != std::floor(year))
        throw DateError("year " + Num(year) + " is not a whole number");
    if (month != std::floor(month))
        throw DateError("month " + Num(month) + " is not a whole number");
    if (year < -4799.0)
        throw DateError("year " + Num(year) + " is before -4799, the first year ERFA accepts");
    if (year > static_cast<double>(std::numeric_limits<int>::max()))
        throw DateError("year " + Num(year) + " is beyond the years ERFA accepts");
    if (month < 1.0 || month > 12.0)
        throw DateError("month " + Num(month) + " is not a month (1 to 12)");
    const double whole = std::floor(day);
    const auto notADay = [&] {
        return DateError("day " + Num(day) + " is not a day of month " + Num(month) + " of " + Num(year));
    };
    if (!(whole >= 1.0 && whole <= 31.0))
        throw notADay();

    double djm0 = 0.0, djm = 0.0;
    const int status =
        eraCal2jd(static_cast<int>(year), static_cast<int>(month), static_cast<int>(whole), &djm0, &djm);
    if (status == -3)
        throw notADay();
    if (status != 0)  // the checks above leave ERFA nothing else to refuse
        throw DateError("year " + Num(year) + " month " + Num(month) + " is not a date ERFA accepts");
    utc1 = djm0 + djm;
    dayFraction = day - whole;
}

void AppendNumber(double value, NumberFormat format, std::string& out)
{
    char text[kMaxNumberText];
    out.append(text, FloatToChars(value, text, format));
}

void Finite(double value)
{
    if (!std::isfinite(value))
        throw EOverflow();
}

}  // namespace

bool ReadOptionNumber(std::string_view text, NumberFormat format, double& value)
{
    std::string local(text);
    if (format.decimalSeparator != '.')
        for (char& c : local)
            if (c == '.')
                c = format.decimalSeparator;
    try {
        value = static_cast<double>(StrToFloat(local, format));
    } catch (const EConvertError&) {
        return false;
    }
    return std::isfinite(value);
}

PreciseRows::PreciseRows(const PreciseSettings& settings, NumberFormat format) : place_(settings), format_(format) {}

bool PreciseRows::Process(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
{
    out.clear();
    return Append(fields, out);
}

bool PreciseRows::Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
{
    const std::size_t start = out.size();
    try {
        bool sameInstant = haveInstant_;
        for (std::size_t i = 0; sameInstant && i < kInstantFields; ++i)
            sameInstant = fields[i] == instantTexts_[i];

        double v[kPreciseFieldCount] = {};
        for (std::size_t i = sameInstant ? kInstantFields : 0; i < kPreciseFieldCount; ++i) {
            if (!ReadField(fields[i], format_, v[i])) {
                out += "error: ";
                out += kEmptyFieldMessage;
                return false;
            }
        }

        if (!sameInstant) {
            haveInstant_ = false;
            double utc1 = 0.0, dayFraction = 0.0;
            DateToJulianDay(v[kYear], v[kMonth], v[kDay], format_, utc1, dayFraction);
            const double utc2 = dayFraction + (v[kHours] + v[kMinutes] / 60.0 - v[kZone]) / 24.0;
            const double elong = v[kLongitude] * ERFA_DD2R;
            const double phi = v[kLatitude] * ERFA_DD2R;
            Finite(utc2);
            Finite(elong);
            Finite(phi);
            const double julianDay = utc1 + utc2;
            if (place_.Prepare(utc1, utc2, elong, phi) < 0) {
                out += "error: the instant (Julian day " + FloatToStr(julianDay, format_) +
                       ") is outside the dates ERFA accepts";
                return false;
            }
            instantResults_.clear();
            AppendNumber(julianDay, format_, instantResults_);
            instantResults_ += '\t';
            // From the two parts: utc1 - 2447891.5 is exact, so the days keep
            // every digit of the day fraction (julianDay - 2447891.5 would
            // carry the rounding of the Julian day, 2e-10 d).
            AppendNumber((utc1 - kEpochJulianDay) + utc2, format_, instantResults_);
            instantResults_ += '\t';
            AppendNumber(place_.SiderealHours(), format_, instantResults_);
            instantResults_ += '\t';
            for (std::size_t i = 0; i < kInstantFields; ++i)
                instantTexts_[i].assign(fields[i]);
            haveInstant_ = true;
        }

        const double rc = (v[kRaHours] + v[kRaHours + 1] / 60.0 + v[kRaHours + 2] / 3600.0) * 15.0 * ERFA_DD2R;
        const double dc = (v[kDecDegrees] + v[kDecDegrees + 1] / 60.0 + v[kDecDegrees + 2] / 3600.0) * ERFA_DD2R;
        Finite(rc);
        Finite(dc);
        double altitude = 0.0, azimuth = 0.0;
        place_.Observe(rc, dc, altitude, azimuth);
        if (!std::isfinite(altitude) || !std::isfinite(azimuth)) {
            // Values ERFA takes but cannot make a place of (a height of
            // 1e300 m puts the observer beyond the speed of light).
            out += "error: no observed place for these values";
            return false;
        }
        out += instantResults_;
        AppendNumber(altitude, format_, out);
        out += '\t';
        AppendNumber(azimuth, format_, out);
        return true;
    } catch (const DateError& e) {
        out.resize(start);
        out += "error: ";
        out += e.Message();
    } catch (const Exception& e) {
        out.resize(start);
        out += "error: ";
        out += ErrorBoxText(e.Message());
    }
    return false;
}

}  // namespace tavik
