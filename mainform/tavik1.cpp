// The main window's start and its handlers of "calculate", of every input
// field's change, and of Close, About and Help.
#include "tavik1.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QLocale>
#include <QMenuBar>

#include "application.h"
#include "driver.h"
#include "windowfont.h"

namespace tavik {

// Ties the window's controls to the calculation, the help and the message boxes. The constructor
// builds controls and menus first and connects events after, because the connections need the
// finished widgets. From then on the commands and field changes pass through Application->Handle
// to a member handler. A click on the button lends the calculation a short-lived FormIO, which
// reads the input fields and writes the result labels by index, while the working record and
// number format stay in the window between clicks.
TForm1* Form1 = nullptr;

namespace {

// The calculation's view of the window.
class FormIO final : public CalcIO {
public:
    explicit FormIO(TForm1& form) : form_(form) {}
    // The index is the position in inputs_, 0 to kInputCount - 1, and is not checked here: 3 reads
    // Edit4, the hours.
    std::string InputText(int index) override { return form_.Inputs()[static_cast<std::size_t>(index)]->Text(); }
    void SetResultText(int index, const std::string& text) override
    {
        form_.Results()[static_cast<std::size_t>(index)]->SetCaption(text);
    }
    void MessageBox(const std::string& text, const std::string& caption) override
    {
        Application->MessageBox(text, caption, MB_OK);
    }

private:
    TForm1& form_;
};

}  // namespace

namespace {

// QLocale::system() follows LC_ALL, LC_NUMERIC and LANG in that order.
NumberFormat UserNumberFormat()
{
    return NumberFormatForLocale(QLocale::system().decimalPoint().toStdString());
}

}  // namespace

TForm1::TForm1() : numberFormat_(UserNumberFormat())
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrane"));
    setFont(WindowFont());
    CreateControls();
    CreateMenus();
    ConnectEvents();

    // Placed as designed, not centred; the border cannot be dragged.
    adjustSize();
    // The size is frozen only after adjustSize has fitted the window around the fixed client area
    // and the menu bar, so both must exist by now.
    setFixedSize(size());
    move(56, 82);

    Application->Handle([this] { FormCreate(this); });
}

TForm1::~TForm1()
{
    // The pointer is cleared only if it still names this window; a window constructed later has
    // taken it over and keeps it.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ConnectEvents()
{
    const auto bind = [this](QAction* action, void (TForm1::*handler)(QObject*)) {
        // The action and handler are captured by value because the connection outlives this call
        // of bind.
        connect(action, &QAction::triggered, this,
                [this, action, handler] { Application->Handle([&] { (this->*handler)(action); }); });
    };
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Handle([this] { Button1Click(Button1); }); });
    bind(pmnu, &TForm1::pmnuClick);
    bind(clmnu, &TForm1::clmnuClick);
    bind(apfilmnu, &TForm1::apfilmnuClick);
    bind(pdfmnu, &TForm1::pdfmnuClick);
    bind(aboutmnu, &TForm1::aboutmnuClick);
    bind(helpmnu, &TForm1::helpmnuClick);

    // The order must match inputs_: entry 11, Edit12Change, is connected to inputs_[11], which is
    // Edit12.
    void (TForm1::*const changeHandlers[kInputCount])(QObject*) = {
        &TForm1::Edit1Change,  &TForm1::Edit2Change,  &TForm1::Edit3Change,  &TForm1::Edit4Change,
        &TForm1::Edit5Change,  &TForm1::Edit6Change,  &TForm1::Edit7Change,  &TForm1::Edit8Change,
        &TForm1::Edit9Change,  &TForm1::Edit10Change, &TForm1::Edit11Change, &TForm1::Edit12Change,
        &TForm1::Edit13Change, &TForm1::Edit14Change};
    for (int k = 0; k < kInputCount; ++k) {
        TEdit* edit = inputs_[static_cast<std::size_t>(k)];
        const auto handler = changeHandlers[k];
        // textChanged also fires when code sets a field's text, so that clears the results just as
        // typing does.
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, handler] { Application->Handle([&] { (this->*handler)(edit); }); });
    }
}

void TForm1::Button1Click(QObject*)
{
    FormIO io(*this);
    Calculate(record_, io, numberFormat_);
}

void TForm1::changeEvent(QEvent* event)
{
    // Only the format is replaced; texts already in the fields stay as typed and are read with the
    // new separator at the next calculation.
    if (event->type() == QEvent::LocaleChange)
        numberFormat_ = UserNumberFormat();
    QMainWindow::changeEvent(event);
}

// Any change of an input field takes the results away: they no longer
// belong to the inputs.
void TForm1::ClearResults()
{
    // This empties Label5 too, the label ResultOnDisplay tests, so no result counts as displayed
    // until the next calculation fills it.
    for (TLabel* result : results_)
        result->SetCaption("");
}

void TForm1::Edit1Change(QObject*) { ClearResults(); }
void TForm1::Edit2Change(QObject*) { ClearResults(); }
void TForm1::Edit3Change(QObject*) { ClearResults(); }
void TForm1::Edit4Change(QObject*) { ClearResults(); }
void TForm1::Edit5Change(QObject*) { ClearResults(); }
void TForm1::Edit6Change(QObject*) { ClearResults(); }
void TForm1::Edit7Change(QObject*) { ClearResults(); }
void TForm1::Edit8Change(QObject*) { ClearResults(); }
void TForm1::Edit9Change(QObject*) { ClearResults(); }
void TForm1::Edit10Change(QObject*) { ClearResults(); }
void TForm1::Edit11Change(QObject*) { ClearResults(); }
void TForm1::Edit12Change(QObject*) { ClearResults(); }
void TForm1::Edit13Change(QObject*) { ClearResults(); }
void TForm1::Edit14Change(QObject*) { ClearResults(); }

void TForm1::clmnuClick(QObject*) { close(); }

void TForm1::aboutmnuClick(QObject*) { Application->MessageBox("Kestrane 1.1", "About", MB_OK); }

void TForm1::helpmnuClick(QObject*)
{
    // The file name is set first, so that it is in place when the contents command runs.
    Application->HelpFile = "Tavik.hlp";
    Application->HelpCommand(HELP_CONTENTS, 0);
}

}  // namespace tavik
