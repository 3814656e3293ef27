#include "helpengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "application.h"

#ifndef TAVIK_DATA_DIR
#define TAVIK_DATA_DIR "/usr/local/share/tavik"
#endif

namespace tavik {

HelpEngine::HelpEngine() = default;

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

bool HelpEngine::WinHelp(QWidget* owner, const std::string& file, unsigned command, long /*data*/)
{
    if (command == HELP_QUIT) {
        if (!window_.isNull())
            window_->close();
        return true;
    }
    if (command != HELP_CONTENTS)
        return false;

    const QString path = Locate(file);
    if (path.isEmpty()) {
        std::string text = "Cannot find the help file \"" + file + "\".\n\nIt was looked for in:";
        for (const QString& folder : SearchFolders())
            text += "\n" + QDir::toNativeSeparators(folder).toStdString();
        if (Application != nullptr)
            Application->MessageBox(text, "Help", MB_OK | MB_ICONWARNING);
        return false;
    }

    if (window_.isNull()) {
        window_ = new QTextBrowser();
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setOpenExternalLinks(false);
        window_->resize(640, 560);
        if (owner != nullptr)
            window_->move(owner->frameGeometry().topRight() + QPoint(16, 0));
    }
    window_->setWindowTitle(QStringLiteral("%1 - Help").arg(QFileInfo(path).fileName()));
    window_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

}  // namespace tavik
