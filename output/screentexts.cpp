/*
 * Both functions walk kRows in order and fetch each field's text through TextOf; they differ in
 * how they join them, one string per row or one string per text.
 */
#include "output/screentexts.h"

namespace tavik {

namespace {

// A row's fields lie side by side in one array, from row.first on; k must stay below row.count, as
// both loops ensure.
const std::string& TextOf(const ScreenTexts& texts, const Row& row, int k)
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
            line += TextOf(texts, kRows[r], k);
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
            lines.push_back(TextOf(texts, kRows[r], k));
    }
    return lines;
}

}  // namespace tavik
