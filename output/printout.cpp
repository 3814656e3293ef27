/*
 * Turns either the window's texts or the stored lines into a single print job. Each function opens
 * a Document, feeds it lines that move its y position down, and closes it with End. Document never
 * checks for the bottom edge, so page breaks are up to its caller.
 */
#include "output/printout.h"

#include "platform/memolines.h"
#include "platform/printer.h"

namespace tavik {

namespace {

// One job: lines from the top margin down, one inch in from the left.
class Document {
public:
    explicit Document(const QFont& font) : job_(font) {}

    void Line(const std::string& text)
    {
        job_.DrawText(kMargin, y_, text);
        y_ += kLineStep;
    }
    void NewPage()
    {
        job_.NewPage();
        y_ = kMargin;
    }
    void End() { job_.Finish(); }

private:
    static constexpr int kMargin = PrintJob::kPixelsPerInch;  // one inch
    PrintJob job_;
    int y_ = kMargin;
};

}  // namespace

void PrintCurrentData(const ScreenTexts& texts, const QFont& font)
{
    Document document(font);
    for (const std::string& line : CurrentDataLines(texts))
        document.Line(line);
    document.End();
}

void PrintDataFile(const LineStore& lines, const QFont& font)
{
    Document document(font);
    for (int i = 0; i < lines.Count(); ++i) {
        // Breaks come before i = 37, 73 and 109. The i > kFirstPageLines test is needed because (1
        // - 37) % 36 is 0 too.
        const bool pageFull =
            i == kFirstPageLines || (i > kFirstPageLines && (i - kFirstPageLines) % kLaterPageLines == 0);
        if (pageFull)
            document.NewPage();
        document.Line(lines.Strings(i));
    }
    document.End();
}

}  // namespace tavik
