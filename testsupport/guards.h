// Settings of the whole process that a test changes for a while.  Each guard
// puts the previous setting back when it goes, so a check that fails (and
// leaves the test function early) cannot leak the change into the next test.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QString>

namespace tavik::testing {

// Makes a folder the working directory while it lives.
class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(const QString& folder) : previous_(QDir::currentPath())
    {
        if (!QDir::setCurrent(folder))
            qWarning("cannot make %s the working directory", qPrintable(folder));
    }
    ~WorkingDirectoryGuard() { QDir::setCurrent(previous_); }

    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

private:
    QString previous_;
};

// Gives the application a palette while it lives.
class ApplicationPaletteGuard {
public:
    explicit ApplicationPaletteGuard(const QPalette& palette) : previous_(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPaletteGuard() { QApplication::setPalette(previous_); }

    ApplicationPaletteGuard(const ApplicationPaletteGuard&) = delete;
    ApplicationPaletteGuard& operator=(const ApplicationPaletteGuard&) = delete;

private:
    QPalette previous_;
};

}  // namespace tavik::testing
