// Opening the display: Qt's application object on the user's screen, or one
// plain line that says why there is none.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace tavik {

// The line written on standard error when no display can be opened.
//
// Given:
//   platform  QT_QPA_PLATFORM as the user set it (null or empty: unset)
//   display   DISPLAY (null or empty: unset)
//   wayland   WAYLAND_DISPLAY (null or empty: unset)
// Returns:
//   one line, without the newline, that names what is missing (the variables
//   unset, or the display that could not be opened) and what to do: run the
//   program from a desktop session, over `ssh -X`, or with scripts/run.sh from
//   a source checkout, which serves a virtual display to its owner alone.
//
// Notes:
//   1. A platform the user named wins over the display variables: the line
//      names it, since it is what Qt tried to start.
std::string NoDisplayMessage(const char* platform, const char* display, const char* wayland);

// Creates Qt's application object.  When Qt finds no display it can open it
// would abort with a core dump; instead NoDisplayMessage (from the process's
// environment) is written on standard error and the process ends at once with
// status 1.  Qt's own messages while it starts are held back and passed on
// only when it starts, so the user sees either a window or that one line.
std::unique_ptr<QApplication> OpenDisplayOrExit(int& argc, char** argv);

}  // namespace tavik
