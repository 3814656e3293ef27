// tavik-calc --events: rise, transit, set (and the Sun's twilights) in
// windows of 24 hours of local clock time, from the observed places of the
// precise mode.
//
// A row holds the texts read as --precise reads them; its date and clock
// time are the start of the first window, and each further night's window
// starts at the same clock time one date later (with --tz, local time in
// that zone: a window of 23 or 25 hours on a day the clocks change).  Each
// row gives one output line per night: the columns' texts joined by TABs,
// times as ISO 8601 local clock time with the offset in force at that time
// (or UTC, "Z", with --utc), rounded to the nearest second.  A numeric
// zone must be a whole number of minutes.
//
// The object is a star (ICRS place) or, named in the RA-hours field, the
// Sun, the Moon or a planet (ObserveBody).  Rise and set are the instants
// its altitude crosses the horizon (geometric altitude, or with a pressure
// the refracted one; for the Sun and the Moon the upper limb's); transit is
// the upper culmination, the instant its observed hour angle is 0; the
// Sun's twilights are its centre's geometric altitude crossing -6, -12 and
// -18 degrees.  The first of each event in the window is given; an event
// the window does not hold is an empty text.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "calc/numtext.h"
#include "batch/precise.h"
#include "sky/sky.h"

namespace tavik {

// The result columns of an events row.
enum class EventColumn : std::uint8_t {
    Rise,
    RiseAzimuth,
    Transit,
    TransitAltitude,
    Set,
    SetAzimuth,
    State,
    CivilDusk,
    NauticalDusk,
    AstronomicalDusk,
    AstronomicalDawn,
    NauticalDawn,
    CivilDawn,
    Ephemeris,
};
using EventColumns = std::vector<EventColumn>;

// The columns' names in --columns, in the order of the enum.
inline constexpr const char* kEventColumnNames[] = {
    "rise",       "rise_az",       "transit",    "transit_alt",   "set",           "set_az",     "state",
    "civil_dusk", "nautical_dusk", "astro_dusk", "astro_dawn", "nautical_dawn", "civil_dawn",
    "ephemeris"};

// rise, rise_az, transit, transit_alt, set, set_az: the output without
// --columns.
EventColumns DefaultEventColumns();

// Reads a comma-separated list of column names.  Returns false with
// `unknown` set to the first name that is not one.
bool ReadEventColumns(std::string_view list, EventColumns& columns, std::string& unknown);

// The nights a row may ask for (--nights): 1 to 36,600 (a century).
inline constexpr unsigned kMaxNights = 36600;

// The altitude of rise and set without --horizon and without refraction:
// the standard refraction at the horizon, 34' (degrees).
inline constexpr double kStandardHorizon = -0.5667;

struct EventSettings {
    PreciseSettings precise;
    int nights = 1;
    // Degrees; NaN: kStandardHorizon, or 0 (refracted) with a pressure.
    double horizon = std::numeric_limits<double>::quiet_NaN();
    EventColumns columns = DefaultEventColumns();
    RowRules rules;    // --tz, --tz-earlier, --tz-later
    bool utc = false;  // --utc: times in UTC, written with "Z"
    // --each: every event of a window on a line of its own (EventRows).
    bool each = false;
};

// The rows of one stream.  Memory stays the same whatever the number of
// rows and nights (but for the lines of the row at hand, which its caller
// holds): the instants a night's search interpolates between are kept for
// the nights met lately, in a table of fixed size, so that rows with the
// same site and start (a catalogue observed over the same nights) prepare
// them once.
class EventRows {
public:
    EventRows(const EventSettings& settings, NumberFormat format);
    ~EventRows();

    // Appends the output lines of one row (one per night, joined by line
    // ends, the last without one) to `out`.  Returns true when every night
    // completed.
    //
    // With `each`, a night gives a line for every event in it instead, in
    // time order: its kind (rise, set, transit, lower_transit, and for the
    // Sun the twilights the columns name: civil_dawn ... astro_dusk), its
    // time, and the azimuth (rises, sets, twilights) or the altitude
    // (transits) in degrees, joined by TABs; a night without a rise or set
    // starts with a line of its state (always-up, never-up) and the night's
    // start.  A field that is not a number throws its EConvertError
    // (with `out` as it was), for the caller's error lines.
    bool Append(const RowTexts& fields, std::string& out);
    bool Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
    {
        return Append(RowOf(fields), out);
    }

private:
    struct Row;
    bool AppendWindow(const Row& row, const sky::Result<const sky::WindowEvents*>& result, std::string& out) const;
    void AppendEventTime(const Row& row, const sky::WindowEvents& window, double t, std::string& out) const;
    // --tz: each night's window from the clock time to the same clock time
    // the next date, through the zone's offsets.
    bool AppendZoneNights(const Row& row, std::string& out);
    void AppendEachEvent(const Row& row, const sky::WindowEvents& window, std::string& out) const;

    EventSettings settings_;
    NumberFormat format_;
    sky::Sky sky_;
    sky::Site site_;
    sky::EventOptions options_;
    bool twilights_ = false;  // a twilight column is asked for
};

// ProcessStream with one EventRows per job, in `format`: a byte-order mark
// at the start of the input is dropped, an empty line or one starting with
// "#" is written out once as it is, a row gives its nights' lines (an error
// line for each night when the row cannot be read).
bool ProcessEventStream(std::FILE* in, std::FILE* out, bool& readFailed, const EventSettings& settings,
                        NumberFormat format, StreamOptions options);

// The local clock time of an instant as ISO 8601 to the second with the
// zone's offset: 2027-03-14T18:02:11+01:00.  Given: the Julian Date of 0 h
// of a local date (jd0, a whole number + 0.5), seconds of local clock time
// since then (any size; rounded to the nearest second), the zone (hours,
// east positive; its offset written to the minute, or to the second when
// it has one).  A leap second is written by its caller (AppendLocalTime
// writes 60 when `leapSecond` is set, the seconds given being the second
// before it).
void AppendLocalTime(double jd0, double seconds, double zoneHours, bool leapSecond, std::string& out);

}  // namespace tavik
