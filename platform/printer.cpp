#include "printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tavik {

int TCanvas::PixelsPerInch() const { return TPrinter::kPixelsPerInch; }

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (painter_ == nullptr)
        throw EPrinter("Printer is not currently printing");
    painter_->setFont(Font);
    const QFontMetrics metrics(painter_->font(), painter_->device());
    painter_->drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() { Abort(); }

std::string TPrinter::DefaultPrinterName()
{
    // Asked of the print system (CUPS) at every call, so a printer installed
    // or made default while the program runs is found.
    return QPrinterInfo::defaultPrinterName().toStdString();
}

void TPrinter::BeginDoc()
{
    if (Printing())
        throw EPrinter("Printing in progress");

    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (outputFile_.isEmpty()) {
        const std::string name = DefaultPrinterName();
        if (name.empty())
            throw EPrinter("There is no default printer currently selected");
        device->setPrinterName(QString::fromStdString(name));
        if (!device->isValid() || device->printerName() != QString::fromStdString(name))
            throw EPrinter("Printer selected is not valid");
    } else {
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(outputFile_);
    }
    device->setResolution(kPixelsPerInch);
    device->setFullPage(false);
    device->setDocName(QString::fromStdString(Title));
    device->setCreator(QStringLiteral("Tavik"));

    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device.get()))
        throw EPrinter("Printer selected is not valid");
    device_ = std::move(device);
    painter_ = std::move(painter);
    canvas_.painter_ = painter_.get();
}

void TPrinter::NewPage()
{
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    device_->newPage();
}

void TPrinter::EndDoc()
{
    if (!Printing())
        throw EPrinter("Printer is not currently printing");
    canvas_.painter_ = nullptr;
    const bool sent = painter_->end();
    painter_.reset();
    device_.reset();
    if (!sent)
        throw EPrinter("Printer selected is not valid");
}

void TPrinter::Abort() noexcept
{
    if (!Printing())
        return;
    canvas_.painter_ = nullptr;
    device_->abort();
    painter_->end();
    painter_.reset();
    device_.reset();
}

TPrinter* Printer()
{
    // Lives to the end of the run; never destroyed after the toolkit is gone.
    static TPrinter* const printer = new TPrinter();
    return printer;
}

}  // namespace tavik
