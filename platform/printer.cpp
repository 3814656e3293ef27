/*
 * Runs one print job at a time for the whole process. The constructor sets up the device and
 * painter and marks the job open; DrawText and NewPage then work on them until Finish sends the
 * job or the destructor aborts it. Finish releases both objects, so no drawing call may follow it.
 */
#include "platform/printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tavik {

namespace {

QString outputFileForTests;
bool jobOpen = false;

}  // namespace

std::string PrintJob::DefaultPrinterName()
{
    // Asked of the print system (CUPS) at every call, so a printer installed
    // or made default while the program runs is found.
    return QPrinterInfo::defaultPrinterName().toStdString();
}

void PrintJob::SetOutputFileForTests(const QString& pdfPath) { outputFileForTests = pdfPath; }

bool PrintJob::InProgress() { return jobOpen; }

PrintJob::PrintJob(const QFont& font) : font_(font)
{
    if (jobOpen)
        throw EPrinter("Printing in progress");

    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (outputFileForTests.isEmpty()) {
        const std::string name = DefaultPrinterName();
        if (name.empty())
            throw EPrinter("There is no default printer currently selected");
        device->setPrinterName(QString::fromStdString(name));
        // The name is read back to catch a printer that the device did not take.
        if (!device->isValid() || device->printerName() != QString::fromStdString(name))
            throw EPrinter("Printer selected is not valid");
    } else {
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(outputFileForTests);
    }
    // The resolution has to be set before the painter begins on the device.
    device->setResolution(kPixelsPerInch);
    device->setFullPage(false);
    // The job has no name of its own.
    device->setDocName(QString());
    device->setCreator(QStringLiteral("Tavik"));

    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device.get()))
        throw EPrinter("Printer selected is not valid");
    device_ = std::move(device);
    painter_ = std::move(painter);
    // Set last: when the constructor throws, the destructor does not run and could not clear the
    // flag.
    jobOpen = true;
}

PrintJob::~PrintJob() { Drop(); }

void PrintJob::DrawText(int x, int y, const std::string& text)
{
    painter_->setFont(font_);
    const QFontMetrics metrics(painter_->font(), painter_->device());
    // drawText takes the baseline, so the ascent, measured on the print device, is added: y 100
    // with ascent 150 draws at 250.
    painter_->drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

void PrintJob::NewPage() { device_->newPage(); }

void PrintJob::Finish()
{
    const bool sent = painter_->end();
    painter_.reset();
    device_.reset();
    jobOpen = false;
    // Thrown after the cleanup, so a new job can start and the destructor finds nothing to drop.
    if (!sent)
        throw EPrinter("Printer selected is not valid");
}

void PrintJob::Drop() noexcept
{
    if (painter_ == nullptr)
        return;
    // Aborted before the painter ends, since ending it normally would send the job.
    device_->abort();
    painter_->end();
    painter_.reset();
    device_.reset();
    jobOpen = false;
}

}  // namespace tavik
