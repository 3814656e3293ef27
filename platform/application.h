// The program on the desktop: Qt's application object with the program's
// names, icon and number format, the message and error boxes, and the one
// road every failure of a command takes.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace tavik {

// Opens the display (or ends the process with one line and status 1, see
// display.h) and sets up Qt's application object: the program's name for
// the window system (the desktop entry's) and its icon.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Shows `window` at its place, moved inside the available area of its
// screen where that place would leave it partly off-screen.
void ShowInsideScreen(QWidget* window);

// The title of a program file: its name without folder and without
// everything from the first "." on, every character after the first in lower
// case ("/usr/bin/TAVIK.EXE" gives "Tavik", "tavik" gives "tavik").
std::string ApplicationTitleFromPath(std::string_view programPath);

// The title of this program's file: the caption of its error boxes.
std::string ApplicationTitle();

// The icon of a message box; every box has one OK button.
enum class BoxIcon { None, Stop, Warning };

// One message box as it was asked for.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
};

// A modal box owned by `owner`, modal for the whole application, with
// `text` shown as plain text, `icon` and one OK button, wide enough that a
// window manager shows `caption` whole.
void ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                    BoxIcon icon = BoxIcon::None);

// The error box for a failure: the message (with a full stop added, see
// ErrorBoxText), the application title as caption, the stop icon and one OK
// button.  Any pending floating-point flag is cleared first.
void ShowErrorBox(QWidget* owner, const std::exception& error);

// Runs one command of the window `owner`.  An exception that leaves it ends
// it there and is shown by ShowErrorBox; what the command already did stays
// done.
void RunCommand(QWidget* owner, const std::function<void()>& command) noexcept;

// Test seam: while set, message boxes are passed here instead of shown.
using MessageBoxHook = std::function<void(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace tavik
