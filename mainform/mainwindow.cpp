// The main window's start and its handlers of "calculate", of every input
// field's change, and of Close, About and Help.
#include "mainform/mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QWindow>

#include "calc/driver.h"
#include "mainform/windowfont.h"
#include "output/datafile.h"
#include "platform/application.h"

namespace tavik {

namespace {

// The calculation's view of the window.
class WindowIO final : public CalcIO {
public:
    explicit WindowIO(MainWindow& window) : form_(window) {}
    std::string InputText(int index) override { return form_.Inputs()[static_cast<std::size_t>(index)]->text().toStdString(); }
    void SetResultText(int index, const std::string& text) override
    {
        form_.Results()[static_cast<std::size_t>(index)]->ShowText(QString::fromStdString(text));
    }
    void MessageBox(const std::string& text, const std::string& caption) override
    {
        ShowMessageBox(&form_, text, caption);
    }

private:
    MainWindow& form_;
};

// QLocale::system() follows LC_ALL, LC_NUMERIC and LANG in that order.
NumberFormat UserNumberFormat()
{
    return NumberFormatForLocale(QLocale::system().decimalPoint().toStdString());
}

}  // namespace

MainWindow::MainWindow()
    : numberFormat_(UserNumberFormat()),
      help_([](QWidget* owner, const std::string& text, const std::string& caption) {
          ShowMessageBox(owner, text, caption, BoxIcon::Warning);
      })
{
    setObjectName(QLatin1String(design::kWindowName));
    setWindowTitle(QStringLiteral("Kestrane"));
    setFont(WindowFont());
    CreateControls();
    CreateMenus();
    ConnectCommands();

    // Placed as designed, not centred; the border cannot be dragged.  The
    // data file an earlier run left is removed.
    adjustSize();
    designedSize_ = size();
    setFixedSize(designedSize_);
    // Maximising a window that cannot grow would only move it: the title
    // bar offers minimise and close.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(56, 82);

    DeleteDataFile();
}

MainWindow::~MainWindow() = default;

// The window cannot be resized, and offers no maximise button where the
// window system asks it.  A Wayland compositor's title bar drawn by Qt
// offers one all the same, and the compositor may maximise the window of
// its own accord; a maximised window must then take the size the compositor
// gives it exactly, or the compositor ends the connection.  So while the
// window is maximised (or full screen) it may grow: the client area grows
// with it, its controls where the design puts them and nothing beside them
// (the line store stays hidden).  Back in the
// normal state, once the window system says so, it has its designed size
// again.
void MainWindow::FollowWindowState(Qt::WindowStates states)
{
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        setMinimumSize(designedSize_);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        client_->setMinimumSize(design::kClientWidth, design::kClientHeight);
        client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (!(states & Qt::WindowMinimized)) {
        client_->setFixedSize(design::kClientWidth, design::kClientHeight);
        setFixedSize(designedSize_);
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A maximise asked for on the window (the title bar Qt draws on
    // Wayland) is told here at once, before the compositor answers with the
    // new size, so the window may grow in time.  A return to the normal
    // state waits for the window system's word (changeEvent): shrinking
    // before the compositor has left the maximised state is an error too.
    if (!followingWindowState_ && windowHandle() != nullptr) {
        followingWindowState_ = true;
        connect(windowHandle(), &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen)
                FollowWindowState(state);
        });
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    // A change of the user's regional settings: the number format is read
    // again.
    if (event->type() == QEvent::LocaleChange)
        numberFormat_ = UserNumberFormat();
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FollowWindowState(windowState());
}

void MainWindow::ConnectCommands()
{
    const auto bind = [this](QAction* action, void (MainWindow::*command)()) {
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(this, [&] { (this->*command)(); }); });
    };
    connect(calculateButton_, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { CalculateResults(); }); });
    bind(printCurrentAction_, &MainWindow::PrintCurrent);
    connect(closeAction_, &QAction::triggered, this, &QWidget::close);
    bind(appendToFileAction_, &MainWindow::AppendToDataFile);
    bind(printDataFileAction_, &MainWindow::PrintStoredLines);
    bind(aboutAction_, &MainWindow::ShowAbout);
    bind(helpAction_, &MainWindow::ShowHelp);

    // Any change of an input field takes the results away.
    for (FieldEdit* edit : inputs_)
        connect(edit, &QLineEdit::textChanged, this, [this] { RunCommand(this, [this] { ClearResults(); }); });
}

void MainWindow::CalculateResults()
{
    WindowIO io(*this);
    Calculate(record_, io, numberFormat_);
}

// Any change of an input field takes the results away: they no longer
// belong to the inputs.
void MainWindow::ClearResults()
{
    for (TextLabel* result : results_)
        result->ShowText(QString());
}

QString MainWindow::AllResultsText() const
{
    // Captions and texts as shown, as an append reads them.
    QString text;
    for (std::size_t k = 0; k < kResultCount; ++k)
        text += captions_[kInputRowCount + k]->text() + QLatin1Char('\t') + results_[k]->text() + QLatin1Char('\n');
    return text;
}

void MainWindow::ShowResultMenu(TextLabel* result, const QPoint& at)
{
    // Read before the menu takes the focus.
    const QString selected = result->selectedText();
    const QString value = selected.isEmpty() ? result->text() : selected;
    bool anyResult = false;
    for (const TextLabel* label : results_)
        anyResult = anyResult || !label->text().isEmpty();

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("resultMenu"));
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setEnabled(!value.isEmpty());
    QAction* copyAll = menu.addAction(QStringLiteral("Copy All Results"));
    copyAll->setEnabled(anyResult);
    const QAction* chosen = menu.exec(at);
    if (chosen == copy)
        QGuiApplication::clipboard()->setText(value);
    else if (chosen == copyAll)
        QGuiApplication::clipboard()->setText(AllResultsText());
}

void MainWindow::ShowAbout() { ShowMessageBox(this, "Kestrane 1.1", "About"); }

void MainWindow::ShowHelp()
{
    help_.ShowContents(this, "Tavik.hlp");
}

}  // namespace tavik
