// The fields of one calculation and the rows they stand on: the one table
// the window, its printout, the data file, tavik-calc and the tests read.
//
// Fourteen input fields in reading order (the order the driver converts
// them and tavik-calc's input columns), five results, and fourteen rows,
// each headed by its caption: nine rows of inputs (a row holds one to three
// fields), then one row for each result.  No Qt.
#pragma once

#include <cstddef>

namespace tavik {

enum class Field {
    Year,
    Month,
    Day,
    ClockHours,
    ClockMinutes,
    TimeZone,
    Latitude,
    Longitude,
    RaHours,
    RaMinutes,
    RaSeconds,
    DecDegrees,
    DecMinutes,
    DecSeconds,
};
inline constexpr int kInputCount = 14;

enum class Result {
    JulianDay,
    DaysSinceEpoch,
    SiderealTime,
    Altitude,
    Azimuth,
};
inline constexpr int kResultCount = 5;

constexpr std::size_t IndexOf(Field field) { return static_cast<std::size_t>(field); }
constexpr std::size_t IndexOf(Result result) { return static_cast<std::size_t>(result); }

// A row: its caption and its fields, (first input, count) on an input row,
// (result, 1) on a result row.
struct Row {
    const char* caption;
    bool result;
    int first;
    int count;
};

inline constexpr int kInputRowCount = 9;
inline constexpr int kRowCount = kInputRowCount + kResultCount;

inline constexpr Row kRows[kRowCount] = {
    {"year", false, static_cast<int>(Field::Year), 1},
    {"month", false, static_cast<int>(Field::Month), 1},
    {"day", false, static_cast<int>(Field::Day), 1},
    {"time/hr mn", false, static_cast<int>(Field::ClockHours), 2},
    {"time zone", false, static_cast<int>(Field::TimeZone), 1},
    {"latitude", false, static_cast<int>(Field::Latitude), 1},
    {"longitude", false, static_cast<int>(Field::Longitude), 1},
    {"ra hr mn sec", false, static_cast<int>(Field::RaHours), 3},
    {"decl deg mn sec", false, static_cast<int>(Field::DecDegrees), 3},
    {"julian day", true, static_cast<int>(Result::JulianDay), 1},
    {"days since epoch", true, static_cast<int>(Result::DaysSinceEpoch), 1},
    {"sidereal time", true, static_cast<int>(Result::SiderealTime), 1},
    {"altitude", true, static_cast<int>(Result::Altitude), 1},
    {"azimuth", true, static_cast<int>(Result::Azimuth), 1},
};

// The row of a result.
constexpr const Row& RowOf(Result result) { return kRows[kInputRowCount + static_cast<int>(result)]; }

// The rows take every field once, in field order: the inputs on the first
// kInputRowCount rows, then one result on each of the others.
constexpr bool RowsTakeEveryFieldInOrder()
{
    int input = 0, result = 0;
    for (int r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        if (row.result != (r >= kInputRowCount))
            return false;
        int& next = row.result ? result : input;
        if (row.first != next || row.count < 1 || (row.result && row.count != 1))
            return false;
        next += row.count;
    }
    return input == kInputCount && result == kResultCount;
}
static_assert(RowsTakeEveryFieldInOrder());

}  // namespace tavik
