/*
 * Finds the UTC offset of a time zone for a local clock time or a UTC instant, using the date
 * library's rules. Open must succeed first, since both lookups go through the pointer it sets.
 * They work in whole seconds and refuse times outside a fixed range. A clock time may match no
 * instant or two, so OffsetForClock needs a choice; an instant has exactly one offset.
 */
#include "batch/zone.h"

#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "batch/lines.h"

namespace tavik {

namespace {

// Within the range date's year arithmetic handles.
constexpr double kMaxSeconds = 9.4e11;  // some 30,000 years

std::string ClockText(const date::local_seconds& clock)
{
    return date::format("%Y-%m-%d %H:%M:%S", clock);
}

}  // namespace

bool ClockZone::Open(std::string_view name, std::string& error)
{
    // locate_zone throws for an unknown name before either member is assigned, so a failed Open
    // keeps the zone set earlier.
    try {
        zone_ = date::locate_zone(name);
        name_ = std::string(name);
        return true;
    } catch (const std::exception&) {
        error = "unknown time zone '" + Echoed(name) + "' (a name of the tz database, as in /usr/share/zoneinfo)";
        return false;
    }
}

bool ClockZone::OffsetForClock(double localSeconds, ZoneChoice choice, int& offset, std::string& error) const
{
    // The negated less-than also refuses NaN, which must not reach the integer cast below.
    if (!(std::fabs(localSeconds) < kMaxSeconds)) {
        error = "the date is beyond the years the time zone's rules reach";
        return false;
    }
    // floor keeps fractions before 1970 in their own second: -0.5 becomes -1, where the cast alone
    // would give 0.
    const date::local_seconds clock{std::chrono::seconds{static_cast<long long>(std::floor(localSeconds))}};
    const date::local_info info = zone_->get_info(clock);
    const int first = static_cast<int>(info.first.offset.count());
    if (info.result == date::local_info::unique) {
        offset = first;
        return true;
    }
    const int second = static_cast<int>(info.second.offset.count());
    // The two instants the clock could mean are clock - first and clock -
    // second; the earlier is the one with the larger offset.
    if (choice == ZoneChoice::Earlier) {
        // With offsets 3600 and 7200, a clock at 02:30 means 01:30 or 00:30 UTC; max picks 7200,
        // so 00:30. This holds for skipped and repeated hours alike.
        offset = std::max(first, second);
        return true;
    }
    if (choice == ZoneChoice::Later) {
        offset = std::min(first, second);
        return true;
    }
    error = std::string(info.result == date::local_info::nonexistent ? "the clock time " + ClockText(clock) +
                                                                           " does not occur in " + name_ +
                                                                           " (skipped when the clocks go forward)"
                                                                     : "the clock time " + ClockText(clock) +
                                                                           " occurs twice in " + name_ +
                                                                           " (repeated when the clocks go back)") +
            "; --tz-earlier or --tz-later picks one";
    return false;
}

bool ClockZone::OffsetAt(double utcSeconds, int& offset) const
{
    if (!(std::fabs(utcSeconds) < kMaxSeconds))
        return false;
    const date::sys_seconds instant{std::chrono::seconds{static_cast<long long>(std::floor(utcSeconds))}};
    offset = static_cast<int>(zone_->get_info(instant).offset.count());
    return true;
}

std::string OffsetText(int offsetSeconds)
{
    std::string text(1, offsetSeconds < 0 ? '-' : '+');
    const int magnitude = std::abs(offsetSeconds);
    const auto two = [&text](int value) {
        text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
    };
    // For -12600 the magnitude gives 3 hours, then 210 % 60 = 30 minutes: "-03:30".
    two(magnitude / 3600);
    text += ':';
    two(magnitude / 60 % 60);
    // Seconds appear only when they are not zero: 1172 gives "+00:19:32".
    if (magnitude % 60 != 0) {
        text += ':';
        two(magnitude % 60);
    }
    return text;
}

}  // namespace tavik
