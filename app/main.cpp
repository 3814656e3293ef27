// Tavik: the entry point.  Brings up Qt's application object and the one
// main window, and runs until the window closes.
#include <cstdlib>
#include <utility>

#include "app/runtimefolder.h"
#include "mainform/mainwindow.h"
#include "platform/application.h"

// Returns the event loop's status (0 when the main window closed), or
// EXIT_FAILURE when the start failed (the error box told why).
int main(int argc, char** argv)
{
    tavik::provideRuntimeFolder();
    auto application = tavik::StartApplication(argc, argv);
    int status = EXIT_FAILURE;
    try {
        tavik::MainWindow window;
        tavik::ShowInsideScreen(&window);
        // The help window, if open, closes with the main window.
        status = QApplication::exec();
    } catch (const std::exception& error) {
        tavik::ShowErrorBox(nullptr, error);
    }
    return tavik::EndApplication(std::move(application), status);
}
