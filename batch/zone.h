// --tz: local clock times in a zone of the tz database (IANA names, read
// from the system's /usr/share/zoneinfo), with its summer time.
#pragma once

#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace tavik {

// What a clock time in a skipped or repeated hour means.
enum class ZoneChoice {
    Refuse,   // an error line for the row
    Earlier,  // --tz-earlier: the earlier of the two instants it could be
    Later,    // --tz-later: the later one
};

class ClockZone {
public:
    // The zone called `name` ("Europe/Berlin", "UTC"); false with a message
    // in `error` for a name the database does not hold.
    bool Open(std::string_view name, std::string& error);
    std::string_view Name() const noexcept { return name_; }

    // The offset (seconds, east positive) in force at a clock time, given
    // as seconds of the local clock since 1970-01-01 00:00 (proleptic
    // Gregorian, fractions kept).  Returns false with a message in `error`
    // for a clock time the zone skips or repeats (when `choice` is Refuse),
    // or one beyond the years the database can count (+/- 30,000 years).
    bool OffsetForClock(double localSeconds, ZoneChoice choice, int& offset, std::string& error) const;

    // The offset in force at an instant (seconds of UTC since 1970-01-01,
    // leap seconds not counted), false beyond the years it can count.
    bool OffsetAt(double utcSeconds, int& offset) const;

private:
    const date::time_zone* zone_ = nullptr;
    std::string name_;
};

// "+01:00", "-03:30", "+00:19:32": the offset as the events write it.
std::string OffsetText(int offsetSeconds);

}  // namespace tavik
