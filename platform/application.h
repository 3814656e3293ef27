// The application object: start-up, the message loop, message boxes, the
// one road every failure of an event handler takes, and help requests.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpengine.h"

class QApplication;

namespace tavik {

// The icon of a message box; every box has one OK button.
enum class BoxIcon { None, Stop, Warning };

// One message box as it was asked for.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
};

// The title of a program file: its name without folder and without
// everything from the first "." on, every character after the first in lower
// case ("/usr/bin/TAVIK.EXE" gives "Tavik", "tavik" gives "tavik").
std::string ApplicationTitleFromPath(std::string_view programPath);

class TApplication final : public QObject {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Ready for use: reads the decimal separator from the user's locale.
    void Initialize();

    // Builds a window; the first one created becomes the main window.  A
    // window of fixed size offers no maximise button.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto* form = new Form();
        reference = form;
        AdoptForm(form);
    }

    // Shows the main window (moved inside the available area of its screen
    // where its place would leave it partly off-screen) and runs the message
    // loop until the main window closes, even with the help window open.
    // Then the help window, if any, is closed.
    int Run();

    // A modal box with `text` shown as plain text, `icon` and one OK button,
    // wide enough that a window manager shows `caption` whole.
    void ShowMessage(const std::string& text, const std::string& caption, BoxIcon icon = BoxIcon::None);

    // The error box for a failure: the message (with a full stop added, see
    // ErrorBoxText), the application title as caption, the stop icon and one
    // OK button.  Any pending floating-point flag is cleared first.
    void ShowException(const std::exception& error);

    // Runs one event handler.  An exception that leaves it ends it there and
    // is shown by ShowException; what the handler already did stays done.
    void Handle(const std::function<void()>& handler) noexcept;

    // Opens the help file `file` at its contents in the help window, owned
    // by the main window; false when it was not found (the user was told).
    // The help window closes at the end of the run.
    bool ShowHelp(const std::string& file);
    // Closes the help window, if it is open.
    void CloseHelp();

    std::string Title() const { return title_; }
    QWidget* MainForm() const { return mainForm_; }
    HelpEngine& Help() { return *help_; }

    // Test seam: when set, message boxes are passed here instead of shown.
    using MessageBoxHook = std::function<void(const MessageBoxRecord&)>;
    void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook_ = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdoptForm(QWidget* form);
    void ReadDecimalSeparator();

    std::unique_ptr<QApplication> qtApp_;
    std::unique_ptr<HelpEngine> help_;
    std::string title_;
    QPointer<QWidget> mainForm_;
    std::vector<QPointer<QWidget>> forms_;
    MessageBoxHook messageBoxHook_;
};

// The one application object of the run.
extern TApplication* Application;

}  // namespace tavik
