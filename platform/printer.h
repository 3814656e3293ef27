// The printer object: one per run, created at first use, drawing text on
// pages and sending each document as one job to the system's default
// printer, without a dialog.
//
// The drawing surface has 600 pixels per inch on every printer, so
// positions given in its pixels mean the same distance on any device; the
// origin is the top-left corner of the printable area.
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <string>

#include "exceptions.h"

class QPainter;
class QPrinter;

namespace tavik {

// A printing failure: "There is no default printer currently selected",
// "Printer selected is not valid", "Printing in progress", "Printer is not
// currently printing".
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter;

class TCanvas {
public:
    // The font text is drawn in; its point size is kept on any device.
    QFont Font;

    // Pixels per inch of the drawing surface's font: the surface's own.
    int PixelsPerInch() const;

    // Draws `text` with the top-left corner of its first character cell at
    // (x, y) surface pixels.  Only while a document is open.
    void TextOut(int x, int y, const std::string& text);

private:
    friend class TPrinter;
    QPainter* painter_ = nullptr;
};

class TPrinter {
public:
    static constexpr int kPixelsPerInch = 600;

    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    TCanvas* Canvas() { return &canvas_; }

    // The print job's name; this program never sets it.
    std::string Title;

    // Starts a job on the system's default printer of this moment and opens
    // its first page.
    void BeginDoc();
    // Ends the current page and opens the next.
    void NewPage();
    // Ends the last page and sends the job.
    void EndDoc();
    // Drops an open document without sending it (after a failure).
    void Abort() noexcept;
    bool Printing() const { return painter_ != nullptr; }

    // Test seam: documents are written to this PDF file instead of being
    // sent to a printer ("" restores printing).
    void SetOutputFileForTests(const QString& pdfPath) { outputFile_ = pdfPath; }

    // The name of the system's default printer now ("" if there is none).
    static std::string DefaultPrinterName();

private:
    TCanvas canvas_;
    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QPainter> painter_;
    QString outputFile_;
};

// The printer object of the run, created at its first use.
TPrinter* Printer();

}  // namespace tavik
