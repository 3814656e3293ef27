#include "screentexts.h"

namespace tavik {

namespace {

// The window's rows: the caption index and the fields on that row, as
// (first input, count) for the inputs or (first result, 1) for the results.
struct Row {
    bool result;
    int first;
    int count;
};

constexpr Row kRows[kRowCount] = {
    {false, 0, 1},  // year
    {false, 1, 1},  // month
    {false, 2, 1},  // day
    {false, 3, 2},  // time/hr mn: hours, minutes
    {false, 5, 1},  // time zone
    {false, 6, 1},  // latitude
    {false, 7, 1},  // longitude
    {false, 8, 3},  // ra hr mn sec
    {false, 11, 3}, // decl deg mn sec
    {true, 0, 1},   // julian day
    {true, 1, 1},   // days since epoch
    {true, 2, 1},   // sidereal time
    {true, 3, 1},   // altitude
    {true, 4, 1},   // azimuth
};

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

const std::string& Field(const ScreenTexts& texts, const Row& row, int k)
{
    const auto index = static_cast<std::size_t>(row.first + k);
    return row.result ? texts.results[index] : texts.inputs[index];
}

}  // namespace

std::vector<std::string> CurrentDataLines(const ScreenTexts& texts)
{
    std::vector<std::string> lines;
    lines.reserve(kRowCount);
    for (std::size_t r = 0; r < kRowCount; ++r) {
        std::string line = texts.captions[r];
        for (int k = 0; k < kRows[r].count; ++k) {
            line += ' ';
            line += Field(texts, kRows[r], k);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> RecordLines(const ScreenTexts& texts)
{
    std::vector<std::string> lines;
    lines.reserve(kRecordLineCount);
    for (std::size_t r = 0; r < kRowCount; ++r) {
        lines.push_back(texts.captions[r]);
        for (int k = 0; k < kRows[r].count; ++k)
            lines.push_back(Field(texts, kRows[r], k));
    }
    return lines;
}

}  // namespace tavik
