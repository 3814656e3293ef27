#include "platform/application.h"

#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QSpacerItem>
#include <QWidget>
#include <cfenv>

#include "calc/exceptions.h"
#include "platform/display.h"
#include "platform/placement.h"

namespace tavik {

namespace {

MessageBoxHook& messageBoxHook()
{
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv)
{
    auto application = OpenDisplayOrExit(argc, argv);
    // The window class the desktop entry's StartupWMClass names, whatever
    // the program file is called, so task bars find the entry and its icon.
    QCoreApplication::setApplicationName(QStringLiteral("tavik"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.Tavik"));
    // The format named, so Qt does not probe every image reader at start.
    QGuiApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/tavik/tavik-32.png"), "PNG")));
    return application;
}

void ShowInsideScreen(QWidget* window)
{
    KeepInside(window, ScreenOf(window), FrameMargins(window));
    window->show();
}

std::string ApplicationTitleFromPath(std::string_view programPath)
{
    const std::size_t slash = programPath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t k = 1; k < title.size(); ++k)
        if (title[k] >= 'A' && title[k] <= 'Z')
            title[k] = static_cast<char>(title[k] - 'A' + 'a');
    return title;
}

std::string ApplicationTitle()
{
    return ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString());
}

void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook() = std::move(hook); }

void ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, BoxIcon icon)
{
    if (messageBoxHook()) {
        messageBoxHook()(MessageBoxRecord{text, caption, icon});
        return;
    }

    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);  // typed text is never markup
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case BoxIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A window manager draws the caption between an icon and up to three
    // buttons, in a bold face; a short text ("Kestrane 1.1") would leave
    // the box too narrow and the caption cut to "...".
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
}

void ShowErrorBox(QWidget* owner, const std::exception& error)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto* own = dynamic_cast<const Exception*>(&error);
    const std::string message = own != nullptr ? own->Message() : std::string(error.what());
    ShowMessageBox(owner, ErrorBoxText(message), ApplicationTitle(), BoxIcon::Stop);
}

void RunCommand(QWidget* owner, const std::function<void()>& command) noexcept
{
    try {
        command();
    } catch (const std::exception& error) {
        try {
            ShowErrorBox(owner, error);
        } catch (...) {
            // Showing the box failed too (out of memory): nothing more to do.
        }
    }
}

}  // namespace tavik
