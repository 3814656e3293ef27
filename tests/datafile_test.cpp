// The data file: its exact bytes, the line store's rule for a new line,
// start-up deletion, and failed saves that lose nothing.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output/datafile.h"
#include "testsupport/gui_fixture.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    // A file that cannot be opened reads as "(missing)", so a comparison fails visibly instead of
    // passing for an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // QVERIFY returns only from this helper on failure: the test is marked as failed, but the
    // calling function runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes are buffered until the destructor closes the file on return, so callers may chmod
    // or read it straight away.
    file.write(bytes);
}

// The 33 lines of the Greenwich example, each followed by CR LF.
QByteArray GreenwichRecord()
{
    // The values stay text, because the file must match digit for digit; a number formatted here
    // could differ in its last places.
    const char* lines[] = {"year", "2002", "month", "12", "day", "2", "time/hr mn", "21", "30", "time zone", "0",
                           "latitude", "51.48", "longitude", "0", "ra hr mn sec", "5", "55", "10",
                           "decl deg mn sec", "7", "24", "25", "julian day", "2452611.39583333",
                           "days since epoch", "4719.89583333349", "sidereal time", "2.3289225666494",
                           "altitude", "27.7174746074193", "azimuth", "115.227924101003"};
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

// Hidden entries are listed too, so a temporary file left by a save shows up even under a dot
// name.
QStringList ScratchEntries() { return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

}  // namespace

class DataFileTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;

    static void CalculateGreenwich(WindowFixture& window)
    {
        window.Type(kGreenwichExample);
        window.Calculate();
        QVERIFY(window.form->ResultOnDisplay());
    }

private slots:
    // Qt Test calls this before each test function and each data row, so the recorder is in place
    // before a window exists.
    void init() { recorder.Install(); }

    void appendsWriteTheExactBytes()
    {
        WindowFixture window;
        CalculateGreenwich(window);
        window.form->AppendToFileAction()->trigger();
        // The leading CR LF is the blank line the store holds from the start: 2 + 302 bytes of
        // record make 304.
        QCOMPARE(ReadFile("tavik.dat"), "\r\n" + GreenwichRecord());
        QCOMPARE(ReadFile("tavik.dat").size(), 304);
        QVERIFY(window.form->PrintDataFileAction()->isEnabled());
        window.form->AppendToFileAction()->trigger();
        // Each save writes the whole store, so the blank line appears once: 2 + 2 * 302 = 606
        // bytes, and 1 + 2 * 33 = 67 lines.
        QCOMPARE(ReadFile("tavik.dat"), "\r\n" + GreenwichRecord() + GreenwichRecord());
        QCOMPARE(ReadFile("tavik.dat").size(), 606);
        QCOMPARE(window.form->DataLines()->Lines()->Count(), 67);
        QVERIFY(recorder.boxes.empty());
        QCOMPARE(ScratchEntries(), QStringList{"tavik.dat"});
    }

    void appendWithoutResultDoesNothing()
    {
        WindowFixture window;
        window.form->AppendToFileAction()->trigger();
        CalculateGreenwich(window);
        QTest::keyClick(window.form->Inputs()[2], Qt::Key_Backspace);  // results gone
        window.form->AppendToFileAction()->trigger();
        QVERIFY(!QFile::exists("tavik.dat"));
        // The count of 1 is the initial blank line; neither refused append added to the store.
        QCOMPARE(window.form->DataLines()->Lines()->Count(), 1);
        QVERIFY(!window.form->PrintDataFileAction()->isEnabled());
    }

    // Keys never reach the line store: Tab after "calculate" goes round to
    // the year field, and keys sent to the store itself change nothing, so
    // the file holds the record alone.
    void keysNeverReachTheLineStore()
    {
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        CalculateGreenwich(window);
        LinesEdit* store = window.form->DataLines();
        window.form->CalculateButton()->setFocus();
        QTest::keyClick(window.form->CalculateButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.form->Inputs()[0]));
        store->setFocus();
        QVERIFY(!store->hasFocus());
        QTest::keyClicks(store, "note");
        QTest::keyClick(store, Qt::Key_Return);
        QCOMPARE(store->Lines()->Count(), 1);
        window.form->AppendToFileAction()->trigger();
        QCOMPARE(ReadFile("tavik.dat"), "\r\n" + GreenwichRecord());
    }

    // The store's rule for a new line: after a text without a final line
    // break (the store holds nothing else the program wrote) the next line
    // starts a line of its own, and the text then ends without one.
    void addedLineAfterAnOpenLineStartsItsOwn()
    {
        LinesEdit store(nullptr);
        store.Lines()->Add("");
        QTextCursor end(store.document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("note"));
        store.Lines()->AddStrings({"year", "2002"});
        QCOMPARE(store.Lines()->Text(), std::string("\r\nnote\r\nyear\r\n2002"));
        QCOMPARE(store.Lines()->Count(), 4);
    }

    void startUpDeletesTheOldFileAndNeverFollowsALink()
    {
        QTemporaryDir scratch;
        QVERIFY2(scratch.isValid(), qPrintable(scratch.errorString()));
        const WorkingDirectoryGuard workingDirectory(scratch.path());
        WriteFile("tavik.dat", "old run");
        { MainWindow form; }
        QVERIFY(!QFile::exists("tavik.dat"));

        WriteFile("precious.txt", "keep me");
        QVERIFY(QFile::link("precious.txt", "tavik.dat"));
        { MainWindow form; }
        QVERIFY(!QFileInfo("tavik.dat").isSymLink());
        QVERIFY(!QFileInfo::exists("tavik.dat"));
        QCOMPARE(ReadFile("precious.txt"), QByteArray("keep me"));
    }

    void readOnlyFileKeepsItsContentAndTheLinesStay()
    {
        WindowFixture window;
        CalculateGreenwich(window);
        WriteFile("tavik.dat", "left by hand");
        // Replacing a file by renaming needs write permission on the folder only, so the save has
        // to respect the file's own mode for this test to pass.
        QVERIFY(::chmod("tavik.dat", 0444) == 0);
        window.form->AppendToFileAction()->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("Cannot create file tavik.dat."));
        QCOMPARE(recorder.boxes[0].caption, ApplicationTitle());
        QCOMPARE(recorder.boxes[0].icon, BoxIcon::Stop);
        QCOMPARE(ReadFile("tavik.dat"), QByteArray("left by hand"));
        // The record stays in the store after the failed save (1 + 33 lines), which is how the
        // next append can write both.
        QCOMPARE(window.form->DataLines()->Lines()->Count(), 34);
        QVERIFY(!window.form->PrintDataFileAction()->isEnabled());
        QCOMPARE(ScratchEntries(), QStringList{"tavik.dat"});

        // Once writable again, the next append saves both records.
        QVERIFY(::chmod("tavik.dat", 0644) == 0);
        window.form->AppendToFileAction()->trigger();
        QCOMPARE(ReadFile("tavik.dat"), "\r\n" + GreenwichRecord() + GreenwichRecord());
        QVERIFY(window.form->PrintDataFileAction()->isEnabled());
    }

    // The saved file has the permissions of any newly created file: 0666
    // less the umask, whatever the umask is when the save runs.
    void savedFileHasTheModeOfANewFile_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The bits set in the mask are cleared from 0666: 022 leaves 0644, 027 leaves 0640.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("027") << 027 << 0640;
        QTest::newRow("077") << 077 << 0600;
    }
    void savedFileHasTheModeOfANewFile()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        WindowFixture window;
        CalculateGreenwich(window);
        // The umask belongs to the whole process, so it is put back before the checks, where a
        // failure would return early and leave it set for later tests.
        const mode_t previous = ::umask(static_cast<mode_t>(mask));
        window.form->AppendToFileAction()->trigger();
        window.form->AppendToFileAction()->trigger();  // replaces the file made by the first
        ::umask(previous);
        struct stat info {};
        QVERIFY(::stat("tavik.dat", &info) == 0);
        QCOMPARE(static_cast<int>(info.st_mode & 07777), mode);
        QCOMPARE(ScratchEntries(), QStringList{"tavik.dat"});
    }

    // A full disk: the write falls short (here by a file size limit).
    void fullDiskKeepsThePreviousFile()
    {
        WindowFixture window;
        CalculateGreenwich(window);
        window.form->AppendToFileAction()->trigger();
        const QByteArray saved = ReadFile("tavik.dat");

        // By default this signal ends the process; ignored, it lets the write over the limit fail
        // with an error the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit tight = previous;
        // Only the soft limit drops, so an ordinary user can raise it again. The second save needs
        // 606 bytes and stops at 100.
        tight.rlim_cur = 100;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);
        window.form->AppendToFileAction()->trigger();
        ::setrlimit(RLIMIT_FSIZE, &previous);

        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("Stream write error."));
        // The short write must not touch the 304 bytes already saved, so it cannot go directly
        // into tavik.dat.
        QCOMPARE(ReadFile("tavik.dat"), saved);
        QCOMPARE(ScratchEntries(), QStringList{"tavik.dat"});
        QCOMPARE(window.form->DataLines()->Lines()->Count(), 67);
        window.form->AppendToFileAction()->trigger();
        // The record from the failed save is included: three records after the blank line, 908
        // bytes.
        QCOMPARE(ReadFile("tavik.dat").size(), 2 + 3 * 302);
    }

    // A folder the user cannot write to.  Root may write anywhere, so the
    // save then runs in a child process as an ordinary user.
    void readOnlyFolderCannotCreate()
    {
        WindowFixture window;
        CalculateGreenwich(window);
        QVERIFY(::chmod(".", 0555) == 0);
        // If waitpid fails, -1 remains and yields exit status 255, which fails the check for 0.
        int status = -1;
        if (::geteuid() == 0) {
            const pid_t child = ::fork();
            if (child == 0) {
                // The group changes first, since after setuid the process would no longer have the
                // right to change it.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
                try {
                    // The child leaves by _exit on each path, so it runs no destructors on its
                    // copy of the fixture and never returns into the test runner. The exit code
                    // tells which step failed.
                    window.form->DataLines()->Lines()->SaveToFile(kDataFileName, kDataFileTemporaryName);
                } catch (const EFCreateError& e) {
                    ::_exit(e.Message() == "Cannot create file tavik.dat" ? 0 : 4);
                } catch (...) {
                    ::_exit(5);
                }
                ::_exit(6);
            }
            ::waitpid(child, &status, 0);
            QCOMPARE(WEXITSTATUS(status), 0);
        } else {
            window.form->AppendToFileAction()->trigger();
            QCOMPARE(recorder.boxes.size(), std::size_t{1});
            QCOMPARE(recorder.boxes[0].text, std::string("Cannot create file tavik.dat."));
            QCOMPARE(window.form->DataLines()->Lines()->Count(), 34);
            QVERIFY(!window.form->PrintDataFileAction()->isEnabled());
        }
        // Write permission comes back so that the folder's entries can be removed again.
        QVERIFY(::chmod(".", 0755) == 0);
        QVERIFY(ScratchEntries().isEmpty());
    }
};

TAVIK_GUI_TEST_MAIN(DataFileTest)
#include "datafile_test.moc"
