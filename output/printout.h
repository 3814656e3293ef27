// The two printouts.  Both draw on the printer object's surface at its 600
// pixels per inch: left margin and first line at P = 600 (one inch), lines
// 70 pixels apart, in the window's font at its point size.
#pragma once

#include <QFont>

#include "output/screentexts.h"

namespace tavik {

class LineStore;

inline constexpr int kLineStep = 70;
inline constexpr int kFirstPageLines = 37;
inline constexpr int kLaterPageLines = 36;

// The fourteen lines of the current data on one page, one job.
void PrintCurrentData(const ScreenTexts& texts, const QFont& font);

// The stored lines of the line store, 37 on the first page and 36 on each
// later one, one job; a last line that fills a page is not followed by an
// empty page.  The line count is read afresh before each line.
void PrintDataFile(const LineStore& lines, const QFont& font);

}  // namespace tavik
