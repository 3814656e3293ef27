#include "application.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QSpacerItem>
#include <cfenv>

#include "display.h"
#include "exceptions.h"
#include "numtext.h"
#include "placement.h"

namespace tavik {

TApplication* Application = nullptr;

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

TApplication::TApplication(int& argc, char** argv)
    : qtApp_(OpenDisplayOrExit(argc, argv)),
      help_(std::make_unique<HelpEngine>([this](const std::string& text, const std::string& caption) {
          ShowMessage(text, caption, BoxIcon::Warning);
      }))
{
    Application = this;
    title_ = ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString());
    // The window class the desktop entry's StartupWMClass names, whatever
    // the program file is called, so task bars find the entry and its icon.
    QCoreApplication::setApplicationName(QStringLiteral("tavik"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavik.Tavik"));
    // The format named, so Qt does not probe every image reader at start.
    QGuiApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/tavik/tavik-32.png"), "PNG")));
    qtApp_->installEventFilter(this);
}

TApplication::~TApplication()
{
    for (auto& form : forms_)
        delete form.data();
    forms_.clear();
    help_.reset();
    qtApp_->removeEventFilter(this);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() { ReadDecimalSeparator(); }

void TApplication::ReadDecimalSeparator()
{
    // QLocale::system() follows LC_ALL, LC_NUMERIC and LANG in that order.
    SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qtApp_.get() && event->type() == QEvent::LocaleChange)
        ReadDecimalSeparator();
    return QObject::eventFilter(watched, event);
}

void TApplication::AdoptForm(QWidget* form)
{
    forms_.emplace_back(form);
    if (form->minimumSize() == form->maximumSize()) {
        // Maximising a window that cannot grow would only move it.
        form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    if (mainForm_.isNull())
        mainForm_ = form;
}

int TApplication::Run()
{
    if (mainForm_.isNull())
        return 0;
    KeepInside(mainForm_, ScreenOf(mainForm_), FrameMargins(mainForm_));
    mainForm_->show();
    // Qt ends the loop when the main window closes: the help window does not
    // keep the program running (it is not marked to quit on close).
    const int status = QApplication::exec();
    // A help window opened from the program closes with it.
    CloseHelp();
    return status;
}

void TApplication::ShowMessage(const std::string& text, const std::string& caption, BoxIcon icon)
{
    if (messageBoxHook_) {
        messageBoxHook_(MessageBoxRecord{text, caption, icon});
        return;
    }

    QMessageBox box(mainForm_.data());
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

void TApplication::ShowException(const std::exception& error)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto* own = dynamic_cast<const Exception*>(&error);
    const std::string message = own != nullptr ? own->Message() : std::string(error.what());
    ShowMessage(ErrorBoxText(message), title_, BoxIcon::Stop);
}

void TApplication::Handle(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        try {
            ShowException(error);
        } catch (...) {
            // Showing the box failed too (out of memory): nothing more to do.
        }
    }
}

bool TApplication::ShowHelp(const std::string& file) { return help_->ShowContents(mainForm_.data(), file); }

void TApplication::CloseHelp() { help_->Close(); }

}  // namespace tavik
