// The main window's commands of the data file and the printer: Print
// Current Data, Append Data to File and Print Data File.
#include <QAction>

#include "mainform/mainwindow.h"
#include "output/datafile.h"
#include "output/printout.h"

namespace tavik {

namespace {

ScreenTexts TextsOf(const MainWindow& form)
{
    ScreenTexts texts;
    for (std::size_t k = 0; k < kRowCount; ++k)
        texts.captions[k] = form.Captions()[k]->text().toStdString();
    for (std::size_t k = 0; k < kInputCount; ++k)
        texts.inputs[k] = form.Inputs()[k]->text().toStdString();
    for (std::size_t k = 0; k < kResultCount; ++k)
        texts.results[k] = form.Results()[k]->text().toStdString();
    return texts;
}

}  // namespace

void MainWindow::PrintCurrent()
{
    if (!ResultOnDisplay())
        return;
    PrintCurrentData(TextsOf(*this), Input(Field::Year)->font());
}

void MainWindow::AppendToDataFile()
{
    if (!ResultOnDisplay())
        return;
    dataLines_->Lines()->AddStrings(RecordLines(TextsOf(*this)));
    dataLines_->Lines()->SaveToFile(kDataFileName, kDataFileTemporaryName);
    printDataFileAction_->setEnabled(true);
}

void MainWindow::PrintStoredLines() { PrintDataFile(*dataLines_->Lines(), dataLines_->font()); }

}  // namespace tavik
