// Opening the display: Qt's application object, or one line on standard error
// and exit status 1 when there is no display.
#include "platform/display.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tavik {

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

// A message Qt gave while it started, kept to be passed on later.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;
const char* programName = "tavik";

// Qt ends with this fatal message when no platform plugin could start: for
// the usual one (xcb) that is a display that is missing or cannot be opened.
constexpr const char* kNoPlatform = "no Qt platform plugin could be initialized";

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String(kNoPlatform))) {
        const std::string line = NoDisplayMessage(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                  std::getenv("WAYLAND_DISPLAY"), WaylandPluginInstalled(), programName);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        // Any other fatal error keeps Qt's own report (and its abort).
        previousHandler(type, context, text);
        return;
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, QByteArray(context.category), QByteArray(context.file),
                    QByteArray(context.function), context.line, text});
}

// Qt's lines when a platform plugin could not be found or loaded, and the
// Wayland plugin's line when it cannot connect.
bool IsPluginTrouble(const HeldMessage& message)
{
    return (message.category == "qt.qpa.plugin" && message.text.contains(QLatin1String("platform plugin"))) ||
           message.text.startsWith(QLatin1String("Failed to create wl_display"));
}

}  // namespace

bool WaylandPluginInstalled()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders.append(own);
    for (const QString& path : QCoreApplication::libraryPaths())
        folders.append(path + QStringLiteral("/platforms"));
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

std::string NoDisplayMessage(const char* platform, const char* display, const char* wayland, bool waylandPlugin,
                             const char* program)
{
    const bool waylandAsked = isSet(platform) ? std::string(platform).find("wayland") != std::string::npos
                                              : isSet(wayland) && !isSet(display);
    std::string what;
    if (waylandAsked && !waylandPlugin) {
        what = "the Qt Wayland plugin is not installed (Debian: qt6-wayland)";
        if (isSet(wayland))
            what += std::string(", so the display \"") + wayland + "\" (WAYLAND_DISPLAY) cannot be used";
    } else if (isSet(platform)) {
        what = std::string("the display platform \"") + platform +
               "\" named in QT_QPA_PLATFORM could not be started";
    } else if (isSet(display) && isSet(wayland)) {
        what = std::string("cannot open the display \"") + display + "\" (DISPLAY) nor \"" +
               wayland + "\" (WAYLAND_DISPLAY)";
    } else if (isSet(display)) {
        what = std::string("cannot open the display \"") + display + "\" (DISPLAY)";
    } else if (isSet(wayland)) {
        what = std::string("cannot open the display \"") + wayland + "\" (WAYLAND_DISPLAY)";
    } else {
        what = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return std::string(program) + ": " + what +
           "; run it from a desktop session, over \"ssh -X\", or with scripts/run.sh from a "
           "source checkout, which gives it a virtual display that only you can view";
}

std::string FallbackToXMessage(const char* display, const char* wayland, bool waylandPlugin, const char* program)
{
    const std::string x = std::string("the X display \"") + (isSet(display) ? display : "") + "\" (DISPLAY)";
    if (!waylandPlugin)
        return std::string(program) + ": the Qt Wayland plugin is not installed (Debian: qt6-wayland); using " + x;
    return std::string(program) + ": cannot open the display \"" + (isSet(wayland) ? wayland : "") +
           "\" (WAYLAND_DISPLAY); using " + x;
}

std::unique_ptr<QApplication> OpenDisplayOrExit(int& argc, char** argv, const char* program)
{
    programName = program;
    // qInstallMessageHandler returns Qt's default handler when none was set.
    previousHandler = qInstallMessageHandler(holdWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);

    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    // Qt gave up on Wayland and started on X: its lines about the plugin
    // become one line of ours.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    bool fellBack = false;
    for (const HeldMessage& message : messages) {
        if (onX && IsPluginTrouble(message)) {
            fellBack = true;
            continue;
        }
        const QMessageLogContext context(message.file.isEmpty() ? nullptr : message.file.constData(),
                                         message.line,
                                         message.function.isEmpty() ? nullptr : message.function.constData(),
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        previousHandler(message.type, context, message.text);
    }
    if (fellBack) {
        const std::string line =
            FallbackToXMessage(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), WaylandPluginInstalled(), programName);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    return application;
}

}  // namespace tavik
