// The help engine: finds a help file and shows it in a help window.
//
// A help file is HTML.  It is looked for in the working directory, then
// beside the program, then in the installed data folder (as built, then
// relative to the program: <bin>/../share/tavik).  ShowContents
// opens it at its top in the help window (raising the window if it is
// already open); Close closes the window.  A missing file is told
// through the engine's notice (a message box in the program), and a later
// request looks again.
//
// The help window is titled after its owner ("Kestrane" gives "Kestrane
// Help"), opens beside the owner and wholly inside the available area of
// the owner's screen (smaller than its usual size on a small or scaled
// screen), and closes with Escape or Ctrl+W; Alt+Left and Alt+Right go back
// and forward through the pages seen.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTextBrowser>
#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <string>

class QScreen;
class QWidget;

namespace tavik {

// The help window: a main window of its own (so assistive technology meets
// a window with its title) whose central widget is the contents.
class HelpWindow final : public QMainWindow {
public:
    HelpWindow();
    // Fits the window inside the available area of `screen` again once the
    // window manager has framed it.
    void KeepInsideOnceFramed(QScreen* screen);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refit();
    QPointer<QScreen> screen_;
    int fitsLeft_ = 0;
};

class HelpEngine {
public:
    // Tells the user what went wrong: the owner given, a text and a caption.
    using Notice = std::function<void(QWidget* owner, const std::string& text, const std::string& caption)>;

    explicit HelpEngine(Notice notice);
    ~HelpEngine();
    HelpEngine(const HelpEngine&) = delete;
    HelpEngine& operator=(const HelpEngine&) = delete;

    // The folders searched, in order.
    QStringList SearchFolders() const;

    // The full path of `file` in the first folder that holds it, or "".
    QString Locate(const std::string& file) const;

    // Shows `file` at its contents in the help window, beside `owner` and
    // titled after it; returns false when the file was not found (the user
    // has then been told why).
    bool ShowContents(QWidget* owner, const std::string& file);
    // Closes the help window, if it is open.
    void Close();

    // The help window and its contents, while it is open (for tests).
    QWidget* Window() const { return window_.data(); }
    QTextBrowser* Contents() const { return contents_.data(); }

    // The help window's usual size, before it is fitted to the screen.
    static constexpr QSize kUsualSize{640, 560};

private:
    void OpenWindow(QWidget* owner);

    Notice notice_;
    QPointer<QWidget> window_;
    QPointer<QTextBrowser> contents_;
};

}  // namespace tavik
