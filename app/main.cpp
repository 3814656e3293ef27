// Tavik: the entry point.  Brings up Qt's application object and the one
// main window, and runs until the window closes.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QLatin1String>

#include "app/runtimefolder.h"
#include "mainform/mainwindow.h"
#include "platform/application.h"

// Returns the event loop's status (0 when the main window closed), or
// EXIT_FAILURE when the start failed (the error box told why).
int main(int argc, char** argv)
{
    tavik::provideRuntimeFolder();
    const auto application = tavik::StartApplication(argc, argv);
    int status = EXIT_FAILURE;
    try {
        tavik::MainWindow window;
        tavik::ShowInsideScreen(&window);
        // The help window, if open, closes with the main window.
        status = QApplication::exec();
    } catch (const std::exception& error) {
        tavik::ShowErrorBox(nullptr, error);
    }
    // Qt 6.4's Wayland client can deadlock while it takes its connection
    // down (the main thread waits for Qt's Wayland event thread, which waits
    // in wl_display_read_events for a read that is never done): seen now and
    // then on a loaded machine, the window gone and the process left running
    // for good.  The windows are gone and nothing is left to save (the data
    // file is written and synced when appended), so on Wayland the process
    // ends here, its output flushed, without that teardown.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
