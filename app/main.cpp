// Tavik: the entry point.  Brings up the application object and the one
// main window, and runs until the window closes.
#include "application.h"
#include "mainwindow.h"

#include <cstdlib>

// Returns the event loop's status (0 when the main window closed), or
// EXIT_FAILURE when the start failed (the error box told why).
int main(int argc, char** argv)
{
    tavik::TApplication application(argc, argv);
    try {
        application.Initialize();
        tavik::MainWindow* window = nullptr;
        application.CreateForm(window);
        return application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error);
    }
    return EXIT_FAILURE;
}
