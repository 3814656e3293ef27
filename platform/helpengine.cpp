#include "platform/helpengine.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include "platform/accessibility.h"
#include "platform/placement.h"

#ifndef TAVIK_DATA_DIR
#define TAVIK_DATA_DIR "/usr/local/share/tavik"
#endif

namespace tavik {

namespace {

// The help contents: a browser whose move to the next or previous link
// (Tab, Shift+Tab) is told to assistive technology, so a screen reader
// speaks the link reached.
class HelpContents final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    bool focusNextPrevChild(bool next) override
    {
        // True when a link was reached; false lets the focus leave.
        const bool moved = QTextBrowser::focusNextPrevChild(next);
        if (moved)
            AnnounceCaretAndSelection(this);
        return moved;
    }
};

}  // namespace

HelpEngine::HelpEngine(Notice notice) : notice_(std::move(notice)) {}

HelpEngine::~HelpEngine() { delete window_.data(); }

QStringList HelpEngine::SearchFolders() const
{
    // The data folder relative to the program as well, so an installed tree
    // that was moved (or staged under another prefix) still finds its help.
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList folders{QDir::currentPath(), programDir, QStringLiteral(TAVIK_DATA_DIR)};
    const QString relative = QDir::cleanPath(programDir + QStringLiteral("/../share/tavik"));
    if (!folders.contains(relative))
        folders.append(relative);
    return folders;
}

QString HelpEngine::Locate(const std::string& file) const
{
    const QString name = QString::fromStdString(file);
    if (name.isEmpty())
        return {};
    for (const QString& folder : SearchFolders()) {
        const QFileInfo candidate(QDir(folder), name);
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return {};
}

void HelpEngine::Close()
{
    if (!window_.isNull())
        window_->close();
}

bool HelpEngine::ShowContents(QWidget* owner, const std::string& file)
{
    const QString path = Locate(file);
    if (path.isEmpty()) {
        std::string text = "Cannot find the help file \"" + file + "\".\n\nIt was looked for in:";
        for (const QString& folder : SearchFolders())
            text.append("\n").append(QDir::toNativeSeparators(folder).toStdString());
        if (notice_)
            notice_(owner, text, "Help");
        return false;
    }

    if (window_.isNull())
        OpenWindow(owner);
    const QString ownerTitle = owner != nullptr ? owner->windowTitle() : QString();
    window_->setWindowTitle(ownerTitle.isEmpty() ? QStringLiteral("%1 - Help").arg(QFileInfo(path).fileName())
                                                 : ownerTitle + QStringLiteral(" Help"));
    contents_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void HelpEngine::OpenWindow(QWidget* owner)
{
    // A window of its own (a screen reader meets a window with its title),
    // holding the contents: a browser whose links Tab and Shift+Tab go
    // through and Return follows, with a caret the arrow keys move (a
    // screen reader reads the line the caret reaches).
    auto* window = new HelpWindow();
    window_ = window;
    window_->setObjectName(QStringLiteral("help"));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends when its main window closes, not when this one does.
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    contents_ = new HelpContents(window_);
    contents_->setObjectName(QStringLiteral("contents"));
    contents_->setAccessibleName(QStringLiteral("contents"));
    contents_->setOpenExternalLinks(false);
    contents_->setFrameShape(QFrame::NoFrame);
    contents_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    window->setCentralWidget(contents_);
    window_->setFocusProxy(contents_);

    auto* close = new QAction(window_);
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(key))
            keys.append(key);
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window_, &QWidget::close);
    window_->addAction(close);

    // Beside the owner, inside the available area of the owner's screen;
    // the help window's frame is taken to be like the owner's.
    QScreen* screen = ScreenOf(owner);
    const QMargins margins = FrameMargins(owner != nullptr ? owner : window_.data());
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), kUsualSize);
    window_->resize(kUsualSize.boundedTo(area.size().shrunkBy(margins)));
    window_->move(owner != nullptr ? owner->frameGeometry().topRight() + QPoint(16, 0) : area.topLeft());
    KeepInside(window_, screen, margins);
    window->KeepInsideOnceFramed(screen);
}

HelpWindow::HelpWindow() = default;

void HelpWindow::KeepInsideOnceFramed(QScreen* screen)
{
    screen_ = screen;
    fitsLeft_ = 20;
}

// The window manager's frame comes after the window is shown (and a
// resizable window's can be larger than the one guessed from the owner):
// once it is known, the window is made to fit again, smaller if need be.
// Only the first moves and resizes count, so a window the user moves later
// is left where it is put.
void HelpWindow::Refit()
{
    if (fitsLeft_ <= 0 || screen_.isNull() || !isVisible())
        return;
    --fitsLeft_;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame == client)
        return;  // not framed yet
    fitsLeft_ = 0;
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QSize room = screen_->availableGeometry().size().shrunkBy(margins);
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    KeepInside(this, screen_, margins);
}

void HelpWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Refit();
}

void HelpWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Refit();
}

}  // namespace tavik
