// The main window's handlers of the data file and the printer: Print Current
// Data, Append Data to File, Print Data File, and the removal at start of the
// data file an earlier run left.
#include <QAction>

#include "datafile.h"
#include "printout.h"
#include "tavik1.h"

namespace tavik {

namespace {

ScreenTexts TextsOf(const TForm1& form)
{
    ScreenTexts texts;
    for (std::size_t k = 0; k < kRowCount; ++k)
        texts.captions[k] = form.Captions()[k]->Caption();
    for (std::size_t k = 0; k < kInputCount; ++k)
        texts.inputs[k] = form.Inputs()[k]->Text();
    for (std::size_t k = 0; k < kResultCount; ++k)
        texts.results[k] = form.Results()[k]->Caption();
    return texts;
}

}  // namespace

void TForm1::FormCreate(QObject*) { DeleteDataFile(); }

void TForm1::pmnuClick(QObject*)
{
    if (!ResultOnDisplay())
        return;
    PrintCurrentData(TextsOf(*this), Edit1->font());
}

void TForm1::apfilmnuClick(QObject*)
{
    if (!ResultOnDisplay())
        return;
    Memo1->Lines()->AddStrings(RecordLines(TextsOf(*this)));
    Memo1->Lines()->SaveToFile(kDataFileName, kDataFileTemporaryName);
    pdfmnu->setEnabled(true);
}

void TForm1::pdfmnuClick(QObject*) { PrintDataFile(*Memo1->Lines(), Memo1->font()); }

}  // namespace tavik
