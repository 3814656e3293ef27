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
//   waylandPlugin  whether Qt's Wayland platform plugin is installed
// Returns:
//   one line, without the newline, that names what is missing (the Wayland
//   plugin, the variables unset, or the display that could not be opened)
//   and what to do: run the program from a desktop session, over `ssh -X`,
//   or with scripts/run.sh from a source checkout, which serves a virtual
//   display to its owner alone.
//
// Notes:
//   1. A platform the user named wins over the display variables: the line
//      names it, since it is what Qt tried to start.
//   2. Where a Wayland display is what there is to use (named in
//      WAYLAND_DISPLAY with no DISPLAY, or the platform "wayland" asked for)
//      and the plugin is missing, the line names the missing plugin: the
//      display may be fine.
//   program   the program's name that starts the line ("tavik")
std::string NoDisplayMessage(const char* platform, const char* display, const char* wayland, bool waylandPlugin,
                             const char* program = "tavik");

// The one line written when Qt could not use the Wayland display in
// WAYLAND_DISPLAY and started on the X display in DISPLAY instead: it says
// why (the plugin missing, or the display not opened) and that the X
// display is used.  Same arguments as NoDisplayMessage.
std::string FallbackToXMessage(const char* display, const char* wayland, bool waylandPlugin,
                               const char* program = "tavik");

// Whether Qt's Wayland platform plugin is where Qt looks for platform
// plugins (QT_QPA_PLATFORM_PLUGIN_PATH, then its library paths).
bool WaylandPluginInstalled();

// Creates Qt's application object.  When Qt finds no display it can open it
// would abort with a core dump; instead NoDisplayMessage (from the process's
// environment) is written on standard error and the process ends at once with
// status 1.  Qt's own messages while it starts are held back and passed on
// only when it starts, so the user sees either a window or that one line;
// Qt's lines about a Wayland plugin it could not use, when it then started
// on X, become the one line of FallbackToXMessage.  `program` starts the
// lines.
std::unique_ptr<QApplication> OpenDisplayOrExit(int& argc, char** argv, const char* program = "tavik");

}  // namespace tavik
