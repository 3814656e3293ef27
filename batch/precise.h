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
//   RA h m s           ICRS; the three parts added as signed numbers; or
//                      the name of a body or a star (batch/rowfields.h)
//   Dec d m s          ICRS; the sign as catalogues write it, on the first
//                      part for the whole angle (CatalogueDegrees)
//   fields 15-18       optional: the star's proper motion (mas/yr, RA's
//                      times cos Dec), parallax (mas), radial velocity
//                      (km/s), applied as eraAtco13 applies them
// A field takes "." as well as the locale's decimal separator.  Impossible
// values stop the row with a message naming the field: a latitude or a
// declination (its parts added) beyond 90 degrees either way, a zone of 24 h
// or more either way.  Right ascension and longitude wrap (any finite value).
//
// The instant is UTC as ERFA counts it: the local date and clock time less
// the zone give the UTC date and clock time (minutes of 60 or more, a zone
// or a day fraction carry over into the hours and the date as arithmetic),
// and eraDtf2d("UTC", ...) makes the two-part quasi Julian Date of them.  On
// a day of 86,400 s that is the Julian Date, utc1 = 0 h of the local date,
// utc2 = day fraction + (hours + minutes / 60 - zone) / 24; on a day with a
// step in TAI - UTC (a leap second, the steps before 1972) ERFA counts the
// day's seconds over its true length, 86,401 s for a leap second.
//
// The columns (default jd, days, lst, alt, az): the quasi Julian Date; that
// minus 2447891.5; the local apparent sidereal time (hours); the observed
// altitude and azimuth (degrees); and on request the observed hour angle
// (hours), right ascension (hours) and declination (degrees), CIO based, as
// eraAtioq returns them; the parallactic angle (eraHd2pa of the observed
// hour angle and declination, degrees); the air mass (Pickering 2002 of the
// observed altitude, empty below the horizon).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/rowfields.h"
#include "batch/rowtext.h"
#include "calc/exceptions.h"
#include "calc/numtext.h"
#include "sky/observed.h"
#include "sky/sky.h"

namespace tavik {

inline constexpr int kPreciseFieldCount = 14;

// The fourteen fields as a row's texts, the optional ones empty.
RowTexts RowOf(const std::array<std::string_view, kPreciseFieldCount>& fields);

// Reads a number text in `format`, or with "." as its decimal separator.
// Throws the text's own EConvertError when it is neither.
ext ReadNumberText(std::string_view text, NumberFormat format);

// The reading of a row's fields, shared by the modes that read rows as
// --precise does.

// Thrown for a field whose value cannot be one; the message names the field.
class FieldError : public Exception {
public:
    using Exception::Exception;
};

// A field's value: false for an empty field; the text's conversion error,
// or EOverflow for a value beyond the double range, is thrown.
bool ReadField(std::string_view text, NumberFormat format, double& value);

// The Julian day of 0 h of the date (utc1) and the day's fraction.  Throws
// FieldError for a date that is not one.
void DateToJulianDay(double year, double month, double day, NumberFormat format, double& utc1,
                     double& dayFraction);

// Throws FieldError unless the zone and the latitude (degrees) are ones.
void CheckSite(double zone, double latitude, NumberFormat format);

// Throws FieldError unless the declination (degrees, parts added) is one.
void CheckDeclination(double degrees, NumberFormat format);

// Reads an option's number as ReadNumberText does.  Returns false for
// anything else, or a value beyond the double range.
bool ReadOptionNumber(std::string_view text, NumberFormat format, double& value);

// The result columns a row may give.
enum class PreciseColumn : std::uint8_t {
    JulianDay,
    Days,
    SiderealTime,
    Altitude,
    Azimuth,
    HourAngle,
    RightAscension,
    Declination,
    ParallacticAngle,
    Airmass,
};
using PreciseColumns = std::vector<PreciseColumn>;

// The columns' names in --columns, in the order of the enum.
inline constexpr const char* kPreciseColumnNames[] = {"jd", "days", "lst", "alt", "az",
                                                      "ha", "ra",   "dec", "pa",  "airmass"};

// jd, days, lst, alt, az: the output without --columns.
PreciseColumns DefaultPreciseColumns();

// Reads a comma-separated list of column names.  Returns false with
// `unknown` set to the first name that is not one (an empty list, or an
// empty name between commas, is not one either).
bool ReadPreciseColumns(std::string_view list, PreciseColumns& columns, std::string& unknown);

// The same for any list of names: a column is the index of its name in
// `names`, as the enum `Column`.
template <class Column, std::size_t N>
bool ReadColumnNames(std::string_view list, const char* const (&names)[N], std::vector<Column>& columns,
                     std::string& unknown)
{
    columns.clear();
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        std::size_t k = 0;
        while (k < N && name != names[k])
            ++k;
        if (k == N) {
            unknown = name;
            return false;
        }
        columns.push_back(static_cast<Column>(k));
        if (comma == std::string_view::npos)
            return true;
        list.remove_prefix(comma + 1);
    }
}

// The rows of one stream, with what consecutive rows share kept between
// them.  Memory stays the same whatever the number of rows.
class PreciseRows {
public:
    // Rows are read and their results written in `format`.
    // A body named in a row comes from `bodies` (DE405) where it covers
    // the instant, from ERFA's theories otherwise; stars never use it.
    PreciseRows(const PreciseSettings& settings, NumberFormat format,
                PreciseColumns columns = DefaultPreciseColumns(), RowRules rules = {},
                std::shared_ptr<const Ephemeris> bodies = nullptr);
    ~PreciseRows();

    // Calculates one row given as its fourteen field texts (the missing ones
    // empty) and sets `out` to its output line without line end: the
    // columns' texts joined by TABs, or "error: " and a message.  Returns
    // true when the row completed.  A field that is not a number throws its
    // EConvertError (with `out` as it was), for the caller's error line,
    // which shows the field's text.
    bool Process(const RowTexts& fields, std::string& out);
    bool Process(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out);

    // The same, appending the output line to `out`.
    bool Append(const RowTexts& fields, std::string& out);
    bool Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out);

    // A row given as its line (without line end and final CR) that repeats
    // the instant and site of the row before and names an object met
    // lately, as a plan's rows do: its output line appended to `out` without
    // splitting the line, `completed` set as Append returns it, and true.
    // False, with nothing done, for any other line (then split it and call
    // Append).
    bool AppendIfRepeated(std::string_view line, std::string& out, bool& completed);

    ObservedPlace& Place() noexcept { return place_; }

private:
    ObservedPlace place_;
    NumberFormat format_;
    PreciseColumns columns_;
    RowRules rules_;
    std::shared_ptr<const Ephemeris> bodies_;
    std::unique_ptr<sky::Sky> bodySky_;  // made for the first body
    double utc1_ = 0.0, utc2_ = 0.0, elong_ = 0.0;  // of the kept instant and site
    // The leading columns that depend on the instant and site alone: their
    // texts are kept, with their TABs, in instantResults_.
    std::size_t instantLead_ = 0;
    bool equatorial_ = false;  // a column needs the observed hour angle and declination
    double latitude_ = 0.0;    // radians, of the kept instant and site
    // The UTC day last looked up for a step in TAI - UTC (0 h, Julian Date).
    double lastUtcDay_ = std::numeric_limits<double>::quiet_NaN();
    bool lastUtcDayHasStep_ = false;

    // The instant and site fields of the last row whose instant and site
    // were valid, the text of its leading instant columns (with their
    // TABs), and the texts of each instant column.
    static constexpr std::size_t kInstantFields = 8;
    static constexpr std::size_t kObjectFields = kPreciseFieldCount - kInstantFields;
    bool haveInstant_ = false;
    std::string instantTexts_;  // the fields joined by TABs
    std::array<std::size_t, kInstantFields> instantSizes_{};
    std::string instantResults_;
    std::array<std::string, 3> instantColumnTexts_;
    std::string rowText_;  // room for a row's texts

    // The object fields of rows met lately and the ICRS angles they gave,
    // so that a plan reads each object's texts once; at most kObjectsKept,
    // then forgotten all at once.  The angles are a function of the texts
    // alone.  A plan meets its objects in the same order at every instant
    // and a track meets one object row after row, so the object after the
    // last one found, and that one, are tried before the hash.
    struct KnownObject {
        std::uint32_t textStart, textLength;  // in objectTexts_: the fields joined by TABs
        std::array<std::uint16_t, kObjectFields> sizes;
        double rc, dc;  // radians
    };
    static constexpr std::size_t kObjectsKept = 1 << 14;
    static constexpr std::size_t kObjectSlots = 2 * kObjectsKept;  // a power of two
    std::vector<KnownObject> objects_;
    std::string objectTexts_;
    std::vector<std::uint32_t> objectSlots_ = std::vector<std::uint32_t>(kObjectSlots);  // 1 + index, 0: empty
    std::size_t lastObject_ = 0;
    std::string objectKey_;  // the fields joined, when they are not one text
    bool AppendObserved(double rc, double dc, std::string& out);
    bool AppendBody(Body body, std::string& out);
    const KnownObject* FindObject(const RowTexts& fields, std::string_view& key, std::uint64_t& hash);
    void KeepObject(const RowTexts& fields, std::string_view key,
                    std::uint64_t hash, double rc, double dc);
};

}  // namespace tavik
