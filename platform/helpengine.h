// The help engine: finds a help file and shows it in a help window.
//
// A help file is HTML.  It is looked for in the working directory, then
// beside the program, then in the installed data folder (as built, then
// relative to the program: <bin>/../share/tavik).  HELP_CONTENTS
// opens it at its top in the help window (raising the window if it is
// already open); HELP_QUIT closes the window.  A missing file is told in the
// engine's own message box, and a later request looks again.
#pragma once

#include <QPointer>
#include <QStringList>
#include <string>

class QWidget;
#include <QTextBrowser>

namespace tavik {

class HelpEngine {
public:
    HelpEngine();
    ~HelpEngine();
    HelpEngine(const HelpEngine&) = delete;
    HelpEngine& operator=(const HelpEngine&) = delete;

    // The folders searched, in order.
    QStringList SearchFolders() const;

    // The full path of `file` in the first folder that holds it, or "".
    QString Locate(const std::string& file) const;

    // Carries out a help command for `file`; returns false when it failed
    // (the user has then been told why).
    bool WinHelp(QWidget* owner, const std::string& file, unsigned command, long data);

    // The help window, while it is open (for tests).
    QTextBrowser* Window() const { return window_.data(); }

private:
    QPointer<QTextBrowser> window_;
};

}  // namespace tavik
