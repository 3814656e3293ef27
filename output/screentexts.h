// The texts of the window that printing and the data file copy, exactly as
// displayed: nothing is recomputed or reformatted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "calc/fields.h"

namespace tavik {

// The lines of one data file record: every caption, input and result.
inline constexpr int kRecordLineCount = kRowCount + kInputCount + kResultCount;

struct ScreenTexts {
    std::array<std::string, kRowCount> captions;    // as shown, row by row
    std::array<std::string, kInputCount> inputs;    // by Field
    std::array<std::string, kResultCount> results;  // by Result
};

// The printed lines of the current data, one per row: the row's caption,
// then for each of its fields one space and the field's text.
std::vector<std::string> CurrentDataLines(const ScreenTexts& texts);

// The kRecordLineCount lines of one data file record: each caption on its
// own line, followed by its fields' texts, each on its own line.
std::vector<std::string> RecordLines(const ScreenTexts& texts);

}  // namespace tavik
