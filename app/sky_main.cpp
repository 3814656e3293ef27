// tavik-sky: the observing window.  Brings up Qt's application object on
// the user's display (or says in one line why there is none) and the one
// window, and runs until it closes.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <future>
#include <string>
#include <thread>

#include "app/runtimefolder.h"
#include "platform/display.h"
#include "sky/ephemeris.h"
#include "skywindow/skywindow.h"

int main(int argc, char** argv)
{
    // Fontconfig's configuration and font caches, which Qt reads when the
    // window's first control asks for its font, are loaded on a second
    // thread while Qt connects to the display (FcInit is thread-safe: Qt's
    // own call then finds them loaded, or loads them itself if it comes
    // first).
    std::jthread fontConfig([] { FcInit(); });
    tavik::provideRuntimeFolder();
    const auto application = tavik::OpenDisplayOrExit(argc, argv, "tavik-sky");
    // The window class the desktop entry's StartupWMClass names, and where
    // QSettings keeps the sites, the objects and the night mode.
    QCoreApplication::setOrganizationName(QStringLiteral("tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("tavik-sky"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVIK_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavik Sky"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.TavikSky"));
    // The icon is read on another thread while the window is built, and
    // given to it before it is shown.  The format named, so Qt does not
    // probe every image reader.
    std::future<QImage> icon = std::async(std::launch::async, [] {
        return QImage(QStringLiteral(":/tavik-sky/tavik-sky-32.png"), "PNG");
    });
    // The bodies come from DE405 when it is installed (NightModel).
    std::string missing;
    if (tavik::Ephemeris::OpenInstalled(missing) == nullptr)
        std::fputs(tavik::Ephemeris::MissingNote("tavik-sky", missing).c_str(), stderr);
    tavik::SkyWindow window;
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.get())));
    window.show();
    return QApplication::exec();
}
