/*
 * Finds rise, transit, set and twilight times for input rows and writes them as text, window by
 * window. ProcessEventStream gives each job its own EventLineCalculator, which splits a line and
 * hands the fields to EventRows::Append; that prepares site_ and options_ and asks sky_ for the
 * windows. AppendWindow writes the results, with AppendEventTime turning offsets into clock times;
 * with a time zone, AppendZoneNights first fits the windows to the local clock. Since site_ and
 * options_ are overwritten for each row, one EventRows handles one row at a time.
 */
#include "batch/events.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "batch/lines.h"
#include "batch/rowfields.h"
#include "calc/exceptions.h"

namespace tavik {

namespace {

// Counts CivilDusk and whatever follows it in the enumeration, so the order of EventColumn decides
// the answer.
bool IsTwilight(EventColumn column) noexcept
{
    return column >= EventColumn::CivilDusk;
}

// Writes a number of zero or more, padded with zeros to at least width digits: 7 in width 2 gives
// 07, while 12024 in width 4 keeps its five digits.
void AppendDigits(long long value, int width, std::string& out)
{
    char digits[24];
    int n = 0;
    // The digits come out last one first and are turned round below. The test stands at the end so
    // that 0 still gives one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int k = n; k < width; ++k)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

// The civil date of a count of days since 1970-01-01 (proleptic
// Gregorian), by H. Hinnant's days_from_civil inverse.
void CivilFromDays(long long z, long long& year, int& month, int& day) noexcept
{
    // Moves the origin from 1970-01-01 to 0000-03-01. With years that start in March the leap day
    // is the last day of a year, which keeps the month arithmetic regular.
    z += 719468;
    // An era is 400 years, or 146097 days. Integer division rounds towards zero, so a negative
    // count is lowered first to make it round down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The year within the era, with the leap days taken out. For 1970-01-01, z is 719468, era 4
    // and doe 135080, which gives (135080 - 92 + 3 - 0) / 365 = 369.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March as 0. In the same example doy is 306, so mp is 10, the day is
    // 1 and the month is January.
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year that began before them, hence the added 1: 369
    // + 1600 + 1 = 1970.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

// jd0 is 0 h of a date and seconds counts from there, in local time already; zoneHours is only
// written behind it. seconds may be negative or longer than a day, and the date moves with it.
void AppendLocalTime(double jd0, double seconds, double zoneHours, bool leapSecond, std::string& out)
{
    // Rounding comes before the split into days, so 86399.6 becomes 86400 and is written as
    // 00:00:00 of the next date, not as 24:00:00.
    const double rounded = std::floor(seconds + 0.5);
    // floor also serves times before 0 h: -30 seconds gives a shift of -1 day and second 86370,
    // which is 23:59:30 of the day before.
    const double dayShift = std::floor(rounded / ERFA_DAYSEC);
    long long secondOfDay = static_cast<long long>(rounded - dayShift * ERFA_DAYSEC);
    // 0 h of the local date as days since 1970-01-01 (JD 2440587.5).
    const long long days = static_cast<long long>(std::llround(jd0 - 2440587.5)) + static_cast<long long>(dayShift);
    long long year = 0;
    int month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    // The sign is written apart because AppendDigits takes no negative number; year -1 comes out
    // as -0001.
    if (year < 0) {
        out += '-';
        year = -year;
    }
    AppendDigits(year, 4, out);
    out += '-';
    AppendDigits(month, 2, out);
    out += '-';
    AppendDigits(day, 2, out);
    out += 'T';
    AppendDigits(secondOfDay / 3600, 2, out);
    out += ':';
    AppendDigits(secondOfDay / 60 % 60, 2, out);
    out += ':';
    // A leap second arrives as second 59 with the flag set, and the added 1 turns it into 60.
    AppendDigits(secondOfDay % 60 + (leapSecond ? 1 : 0), 2, out);
    // Rounded to whole seconds before the sign is taken, so a tiny negative remainder gives
    // +00:00. An offset of -3.5 hours is -12600 seconds and is written -03:30.
    long long zone = std::llround(zoneHours * 3600.0);
    out += zone < 0 ? '-' : '+';
    zone = zone < 0 ? -zone : zone;
    AppendDigits(zone / 3600, 2, out);
    out += ':';
    AppendDigits(zone / 60 % 60, 2, out);
    // Seconds are added only for an offset that is not a whole number of minutes, which a time
    // zone's rules may give.
    if (zone % 60 != 0) {
        out += ':';
        AppendDigits(zone % 60, 2, out);
    }
}

EventColumns DefaultEventColumns()
{
    return {EventColumn::Rise, EventColumn::RiseAzimuth, EventColumn::Transit, EventColumn::TransitAltitude,
            EventColumn::Set,  EventColumn::SetAzimuth};
}

bool ReadEventColumns(std::string_view list, EventColumns& columns, std::string& unknown)
{
    return ReadColumnNames(list, kEventColumnNames, columns, unknown);
}


// A row's values.
struct EventRows::Row {
    // The row's date, clock time, zone and place as read. AppendZoneNights replaces the zone in a
    // copy for each night.
    RowInstant instant;
    // Holds either a Body or a star; the Ephemeris column is filled only for a Body.
    sky::Target target;
};

EventRows::EventRows(const EventSettings& settings, NumberFormat format)
    : settings_(settings),
      format_(format),
      sky_(sky::Orientation{settings.precise.earthOrientation, {settings.precise.dut1, 0.0, 0.0}},
           settings.precise.ephemeris)
{
    // Worked out once from the columns, so that the Sun's rows search for twilights only when one
    // is asked for.
    twilights_ = std::any_of(settings_.columns.begin(), settings_.columns.end(), IsTwilight);
    // NaN marks a horizon that was not given. With an air pressure the refraction is calculated,
    // so the altitude starts from 0; without one kStandardHorizon is used. This must come before
    // options_.horizon is set from it.
    if (std::isnan(settings_.horizon))
        settings_.horizon = settings_.precise.pressure > 0.0 ? 0.0 : kStandardHorizon;
    site_.height = settings_.precise.height;
    site_.weather = sky::Weather{settings_.precise.pressure, settings_.precise.temperature,
                                 settings_.precise.humidity, settings_.precise.wavelength};
    options_.horizon = sky::Horizon{settings_.horizon * ERFA_DD2R, true, settings_.precise.pressure > 0.0};
    options_.lowerTransits = settings_.each;  // the columns have none
}

EventRows::~EventRows() = default;

namespace {

// The twilights' altitudes, in the order of EventOptions::thresholds.
constexpr double kTwilightDegrees[3] = {-6.0, -12.0, -18.0};

// The first event of a kind (and threshold) in a window, or null.
const sky::Event* FirstEvent(const sky::WindowEvents& window, sky::EventKind kind, int threshold = -1)
{
    // The threshold has to agree as well as the kind: -1 is the horizon itself, and without that
    // test the Sun's rise through -6 degrees could be taken for sunrise.
    for (const sky::Event& event : window.events)
        if (event.kind == kind && event.threshold == threshold)
            return &event;
    return nullptr;
}

}  // namespace

void EventRows::AppendEventTime(const Row& row, const sky::WindowEvents& window, double t, std::string& out) const
{
    // In both cases the offset does not come from the row's zone field, so the short way below
    // cannot be used.
    const bool zoneClock = settings_.rules.zone != nullptr || settings_.utc;
    // Local clock time: on a window without a step of UTC, the start's clock
    // time plus the time since it; otherwise through ERFA's UTC.
    if (!zoneClock && std::fabs(window.length - 1.0) < 1e-10) {
        // The window's number counts whole days from the first. A row at 12:00 with window 2 and t
        // = 0.25 gives 43200 + 172800 + 21600 = 237600 seconds, which is 18:00 two days later.
        AppendLocalTime(row.instant.jd0, row.instant.seconds + window.window * ERFA_DAYSEC + t * ERFA_DAYSEC,
                        row.instant.zone, false, out);
        return;
    }
    // t is in days of TT from the window's start. Going through TAI to UTC brings in the leap
    // seconds, and the two-part dates keep the precision that one double would lose.
    double tai1, tai2, utc1, utc2;
    (void)eraTttai(window.tt1, window.tt2 + t, &tai1, &tai2);
    (void)eraTaiutc(tai1, tai2, &utc1, &utc2);
    // Asked for no decimals, so ERFA rounds to the whole second itself and can give second 60 on a
    // day with a leap second.
    int year, month, day, hmsf[4];
    (void)eraD2dtf("UTC", 0, utc1, utc2, &year, &month, &day, hmsf);
    double djm0, djm;
    (void)eraCal2jd(year, month, day, &djm0, &djm);
    // Second 60 is held as 59 so that the sums below can use days of 86400 seconds. 23:59:60 UTC
    // at +1 hour is 86399 + 3600 = 89999, or 00:59:59, and AppendLocalTime makes it 00:59:60.
    const bool leap = hmsf[2] == 60;
    const double utcSeconds = hmsf[0] * 3600.0 + hmsf[1] * 60.0 + (leap ? 59 : hmsf[2]);
    // The row's own zone, which stays in use if the zone gives no offset for the instant.
    double offset = std::round(row.instant.zone * 3600.0);
    if (settings_.utc) {
        offset = 0.0;
    } else if (settings_.rules.zone != nullptr) {
        int seconds = 0;
        // Looked up for the event's own instant, not the window's start, so in a night when summer
        // time begins each event carries the offset valid at that moment.
        if (settings_.rules.zone->OffsetAt(ClockSinceEpoch(djm0 + djm, utcSeconds), seconds))
            offset = seconds;
    }
    AppendLocalTime(djm0 + djm, utcSeconds + offset, offset / 3600.0, leap, out);
    if (settings_.utc)
        out.replace(out.size() - 6, 6, "Z");  // "+00:00"
}

// Writes one window without a line break at its end and returns false when the window holds an
// error. The caller puts the breaks between windows, and one failed window does not stop the
// others.
bool EventRows::AppendWindow(const Row& row, const sky::Result<const sky::WindowEvents*>& result, std::string& out) const
{
    if (!result) {
        const sky::Error& error = result.error();
        out += "error: ";
        if (error.code == sky::ErrorCode::DateOutsideModel)
            out += "the instant (Julian day " + FloatToStr(error.at.utc1 + error.at.utc2, format_) +
                   ") is outside the dates ERFA accepts";
        else
            out += error.message;
        return false;
    }
    const sky::WindowEvents& window = **result;
    if (settings_.each) {
        AppendEachEvent(row, window, out);
        return true;
    }
    const sky::Event* rise = FirstEvent(window, sky::EventKind::Rise);
    const sky::Event* set = FirstEvent(window, sky::EventKind::Set);
    const sky::Event* transit = FirstEvent(window, sky::EventKind::UpperTransit);
    // An event that does not happen leaves its field empty. The TABs are written all the same, so
    // the columns stay in place.
    const auto appendTime = [&](const sky::Event* event) {
        if (event != nullptr)
            AppendEventTime(row, window, event->offset, out);
    };
    const auto appendAzimuth = [&](const sky::Event* event) {
        if (event == nullptr)
            return;
        double degrees = event->azimuth * ERFA_DR2D;
        // An azimuth just under a full circle can become 360 when it is turned into degrees; it is
        // written as 0.
        if (degrees >= 360.0)
            degrees = 0.0;
        AppendFloatText(degrees, format_, out);
    };
    // The Sun's centre at -6, -12 and -18 degrees, geometric.
    const auto appendTwilight = [&](int threshold, bool dawn) {
        // Dawn is the Sun rising through the altitude and dusk is the Sun setting through it.
        // Without thresholds, as for any target but the Sun, the field stays empty.
        if (!options_.thresholds.empty())
            appendTime(FirstEvent(window, dawn ? sky::EventKind::Rise : sky::EventKind::Set, threshold));
    };
    for (std::size_t k = 0; k < settings_.columns.size(); ++k) {
        if (k != 0)
            out += '\t';
        switch (settings_.columns[k]) {
        case EventColumn::Rise:
            appendTime(rise);
            break;
        case EventColumn::RiseAzimuth:
            appendAzimuth(rise);
            break;
        case EventColumn::Set:
            appendTime(set);
            break;
        case EventColumn::SetAzimuth:
            appendAzimuth(set);
            break;
        case EventColumn::Transit:
            appendTime(transit);
            break;
        case EventColumn::TransitAltitude:
            if (transit != nullptr)
                AppendFloatText(transit->altitude * ERFA_DR2D, format_, out);
            break;
        case EventColumn::State:
            out += window.state == sky::Visibility::Rises      ? "rises"
                   : window.state == sky::Visibility::AlwaysUp ? "always-up"
                                                                : "never-up";
            break;
        case EventColumn::CivilDusk:
            appendTwilight(0, false);
            break;
        case EventColumn::NauticalDusk:
            appendTwilight(1, false);
            break;
        case EventColumn::AstronomicalDusk:
            appendTwilight(2, false);
            break;
        case EventColumn::AstronomicalDawn:
            appendTwilight(2, true);
            break;
        case EventColumn::NauticalDawn:
            appendTwilight(1, true);
            break;
        case EventColumn::CivilDawn:
            appendTwilight(0, true);
            break;
        case EventColumn::Ephemeris:
            if (std::holds_alternative<Body>(row.target))
                out += EphemerisSourceName(window.ephemeris);
            break;
        }
    }
    return true;
}

// Lines are separated by breaks with none after the last, as in AppendWindow's other output, so
// the caller can treat both alike.
void EventRows::AppendEachEvent(const Row& row, const sky::WindowEvents& window, std::string& out) const
{
    static constexpr const char* kDawns[3] = {"civil_dawn", "nautical_dawn", "astro_dawn"};
    static constexpr const char* kDusks[3] = {"civil_dusk", "nautical_dusk", "astro_dusk"};
    bool first = true;
    // Writes kind, time and the TAB before the degrees; the caller adds the number.
    const auto line = [&](const char* kind, double t) {
        if (!first)
            out += '\n';
        first = false;
        out += kind;
        out += '\t';
        AppendEventTime(row, window, t, out);
        out += '\t';
    };
    // A target that does not cross the horizon is reported first, at the window's start and with
    // the degrees left empty. Its transits and twilights may still follow.
    if (window.state != sky::Visibility::Rises)
        line(window.state == sky::Visibility::AlwaysUp ? "always-up" : "never-up", 0.0);
    for (const sky::Event& event : window.events) {
        // For the horizon's own events this is -1 turned into a huge number. It is used as an
        // index only where event.threshold has been found to be zero or more.
        const std::size_t threshold = static_cast<std::size_t>(event.threshold);
        const bool rising = event.kind == sky::EventKind::Rise;
        switch (event.kind) {
        case sky::EventKind::Rise:
        case sky::EventKind::Set: {
            if (event.threshold >= 0) {
                // Only the twilights the columns name.
                const EventColumn column = static_cast<EventColumn>(
                    static_cast<int>(rising ? EventColumn::CivilDawn : EventColumn::CivilDusk) +
                    (rising ? -1 : 1) * event.threshold);
                // The dusk columns run civil, nautical, astronomical and the dawn columns the
                // other way, so the index is added for dusk and subtracted for dawn: threshold 2
                // while rising is CivilDawn - 2, AstronomicalDawn. The continue goes on to the
                // next event of the window.
                if (std::find(settings_.columns.begin(), settings_.columns.end(), column) == settings_.columns.end())
                    continue;
            }
            line(event.threshold < 0 ? (rising ? "rise" : "set") : (rising ? kDawns : kDusks)[threshold],
                 event.offset);
            double degrees = event.azimuth * ERFA_DR2D;
            if (degrees >= 360.0)
                degrees = 0.0;
            AppendFloatText(degrees, format_, out);
            break;
        }
        case sky::EventKind::UpperTransit:
        case sky::EventKind::LowerTransit:
            line(event.kind == sky::EventKind::UpperTransit ? "transit" : "lower_transit", event.offset);
            AppendFloatText(event.altitude * ERFA_DR2D, format_, out);
            break;
        }
    }
}

// Returns true when every night of the row completed. Errors of a single night are written by the
// window functions; errors of the row as a whole discard what was written and give the same
// message for each night.
bool EventRows::Append(const RowTexts& fields, std::string& out)
{
    // Marks where this row's text begins, since out already holds the rows before it and an error
    // may cut back only its own part.
    const std::size_t start = out.size();
    std::string message;
    try {
        RowNumbers numbers;
        if (!ReadRowNumbers(fields, format_, Field::Year, kAfterLastField, settings_.rules, numbers)) {
            message = kEmptyFieldMessage;
        } else {
            Row row;
            const bool zoned = settings_.rules.zone != nullptr;
            if (zoned) {
                // The first night's clock time may be one the zone skips:
                // its error is that night's line, not the row's.
                RowRules any = settings_.rules;
                any.zoneChoice = ZoneChoice::Earlier;
                // This instant is only a starting point. AppendZoneNights corrects it with the
                // offset it finds for each night.
                row.instant = ReadRowInstant(numbers, format_, any);
            } else {
                row.instant = ReadRowInstant(numbers, format_);
                const double minutes = row.instant.zone * 60.0;
                // The tolerance lets through zones that are not exact in binary. 5.5 hours is 330
                // minutes and passes, 5.51 is 330.6 and is refused, and so is NaN.
                if (!(std::fabs(minutes - std::round(minutes)) <= 1e-6))
                    throw FieldError("zone " + FloatToStr(row.instant.zone, format_) +
                                     " is not a whole number of minutes, which the times' offsets need");
            }
            const RowStar star = ReadRowStar(numbers, format_);
            if (!(std::fabs(row.instant.utc2) < 1e6))
                throw FieldError("the clock time is more than a million days from the date");
            CheckDeclination(star.decDegrees, format_);
            if (numbers.body)
                row.target = *numbers.body;
            else
                row.target = star.star;
            // Only the place changes from row to row; the height and the weather were set in the
            // constructor.
            site_.latitude = row.instant.phi;
            site_.longitude = row.instant.elong;
            const bool sun = numbers.body == Body::Sun;
            // Cleared for every row, or a star after a row for the Sun would be searched for
            // twilights too.
            options_.thresholds.clear();
            if (sun && twilights_)
                for (const double degrees : kTwilightDegrees)
                    options_.thresholds.push_back(degrees * ERFA_DD2R);
            // Sun and Moon: the upper limb; the library takes the limb for
            // discs only.
            if (zoned)
                return AppendZoneNights(row, out);
            bool allCompleted = true;
            const sky::Days days{row.instant.jd0, row.instant.utc2, settings_.nights};
            // The callback runs once per window and appends directly to out. AppendWindow is
            // called before the &&, so a failed night does not suppress the later ones.
            const sky::Status status = sky_.Events(
                site_, row.target, days, options_, [&](int window, const sky::Result<const sky::WindowEvents*>& events) {
                    if (window != 0)
                        out += '\n';
                    allCompleted = AppendWindow(row, events, out) && allCompleted;
                });
            // A failure of the whole search, unlike that of one window. Thrown so that windows
            // already written are cut off and the row still gives one line per night.
            if (!status)
                throw FieldError(status.error().message);
            return allCompleted;
        }
    } catch (const EConvertError&) {
        // Passed on to EventLineCalculator::Append, which writes the conversion error's text. The
        // row's partial output is removed first, because what follows start is taken there as the
        // error line.
        out.resize(start);
        throw;
    } catch (const FieldError& e) {
        message = e.Message();
    } catch (const Exception& e) {
        message = ErrorBoxText(e.Message());
    }
    out.resize(start);
    for (int night = 0; night < settings_.nights; ++night) {
        if (night != 0)
            out += '\n';
        out += "error: ";
        out += message;
    }
    return false;
}

// Gives one window per night, from the row's clock time to the same clock time on the next date.
// That is 24 hours except where the offset changes, when it can be 23 or 25.
bool EventRows::AppendZoneNights(const Row& row, std::string& out)
{
    const RowRules& rules = settings_.rules;
    // The clock time's offset on a date; the end of a window, where the
    // next one starts, takes the earlier instant when that is ambiguous.
    const auto offsetOn = [&](int night, ZoneChoice choice, std::string& error, double& hours) {
        RowRules pick = rules;
        pick.zoneChoice = choice;
        try {
            hours = ZoneHoursAt(pick, row.instant.jd0 + night, row.instant.seconds);
            return true;
        } catch (const FieldError& e) {
            error = e.Message();
            return false;
        }
    };
    // With Refuse, an ambiguous end would fail a night whose own start is clear.
    const ZoneChoice endChoice = rules.zoneChoice == ZoneChoice::Refuse ? ZoneChoice::Earlier : rules.zoneChoice;
    bool allCompleted = true;
    sky::WindowEvents merged;
    std::vector<sky::WindowEvents> windows;
    for (int night = 0; night < settings_.nights; ++night) {
        if (night != 0)
            out += '\n';
        std::string error;
        double startHours = 0.0, endHours = 0.0;
        // When either end has no usable offset only this night gets an error line, and the loop
        // goes on with the next.
        if (!offsetOn(night, rules.zoneChoice, error, startHours) || !offsetOn(night + 1, endChoice, error, endHours)) {
            out += "error: " + error;
            allCompleted = false;
            continue;
        }
        // The window's start as UTC from 0 h of the local date, and its
        // length in days: 1 but for the change of offset.
        const double utc2 = row.instant.utc2 + (row.instant.zone - startHours) / 24.0;
        // From +1 to +2 the length is 1 - 1/24, or 23 hours; from +2 back to +1 it is 25 hours.
        const double length = 1.0 + (startHours - endHours) / 24.0;
        Row night_row = row;
        night_row.instant.zone = startHours;
        windows.clear();
        // A window of the search covers one day, so a night of 25 hours takes two and the surplus
        // is cut off below. The small margin keeps rounding from asking for a second one.
        const sky::Days days{row.instant.jd0 + night, utc2, length > 1.0 + 1e-9 ? 2 : 1};
        bool failed = false;
        const sky::Status status =
            sky_.Events(site_, row.target, days, options_, [&](int, const sky::Result<const sky::WindowEvents*>& events) {
                // After an error in the first of two windows the second is ignored, so the night
                // gives one error line and no more.
                if (failed)
                    return;
                if (!events) {
                    failed = true;
                    allCompleted = AppendWindow(night_row, events, out) && allCompleted;
                    return;
                }
                // Copied, because the windows are put together after the search has returned.
                windows.push_back(**events);
            });
        if (!status)
            throw FieldError(status.error().message);
        if (failed)
            continue;
        // The events of the window's span, as offsets from its start.
        merged = windows.front();
        merged.events.clear();
        const double startTT = merged.tt1 + merged.tt2;
        // The factor is the window's own length in TT, which is slightly more than a day when a
        // leap second falls in it.
        const double endTT = startTT + length * windows.front().length;
        for (const sky::WindowEvents& window : windows) {
            // Each part is subtracted on its own before adding, which keeps digits that would be
            // lost in sums of whole Julian days.
            const double shift = (window.tt1 - merged.tt1) + (window.tt2 - merged.tt2);
            for (sky::Event event : window.events) {
                event.offset += shift;
                // An event exactly at the end is left to the next night, which starts there, so it
                // is not listed twice.
                if (startTT + event.offset < endTT)
                    merged.events.push_back(event);
            }
        }
        merged.length = endTT - startTT;
        // The state: crossings in the span, or which side of the horizon it
        // stays on (a crossing cut off after the span tells).
        bool crossings = false;
        // The first horizon crossing at or after the end of the span. Twilight crossings are left
        // out, since they say nothing about the horizon.
        const sky::Event* after = nullptr;
        for (const sky::WindowEvents& window : windows)
            for (const sky::Event& event : window.events)
                if (event.threshold < 0 && event.kind != sky::EventKind::UpperTransit &&
                    event.kind != sky::EventKind::LowerTransit) {
                    const double at = (window.tt1 - merged.tt1) + (window.tt2 - merged.tt2) + event.offset;
                    if (startTT + at < endTT)
                        crossings = true;
                    else if (after == nullptr)
                        after = &event;
                }
        if (crossings)
            merged.state = sky::Visibility::Rises;
        else if (windows.front().state != sky::Visibility::Rises)
            merged.state = windows.front().state;
        else if (after != nullptr)
            merged.state = after->kind == sky::EventKind::Rise ? sky::Visibility::NeverUp : sky::Visibility::AlwaysUp;
        allCompleted = AppendWindow(night_row, sky::Result<const sky::WindowEvents*>(&merged), out) && allCompleted;
    }
    return allCompleted;
}

namespace {

// The line processor of one job: it deals with blank lines, splitting and conversion errors, and
// leaves the astronomy to rows_.
class EventLineCalculator final : public LineProcessor {
public:
    EventLineCalculator(const EventSettings& settings, NumberFormat format)
        : rows_(settings, format), nights_(settings.nights),
          zoneLeftOut_(settings.rules.zone != nullptr ? IndexOf(Field::TimeZone) : kRowFieldCount)
    {
    }

    bool Append(std::string_view line, std::string& out) override
    {
        // Such a line is passed through once, whatever the number of nights.
        if (AppendBlankOrComment(line, out))
            return true;
        const std::size_t start = out.size();
        RowTexts fields;
        try {
            // When the split fails, its error text is already in out, and control goes on to the
            // repetition below.
            if (SplitRow(line, fields, scratch_, out, zoneLeftOut_))
                return rows_.Append(fields, out);
        } catch (const EConvertError& e) {
            AppendConversionError(e, out);
        }
        // One error line for each night.
        const std::string error = out.substr(start);
        for (int night = 1; night < nights_; ++night) {
            out += '\n';
            out += error;
        }
        return false;
    }

private:
    EventRows rows_;
    int nights_;
    std::string scratch_;  // a row's texts, when SplitRow copies them
    std::size_t zoneLeftOut_;  // with --tz, lines on spaces leave the zone field out
};

}  // namespace

bool ProcessEventStream(std::FILE* in, std::FILE* out, bool& readFailed, const EventSettings& settings,
                        NumberFormat format, StreamOptions options)
{
    options.skipByteOrderMark = true;
    // Blocks of fewer rows the more lines each row gives, so that the jobs
    // share the work and a block's output stays near 256 KB (a block holds
    // at least one row: one row's lines, up to some 4 MB, are the most a
    // block keeps).
    options.blockBytes = std::max<std::size_t>(1, (std::size_t{1} << 17) / static_cast<std::size_t>(settings.nights));
    // Called once per job, so no two jobs share an EventRows. The references it captures stay
    // valid because ProcessStream returns before this function does.
    return ProcessStream(in, out, readFailed, options,
                         [&] { return std::make_unique<EventLineCalculator>(settings, format); });
}

}  // namespace tavik
