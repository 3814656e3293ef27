// A print job: text drawn on pages with QPainter on a QPrinter and sent as
// one job to the system's default printer of that moment, without a dialog.
//
// The drawing surface has 600 pixels per inch on every printer, so
// positions given in its pixels mean the same distance on any device; the
// origin is the top-left corner of the printable area.
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <string>

#include "calc/exceptions.h"

class QPainter;
class QPrinter;

namespace tavik {

// A printing failure: "There is no default printer currently selected",
// "Printer selected is not valid", "Printing in progress".
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class PrintJob {
public:
    static constexpr int kPixelsPerInch = 600;

    // Starts a job on the default printer and opens its first page; text is
    // drawn in `font` at its point size.  Raises EPrinter when there is no
    // default printer, when it cannot be used, or while another job is open.
    explicit PrintJob(const QFont& font);
    // A job not finished is dropped, not sent.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Draws `text` with the top-left corner of its first character cell at
    // (x, y) surface pixels.
    void DrawText(int x, int y, const std::string& text);
    // Ends the current page and opens the next.
    void NewPage();
    // Ends the last page and sends the job (EPrinter when that fails).
    void Finish();

    // Whether a job is open now.
    static bool InProgress();

    // The name of the system's default printer now ("" if there is none).
    static std::string DefaultPrinterName();

    // Test seam: jobs are written to this PDF file instead of being sent to
    // a printer ("" restores printing).
    static void SetOutputFileForTests(const QString& pdfPath);

private:
    void Drop() noexcept;

    QFont font_;
    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace tavik
