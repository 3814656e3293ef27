// Tavik: the entry point.  Brings up the application object and the one
// main window, and runs until the window closes.
#include "application.h"
#include "runtimefolder.h"
#include "tavik1.h"

int main(int argc, char** argv)
{
    tavik::provideRuntimeFolder();
    tavik::TApplication application(argc, argv);
    try {
        tavik::Application->Initialize();
        tavik::Application->CreateForm(tavik::Form1);
        tavik::Application->Run();
    } catch (const std::exception& error) {
        tavik::Application->ShowException(error);
    }
    return 0;
}
