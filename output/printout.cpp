#include "printout.h"

#include "memolines.h"
#include "printer.h"

namespace tavik {

namespace {

// One document on the printer object: the font set, the margin read and
// the document begun; a document left open by a failure is dropped, so the
// next command can print again.
class Document {
public:
    explicit Document(const QFont& font) : printer_(*Printer())
    {
        printer_.Canvas()->Font = font;
        margin_ = printer_.Canvas()->PixelsPerInch();
        y_ = margin_;
        printer_.BeginDoc();
    }
    ~Document() { printer_.Abort(); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void Line(const std::string& text)
    {
        printer_.Canvas()->TextOut(margin_, y_, text);
        y_ += kLineStep;
    }
    void NewPage()
    {
        printer_.NewPage();
        y_ = margin_;
    }
    void End() { printer_.EndDoc(); }

private:
    TPrinter& printer_;
    int margin_ = 0;
    int y_ = 0;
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
        const bool pageFull =
            i == kFirstPageLines || (i > kFirstPageLines && (i - kFirstPageLines) % kLaterPageLines == 0);
        if (pageFull)
            document.NewPage();
        document.Line(lines.Strings(i));
    }
    document.End();
}

}  // namespace tavik
