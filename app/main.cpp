// Tavik: the entry point.  Brings up Qt's application object and the one
// main window, and runs until the window closes.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QLatin1String>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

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
    // for good.  So on Wayland the process ends here, its output flushed,
    // without Qt's teardown.  Nothing is lost by it: the main window and the
    // help window are destroyed above and keep no settings, the data file is
    // written and synced when appended, and a print job is sent before its
    // command returns.  What ends unseen is only the application object and
    // Qt's own state.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
        // _Exit skips the leak check that runs at exit: run it now, with
        // what is still in use reachable from here (it ends the process with
        // the sanitizer's exit code when it finds a leak).
        __lsan_do_leak_check();
#endif
        std::_Exit(status);
    }
    return status;
}
