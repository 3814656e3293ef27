// The texts of the window that printing and the data file copy, exactly as
// displayed: nothing is recomputed or reformatted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "record.h"

namespace tavik {

// The window's rows, each headed by one caption: nine rows of inputs (year,
// month, day, clock time, zone, latitude, longitude, right ascension,
// declination), then one row for each result.
inline constexpr int kInputRowCount = 9;
inline constexpr int kRowCount = kInputRowCount + kResultCount;

// The lines of one data file record: every caption, input and result.
inline constexpr int kRecordLineCount = kRowCount + kInputCount + kResultCount;

struct ScreenTexts {
    std::array<std::string, kRowCount> captions;    // Label6 .. Label19
    std::array<std::string, kInputCount> inputs;    // Edit1 .. Edit14
    std::array<std::string, kResultCount> results;  // Label1 .. Label5
};

// The printed lines of the current data, one per row: the row's caption,
// then for each of its fields one space and the field's text.
std::vector<std::string> CurrentDataLines(const ScreenTexts& texts);

// The kRecordLineCount lines of one data file record: each caption on its
// own line, followed by its fields' texts, each on its own line.
std::vector<std::string> RecordLines(const ScreenTexts& texts);

}  // namespace tavik
