// tavik-sky: the observing window.  Brings up Qt's application object on
// the user's display (or says in one line why there is none) and the one
// window, and runs until it closes.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/runtimefolder.h"
#include "platform/display.h"
#include "sky/ephemeris.h"
#include "skywindow/skywindow.h"

int main(int argc, char** argv)
{
    tavik::provideRuntimeFolder();
    const auto application = tavik::OpenDisplayOrExit(argc, argv, "tavik-sky");
    // The window class the desktop entry's StartupWMClass names, and where
    // QSettings keeps the sites, the objects and the night mode.
    QCoreApplication::setOrganizationName(QStringLiteral("tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("tavik-sky"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVIK_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavik Sky"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.TavikSky"));
    // The format named, so Qt does not probe every image reader at start.
    QGuiApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/tavik-sky/tavik-sky-32.png"), "PNG")));
    // The bodies come from DE405 when it is installed (NightModel).
    std::string missing;
    if (tavik::Ephemeris::OpenInstalled(missing) == nullptr)
        std::fputs(tavik::Ephemeris::MissingNote("tavik-sky", missing).c_str(), stderr);
    tavik::SkyWindow window;
    window.show();
    return QApplication::exec();
}
