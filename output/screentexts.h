// The texts of the window that printing and the data file copy, exactly as
// displayed: nothing is recomputed or reformatted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "record.h"

namespace tavik {

struct ScreenTexts {
    std::array<std::string, kInputCount> captions;  // Label6 .. Label19
    std::array<std::string, kInputCount> inputs;    // Edit1 .. Edit14
    std::array<std::string, kResultCount> results;  // Label1 .. Label5
};

// The fourteen printed lines of the current data: each row's caption, then
// for each of its fields one space and the field's text.
std::vector<std::string> CurrentDataLines(const ScreenTexts& texts);

// The 33 lines of one data file record: each caption on its own line,
// followed by its fields' texts, each on its own line.
std::vector<std::string> RecordLines(const ScreenTexts& texts);

}  // namespace tavik
