#include "printout.h"

#include "memolines.h"
#include "printer.h"

namespace tavik {

namespace {

// Ends the document when printing fails halfway, so the next command can
// print again.
class DocumentGuard {
public:
    explicit DocumentGuard(TPrinter& printer) : printer_(printer) {}
    ~DocumentGuard() { printer_.Abort(); }
    DocumentGuard(const DocumentGuard&) = delete;
    DocumentGuard& operator=(const DocumentGuard&) = delete;

private:
    TPrinter& printer_;
};

}  // namespace

void PrintCurrentData(const ScreenTexts& texts, const QFont& font)
{
    TPrinter& printer = *Printer();
    printer.Canvas()->Font = font;
    const int margin = printer.Canvas()->PixelsPerInch();
    int y = margin;
    printer.BeginDoc();
    DocumentGuard guard(printer);
    for (const std::string& line : CurrentDataLines(texts)) {
        printer.Canvas()->TextOut(margin, y, line);
        y += kLineStep;
    }
    printer.EndDoc();
}

void PrintDataFile(const TMemoLines& lines, const QFont& font)
{
    TPrinter& printer = *Printer();
    printer.Canvas()->Font = font;
    const int margin = printer.Canvas()->PixelsPerInch();
    int y = margin;
    printer.BeginDoc();
    DocumentGuard guard(printer);
    for (int i = 0; i < lines.Count(); ++i) {
        const bool pageFull =
            i == kFirstPageLines || (i > kFirstPageLines && (i - kFirstPageLines) % kLaterPageLines == 0);
        if (pageFull) {
            printer.NewPage();
            y = margin;
        }
        printer.Canvas()->TextOut(margin, y, lines.Strings(i));
        y += kLineStep;
    }
    printer.EndDoc();
}

}  // namespace tavik
