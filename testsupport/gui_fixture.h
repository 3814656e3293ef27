// Shared pieces of the window tests: a main() that brings up the
// application object on the offscreen platform, a recorder of message
// boxes, and a fresh window in a scratch working directory per test.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mainform/mainwindow.h"
#include "platform/application.h"
#include "testsupport/guards.h"
#include "testsupport/workedexample.h"

namespace tavik::testing {

// Records message boxes instead of showing them.
struct BoxRecorder {
    std::vector<MessageBoxRecord> boxes;
    void Install()
    {
        boxes.clear();
        SetMessageBoxHook([this](const MessageBoxRecord& box) {
            boxes.push_back(box);
        });
    }
};

// A fresh window in a fresh working directory.
struct WindowFixture {
    QTemporaryDir scratch;
    WorkingDirectoryGuard workingDirectory{scratch.path()};
    std::unique_ptr<MainWindow> form;

    WindowFixture()
    {
        form = std::make_unique<MainWindow>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the window was not exposed");
    }
    ~WindowFixture() { form.reset(); }

    // Types the texts into the fields as a user would (empty texts skipped).
    void Type(const std::array<const char*, kInputCount>& texts)
    {
        for (std::size_t k = 0; k < kInputCount; ++k) {
            FieldEdit* edit = form->Inputs()[k];
            edit->clear();
            if (texts[k][0] != '\0')
                QTest::keyClicks(edit, QString::fromUtf8(texts[k]));
        }
    }
    void Calculate() { QTest::mouseClick(form->CalculateButton(), Qt::LeftButton); }
    std::array<std::string, kResultCount> Results() const
    {
        std::array<std::string, kResultCount> texts;
        for (std::size_t k = 0; k < kResultCount; ++k)
            texts[k] = form->Results()[k]->text().toStdString();
        return texts;
    }
};

}  // namespace tavik::testing

namespace tavik::testing {

// Every window test works in a temporary folder of its own (its working
// directory, where the program writes its data file): where none can be
// made, the run fails at once with a message, before any test could write
// into the folder it was started in.
inline bool TemporaryFoldersWork()
{
    const QTemporaryDir probe;
    if (probe.isValid())
        return true;
    std::fprintf(stderr, "FAIL: cannot make a temporary folder in %s: %s\n", qPrintable(QDir::tempPath()),
                 qPrintable(probe.errorString()));
    return false;
}

}  // namespace tavik::testing

// Runs a Qt Test class with the application object in place.
#define TAVIK_GUI_TEST_MAIN(TestClass)                                     \
    int main(int argc, char** argv)                                        \
    {                                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                \
            qputenv("QT_QPA_PLATFORM", "offscreen");                       \
        const auto application = tavik::StartApplication(argc, argv);     \
        if (!tavik::testing::TemporaryFoldersWork())                       \
            return 1;                                                      \
        TestClass test;                                                    \
        return QTest::qExec(&test, argc, argv);                            \
    }
