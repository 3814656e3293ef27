// Both printouts through the printer object, written to PDF and read back:
// the lines, their order and places, and the pages.
#include <QAction>
#include <QFile>
#include <QStandardPaths>

#include "output/printout.h"
#include "pdf_reader.h"
#include "platform/printer.h"
#include "testsupport/gui_fixture.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

// 70 pixels at 600 pixels per inch, in points.
constexpr double kStepPoints = 70.0 * 72.0 / 600.0;

}  // namespace

// Drives printing through the window's actions, or PrintDataFile() directly, with the job's output
// sent to a PDF that is read back as pages of positioned text lines. Before each test, init()
// clears the PDF and sets its path again, so what Read() returns comes from that test's own
// printing. Positions are compared with the first printed line, using the step of 70 * 72 / 600 =
// 8.4 points. Message boxes go to the shared recorder, which lets a test require silence or one
// exact message.
class PrintingTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;
    QTemporaryDir output;
    QString pdf;

    // A read error is only logged; the caller's check on the page count is what fails the test.
    QVector<PrintedPage> Read()
    {
        QString error;
        const auto pages = ReadPdf(pdf, &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return pages;
    }

private slots:
    // A skip here skips the whole class, since Read() depends on the tool.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (Debian package poppler-utils) is not installed");
    }
    // Qt Test also calls this before each data row, so every row of dataFilePages() starts without
    // a file.
    void init()
    {
        recorder.Install();
        pdf = output.filePath(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        PrintJob::SetOutputFileForTests(pdf);
    }

    void currentDataIsFourteenLinesAsDisplayed()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        window.form->PrintCurrentAction()->trigger();
        QVERIFY(recorder.boxes.empty());
        const auto pages = Read();
        QCOMPARE(pages.size(), 1);
        // A caption and its values share one line, so 14 inputs and 5 results make 14 lines here,
        // against 33 in the data file.
        const QStringList expected = {"year 2002",
                                      "month 12",
                                      "day 2",
                                      "time/hr mn 21 30",
                                      "time zone -5",
                                      "latitude 40",
                                      "longitude 75",
                                      "ra hr mn sec 5 35 17.3",
                                      "decl deg mn sec -5 -23 -28",
                                      "julian day 2452611.39583333",
                                      "days since epoch 4719.89583333349",
                                      "sidereal time 2.2769022956494",
                                      "altitude 25.671121536764",
                                      "azimuth 122.642358270162"};
        const PrintedPage& page = pages[0];
        // A mismatch returns from the test at once, which keeps the indexing below within both
        // lists.
        QCOMPARE(page.size(), expected.size());
        for (int k = 0; k < page.size(); ++k) {
            QCOMPARE(page[k].text, expected[k]);
            QVERIFY(std::abs(page[k].x - page[0].x) < 0.5);
            QVERIFY2(std::abs(page[k].y - page[0].y - k * kStepPoints) < 0.5, qPrintable(page[k].text));
        }
    }

    // One inch from the printable area's corner, on the first printout of
    // the run and on every later one.
    void marginIsOneInchOnEveryPrintout()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        window.form->PrintCurrentAction()->trigger();
        // Read before the second trigger, because both printouts go to the same path.
        const auto first = Read();
        QCOMPARE(first.size(), 1);
        QVERIFY(!first[0].isEmpty());
        window.form->PrintCurrentAction()->trigger();
        const auto second = Read();
        QCOMPARE(second.size(), 1);
        QVERIFY(!second[0].isEmpty());
        QCOMPARE(second[0][0].x, first[0][0].x);
        QCOMPARE(second[0][0].y, first[0][0].y);
        // Ties the job's resolution to the 600 used in kStepPoints; changing one means changing
        // the other.
        QCOMPARE(PrintJob::kPixelsPerInch, 600);
    }

    void nothingPrintsWithoutAResult()
    {
        WindowFixture window;
        window.form->PrintCurrentAction()->trigger();
        // Relies on init() having removed the PDF of an earlier test.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(recorder.boxes.empty());
    }

    // The first page holds 37 lines and later ones 36, so the rows sit on both sides of each
    // break: 73 is 37 + 36, and 74 puts one line on a third page.
    void dataFilePages_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QVector<int>>("perPage");
        QTest::newRow("1") << 1 << QVector<int>{1};
        QTest::newRow("36") << 36 << QVector<int>{36};
        QTest::newRow("37") << 37 << QVector<int>{37};
        QTest::newRow("38") << 38 << QVector<int>{37, 1};
        QTest::newRow("73") << 73 << QVector<int>{37, 36};
        QTest::newRow("74") << 74 << QVector<int>{37, 36, 1};
    }
    void dataFilePages()
    {
        QFETCH(int, lines);
        QFETCH(QVector<int>, perPage);
        LinesEdit memo(nullptr);
        for (int k = 0; k < lines; ++k)
            memo.Lines()->Add("line" + std::to_string(k));
        PrintDataFile(*memo.Lines(), memo.font());
        const auto pages = Read();
        QCOMPARE(pages.size(), perPage.size());
        // Runs on across pages, so a line lost or repeated at a break shows up: with 38 lines,
        // page two must hold just "line37".
        int next = 0;
        for (int p = 0; p < pages.size(); ++p) {
            QCOMPARE(pages[p].size(), perPage[p]);
            for (int k = 0; k < pages[p].size(); ++k, ++next) {
                QCOMPARE(pages[p][k].text, QStringLiteral("line%1").arg(next));
                // k restarts on each page while the reference stays page one's first line, so
                // every page must begin at the same height.
                QVERIFY(std::abs(pages[p][k].y - pages[0][0].y - k * kStepPoints) < 0.5);
                QVERIFY(std::abs(pages[p][k].x - pages[0][0].x) < 0.5);
            }
        }
    }

    // Stored lines print whole: a long number is not broken by the narrow
    // memo's word wrap.  The first line is the memo's initial empty line.
    void dataFilePrintsStoredLinesWhole()
    {
        WindowFixture window;
        window.Type(kGreenwichExample);
        window.Calculate();
        window.form->AppendToFileAction()->trigger();
        window.form->PrintDataFileAction()->trigger();
        QVERIFY(recorder.boxes.empty());
        const auto pages = Read();
        QCOMPARE(pages.size(), 1);
        // 14 captions and 19 values, each on its own line.
        QCOMPARE(pages[0].size(), 33);  // the empty first line prints nothing
        QCOMPARE(pages[0][0].text, QStringLiteral("year"));
        // The nine input captions and 14 input values take indexes 0 to 22, the "julian day"
        // caption 23, and its value 24.
        QCOMPARE(pages[0][24].text, QStringLiteral("2452611.39583333"));
        QCOMPARE(pages[0][32].text, QStringLiteral("115.227924101003"));
        QVERIFY(std::abs(pages[0][1].y - pages[0][0].y - kStepPoints) < 0.5);
    }

    void jobHasAnEmptyTitle()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        window.form->PrintCurrentAction()->trigger();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // Passes when the title line is absent or blank; only a visible character after "Title:"
        // fails.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("^Title: *\\S"), QRegularExpression::MultilineOption)),
                 qPrintable(text));
    }

    void noDefaultPrinterIsTold()
    {
        // Drops the path set by init(), as this test is about looking up a printer.
        PrintJob::SetOutputFileForTests(QString());
        const QByteArray server = qgetenv("CUPS_SERVER");
        // With a printer configured the expected box would not appear, and the page could really
        // be printed.
        if (!server.isEmpty() || !PrintJob::DefaultPrinterName().empty())
            QSKIP("a default printer is configured here");
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        window.form->PrintCurrentAction()->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("There is no default printer currently selected."));
        // A job that could not start must not stay marked as running.
        QVERIFY(!PrintJob::InProgress());
    }
};

TAVIK_GUI_TEST_MAIN(PrintingTest)
#include "printing_test.moc"
