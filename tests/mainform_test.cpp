// The main window with its real widgets: typing and calculating, the error
// road, the commands of the Info and File menus, the layout and tab order.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include <QScreen>
#include <cmath>

#include "mainform/windowfont.h"
#include "platform/contrast.h"
#include "platform/helpengine.h"
#include "platform/placement.h"
#include "testsupport/gui_fixture.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

// Copies the help file into the working directory, where the engine looks first.
bool PlaceHelpFile()
{
    // QFile::copy does not overwrite and returns false when the target exists, so an existing file
    // is accepted first. True means the file is in place, whoever put it there.
    return QFile::exists(QStringLiteral("Tavik.hlp")) ||
           QFile::copy(QStringLiteral(TAVIK_SOURCE_DIR "/help/Tavik.hlp"), QStringLiteral("Tavik.hlp"));
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;

private slots:
    // QtTest calls this before every test function and every data row, so a test that removed the
    // message box hook does not affect the next one.
    void init() { recorder.Install(); }

    // The results are compared as text, which pins their formatting as well as the arithmetic:
    // 2452611.39583333 has 15 significant digits. The first two texts are the same in both rows,
    // the last three differ.
    void typedExampleGivesTheFiveTexts_data()
    {
        QTest::addColumn<int>("example");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("worked example")
            << 0
            << QStringList{"2452611.39583333", "4719.89583333349", "2.2769022956494", "25.671121536764",
                           "122.642358270162"};
        QTest::newRow("Greenwich")
            << 1
            << QStringList{"2452611.39583333", "4719.89583333349", "2.3289225666494", "27.7174746074193",
                           "115.227924101003"};
    }
    void typedExampleGivesTheFiveTexts()
    {
        QFETCH(int, example);
        QFETCH(QStringList, expected);
        WindowFixture window;
        // The data column carries only a number that picks the input: 0 for the worked example,
        // anything else for Greenwich.
        window.Type(example == 0 ? kWorkedExample : kGreenwichExample);
        window.Calculate();
        const auto results = window.Results();
        for (int k = 0; k < kResultCount; ++k)
            QCOMPARE(QString::fromStdString(results[static_cast<std::size_t>(k)]), expected[k]);
        // A good calculation shows no box at all, and the form itself reports that results are on
        // display.
        QVERIFY(recorder.boxes.empty());
        QVERIFY(window.form->ResultOnDisplay());
    }

    void everyFieldChangeClearsTheResults()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        for (FieldEdit* edit : window.form->Inputs()) {
            // Calculating at the start of every round puts results back on display, so each field
            // is shown to clear them by itself.
            window.Calculate();
            QVERIFY(window.form->ResultOnDisplay());
            // End puts the cursor behind the text, so the 0 is appended and the Backspace below
            // removes exactly that character. The field is then as before, and the next round
            // calculates from the original input.
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_0);
            for (const std::string& text : window.Results())
                QCOMPARE(text, std::string());
            QTest::keyClick(edit, Qt::Key_Backspace);  // changed back: still empty
            QVERIFY(!window.form->ResultOnDisplay());
        }
    }

    void emptyFieldStopsTheCalculation()
    {
        WindowFixture window;
        // A copy, because the shared example must stay unchanged for the other tests. Indexes
        // count from 0, so 4 is Edit5.
        auto texts = kWorkedExample;
        texts[4] = "";     // Edit5
        texts[5] = "abc";  // not read
        window.Type(texts);
        window.Calculate();
        // Exactly one box, and it is the one about missing numbers: the empty field ended the
        // calculation before "abc" could cause a second message.
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("You must enter the numbers"));
        QCOMPARE(recorder.boxes[0].caption, std::string("Error"));
        QCOMPARE(recorder.boxes[0].icon, BoxIcon::None);
        QVERIFY(!window.form->ResultOnDisplay());
    }

    void textThatIsNotANumberTakesTheErrorRoad()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        // Kept to compare with twice: after the failed calculation, and after the corrected one.
        const auto before = window.Results();
        // Set the text without the change handler's clearing, to see that
        // the failed calculation leaves the labels alone.
        QSignalBlocker block(window.form->Inputs()[6]);
        window.form->Inputs()[6]->setText(QStringLiteral("abc"));
        window.Calculate();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("'abc' is not a valid floating point value."));
        // This box differs from the one for an empty field: its caption is the program's title
        // instead of "Error", and it has the stop icon.
        QCOMPARE(recorder.boxes[0].caption, ApplicationTitle());
        QCOMPARE(recorder.boxes[0].icon, BoxIcon::Stop);
        QVERIFY(window.Results() == before);
        // The program goes on: correct the input and calculate again.
        window.form->Inputs()[6]->setText(QStringLiteral("40"));
        // The signal blocker lives until the end of the test, so the correction has not cleared
        // the labels either. With 40 in the field the results have to equal the first ones.
        window.Calculate();
        QVERIFY(window.Results() == before);
    }

    // The directory is dropped, dots in it included, and the name is cut at a dot. The first
    // letter keeps its case and the rest become small: "TAVIK.EXE" gives "Tavik", "mY.Prog.bin"
    // gives "my".
    void applicationTitleComesFromTheProgramFile()
    {
        QCOMPARE(ApplicationTitleFromPath("/usr/bin/tavik"), std::string("tavik"));
        QCOMPARE(ApplicationTitleFromPath("/opt/x.y/TAVIK.EXE"), std::string("Tavik"));
        QCOMPARE(ApplicationTitleFromPath("mY.Prog.bin"), std::string("my"));
    }

    // The real box: typed text is shown literally, never as markup.
    void errorBoxShowsTypedTextAsPlainText()
    {
        // Without the hook, Calculate() opens a real QMessageBox and does not return until it is
        // closed.
        SetMessageBoxHook(nullptr);
        WindowFixture window;
        window.Type(kWorkedExample);
        window.form->Inputs()[0]->setText(QStringLiteral("<b>1</b>"));
        QString shownText;
        QString shownTitle;
        // The starting values differ from the expected ones, so the comparisons at the end fail if
        // the lambda never got to read the box.
        Qt::TextFormat format = Qt::RichText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before Calculate() because that call blocks in the box's own event loop, and it
        // is this loop that fires the timer.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // In a lambda, QVERIFY returns from the lambda only. It marks the test as failed and
            // keeps the null pointer from being used below.
            QVERIFY(box != nullptr);
            shownText = box->text();
            shownTitle = box->windowTitle();
            format = box->textFormat();
            icon = box->icon();
            // Everything is read before this point. Accepting ends the modal loop and lets
            // Calculate() return.
            box->accept();
        });
        window.Calculate();
        QCOMPARE(shownText, QStringLiteral("'<b>1</b>' is not a valid floating point value."));
        QCOMPARE(shownTitle, QString::fromStdString(ApplicationTitle()));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void enterDoesNotCalculate()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        // Key_Return is the main key and Key_Enter the one on the number pad; Qt reports them
        // separately, so both are tried.
        QTest::keyClick(window.form->Inputs()[13], Qt::Key_Return);
        QTest::keyClick(window.form->Inputs()[13], Qt::Key_Enter);
        QVERIFY(!window.form->ResultOnDisplay());
        QVERIFY(!window.form->CalculateButton()->isDefault());
        // A default or auto-default button is one that Qt lets Enter press, so both properties
        // have to be off.
        QVERIFY(!window.form->CalculateButton()->autoDefault());
        // Not even on the focused button; the space bar presses it.
        window.form->CalculateButton()->setFocus();
        QTest::keyClick(window.form->CalculateButton(), Qt::Key_Return);
        QTest::keyClick(window.form->CalculateButton(), Qt::Key_Enter);
        QVERIFY(!window.form->ResultOnDisplay());
        // The counter-check: the space bar does give results, so the input was good and the button
        // was working when Enter did nothing.
        QTest::keyClick(window.form->CalculateButton(), Qt::Key_Space);
        QVERIFY(window.form->ResultOnDisplay());
    }

    void aboutNamesTheProgram()
    {
        WindowFixture window;
        // trigger() runs the action as a click in the menu would, without opening the menu.
        window.form->AboutAction()->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("Kestrane 1.1"));
        QCOMPARE(recorder.boxes[0].caption, std::string("About"));
        QCOMPARE(recorder.boxes[0].icon, BoxIcon::None);
    }

    void helpWithoutFileTellsAndALaterHelpTriesAgain()
    {
        WindowFixture window;
        window.form->HelpAction()->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].caption, std::string("Help"));
        // Only the start of the message is fixed; further text may follow the file name.
        QVERIFY(recorder.boxes[0].text.find("Cannot find the help file \"Tavik.hlp\"") == 0);
        QVERIFY(window.form->Help().Window() == nullptr);

        // Placed in the working directory, the next Help finds it.
        QVERIFY(QFile::copy(QStringLiteral(TAVIK_SOURCE_DIR "/help/Tavik.hlp"), QStringLiteral("Tavik.hlp")));
        window.form->HelpAction()->trigger();
        // Still the one box from the first attempt: the second Help opened the window and reported
        // nothing.
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QTextBrowser* help = window.form->Help().Contents();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        QVERIFY(help->toPlainText().contains(QStringLiteral("latitude")));
        window.form->Help().Close();
        // Polled instead of checked once, because the window may go only after pending events have
        // run.
        QTRY_VERIFY(window.form->Help().Window() == nullptr);
    }

    // Tab runs through the fields and the button and round again to the
    // year field, Shift+Tab back; the line store is never shown, not even
    // in a maximised window, and takes no focus.
    void tabOrderRunsThroughTheFieldsAndTheButton()
    {
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        window.form->Inputs()[0]->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.form->Inputs()[0]));
        std::vector<QWidget*> expected(window.form->Inputs().begin() + 1, window.form->Inputs().end());
        expected.push_back(window.form->CalculateButton());
        expected.push_back(window.form->Inputs()[0]);
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.form->CalculateButton()));

        LinesEdit* store = window.form->DataLines();
        QCOMPARE(store->focusPolicy(), Qt::NoFocus);
        QVERIFY(!store->isVisible());
        window.form->showMaximized();
        QTRY_VERIFY(window.form->windowState() & Qt::WindowMaximized);
        QVERIFY(!store->isVisible());
    }

    // Every control sits where the design table puts it: the table the
    // window is built from, read here by name.
    void layoutFollowsTheDesignTable()
    {
        WindowFixture window;
        // A missing control ends only this call of the lambda, before its geometry would be read.
        // The test is marked as failed and the remaining controls are still checked.
        const auto check = [&](const QString& name, design::Box box) {
            auto* control = window.form->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QCOMPARE(control->geometry(), QRect(box.left, box.top, box.width, box.height));
        };
        // Object names count from 1 and the tables from 0, so kInputs[0] describes Edit1.
        for (int k = 0; k < kInputCount; ++k)
            check(QStringLiteral("Edit%1").arg(k + 1), design::kInputs[k].box);
        for (int k = 0; k < kResultCount; ++k)
            check(QStringLiteral("Label%1").arg(k + 1), design::kResults[k].box);
        // Results and captions share one run of label names, results first. With five results the
        // first caption is Label6.
        for (int k = 0; k < kRowCount; ++k)
            check(QStringLiteral("Label%1").arg(kResultCount + k + 1), design::kCaptions[k].box);
        for (int k = 0; k < design::kBevelCount; ++k)
            check(QStringLiteral("Bevel%1").arg(k + 1), design::kBevels[k].box);
        check(QStringLiteral("Button1"), design::kButton.box);
        check(QStringLiteral("Image1"), design::kImage.box);
        check(QStringLiteral("Memo1"), design::kMemo.box);
    }

    // Faults a layout can have whatever its numbers: a control outside the
    // client area (all but the hidden line store, placed beyond it by the
    // design), two controls on top of each other, a frame that cuts
    // through a control instead of holding it.
    void layoutHasNoOverlapsAndStaysInside()
    {
        WindowFixture window;
        // rect() starts at 0,0 in the central widget's own coordinates, the same ones its
        // children's geometry uses, so the two can be compared directly.
        const QRect client = window.form->centralWidget()->rect();
        QList<QWidget*> controls;
        for (FieldEdit* edit : window.form->Inputs())
            controls << edit;
        for (TextLabel* label : window.form->Results())
            controls << label;
        for (TextLabel* label : window.form->Captions())
            controls << label;
        // The memo is not added to the list, because it has a rule of its own below: it must lie
        // completely outside the client area.
        controls << window.form->CalculateButton() << window.form->Picture();
        QList<QWidget*> bevels;
        for (SunkenFrame* bevel : window.form->Bevels())
            bevels << bevel;

        for (QWidget* control : controls + bevels)
            QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
        QVERIFY(!client.intersects(window.form->DataLines()->geometry()));

        // Starting j at i + 1 takes each pair once and never compares a control with itself.
        // Controls that only touch do not intersect: one 10 wide at x 0 covers 0 to 9, and its
        // neighbour may start at 10.
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " and " + controls[j]->objectName()));
        for (qsizetype i = 0; i < bevels.size(); ++i)
            for (qsizetype j = i + 1; j < bevels.size(); ++j)
                QVERIFY2(!bevels[i]->geometry().intersects(bevels[j]->geometry()),
                         qPrintable(bevels[i]->objectName() + " and " + bevels[j]->objectName()));
        // A bevel and a control may be apart, or the control may lie wholly inside the bevel.
        // Anything in between is reported with both names.
        for (QWidget* bevel : bevels)
            for (QWidget* control : controls)
                if (bevel->geometry().intersects(control->geometry()))
                    QVERIFY2(bevel->geometry().contains(control->geometry()),
                             qPrintable(bevel->objectName() + " cuts " + control->objectName()));
    }

    void windowFrame()
    {
        WindowFixture window;
        QCOMPARE(window.form->windowTitle(), QStringLiteral("Kestrane"));
        QCOMPARE(window.form->centralWidget()->size(), QSize(design::kClientWidth, design::kClientHeight));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(window.form->minimumSize(), window.form->maximumSize());
        QCOMPARE(window.form->pos(), QPoint(56, 82));
        // Captions in the window colour, results aqua; creation order is
        // painting order (frames below the labels drawn in them).
        QCOMPARE(window.form->Captions()[0]->palette().color(QPalette::Window),
                 window.form->palette().color(QPalette::Base));
        QCOMPARE(window.form->Results()[0]->palette().color(QPalette::Window), QColor(0, 255, 255));
        // children() lists widgets in the order they were created, and later siblings are painted
        // over earlier ones. The checks below ask for results before frames, frames before
        // captions, and the picture before the fields.
        const QObjectList children = window.form->centralWidget()->children();
        QVERIFY(children.indexOf(window.form->Bevels()[4]) < children.indexOf(window.form->Captions()[0]));
        QVERIFY(children.indexOf(window.form->Results()[4]) < children.indexOf(window.form->Bevels()[4]));
        QVERIFY(children.indexOf(window.form->Picture()) < children.indexOf(window.form->Inputs()[0]));
        // A fresh memo counts one line, which is empty, rather than no lines.
        QCOMPARE(window.form->DataLines()->Lines()->Count(), 1);
        QCOMPARE(window.form->DataLines()->Lines()->Strings(0), std::string());
        QVERIFY(window.form->DataLines()->geometry().left() >= window.form->centralWidget()->width());
    }

    void everyCaptionAndResultFitsItsBox()
    {
        WindowFixture window;
        const QFontMetrics metrics(window.form->Results()[0]->font());
        for (TextLabel* caption : window.form->Captions()) {
            QVERIFY2(metrics.horizontalAdvance(caption->text()) <= caption->width(), qPrintable(caption->text()));
            QVERIFY(metrics.height() <= caption->height());
        }
        // Long results with 15 significant digits: a sign with a three-digit exponent (22
        // characters), and a small negative number whose leading zeros come on top of its digits
        // (21).
        for (const char* widest : {"-1.23456789012346E-308", "2452611.39583333", "-0.000123456789012346"})
            QVERIFY(metrics.horizontalAdvance(QString::fromLatin1(widest)) <= window.form->Results()[0]->width());
        QVERIFY(QFontMetrics(window.form->CalculateButton()->font()).horizontalAdvance(QStringLiteral("calculate")) <=
                window.form->CalculateButton()->width());
        QCOMPARE(window.form->font().pointSize(), 8);
    }

    // A double click selects a result whole, sign and separator included,
    // and Ctrl+C copies the selection; the texts, their colours and plain
    // text format stay.
    void doubleClickSelectsTheWholeResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << QStringLiteral("-27.7174746074193");
        QTest::newRow("Julian day") << QStringLiteral("2452611.39583333");
        QTest::newRow("exponent") << QStringLiteral("-1.23456789012346E-308");
        QTest::newRow("comma") << QStringLiteral("25,671121536764");
    }
    void doubleClickSelectsTheWholeResult()
    {
        QFETCH(QString, text);
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        TextLabel* altitude = window.form->ResultField(Result::Altitude);
        QCOMPARE(altitude->textFormat(), Qt::PlainText);
        altitude->ShowText(text);
        QGuiApplication::clipboard()->clear();
        // On the digits after the separator, where a word would begin.
        const QPoint digits(QFontMetrics(altitude->font()).horizontalAdvance(text.left(8)), altitude->height() / 2);
        QTest::mouseDClick(altitude, Qt::LeftButton, Qt::NoModifier, digits);
        QCOMPARE(altitude->selectedText(), text);
        QTRY_VERIFY(altitude->hasFocus());
        QTest::keyClick(altitude, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(altitude->text(), text);
    }

    // The menu of a result: "Copy" takes the selected part, or the whole
    // value when nothing is selected; "Copy All Results" five lines of
    // caption, TAB and value.  With no result shown there is nothing to copy.
    void resultMenuCopiesOneOrAllResults()
    {
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        TextLabel* azimuth = window.form->ResultField(Result::Azimuth);
        QStringList enabled;
        // Opens the menu of `result` and chooses its item `item` (1 or 2),
        // as the keyboard does; notes which items could be chosen.
        const auto choose = [&](TextLabel* result, int item) {
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu != nullptr);
                enabled.clear();
                for (QAction* action : menu->actions())
                    enabled << (action->isEnabled() ? action->text() : QString());
                for (int k = 0; k < item; ++k)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
                if (menu->isVisible())  // nothing to choose
                    menu->close();
            });
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), result->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(result, &click);
            return QGuiApplication::clipboard()->text();
        };

        QCOMPARE(choose(azimuth, 2), QStringLiteral("before"));
        QCOMPARE(enabled, (QStringList{QString(), QString()}));

        window.Type(kWorkedExample);
        window.Calculate();
        QCOMPARE(choose(azimuth, 1), QString::fromLatin1(kWorkedResults[4]));
        QCOMPARE(enabled, (QStringList{"Copy", "Copy All Results"}));
        azimuth->setSelection(0, 3);
        QCOMPARE(choose(azimuth, 1), QString::fromLatin1(kWorkedResults[4]).left(3));
        QString all;
        const char* captions[] = {"julian day", "days since epoch", "sidereal time", "altitude", "azimuth"};
        for (std::size_t k = 0; k < kResultCount; ++k)
            all += QLatin1String(captions[k]) + '\t' + QLatin1String(kWorkedResults[k]) + '\n';
        QCOMPARE(choose(window.form->ResultField(Result::JulianDay), 2), all);
    }

    void menusAsDesigned()
    {
        WindowFixture window;
        const QList<QAction*> menus = window.form->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("File"));
        QCOMPARE(menus[1]->text(), QStringLiteral("Info"));
        QStringList file;
        for (QAction* item : window.form->FileMenu()->actions()) {
            file << item->text();
            // Checked for every item, so an action added to this menu with a shortcut or as a
            // separator fails here, even before the list of texts is compared.
            QVERIFY(item->shortcut().isEmpty());
            QVERIFY(!item->isSeparator());
        }
        // Comparing whole lists fixes the order of the items as well as their texts.
        QCOMPARE(file, (QStringList{"Print Current Data", "Close", "Append Data to File", "Print Data File"}));
        // Of the two print commands, only the one for the data file starts disabled.
        QVERIFY(!window.form->PrintDataFileAction()->isEnabled());
        QVERIFY(window.form->PrintCurrentAction()->isEnabled());
        QCOMPARE(window.form->InfoMenu()->actions().size(), 2);
        QCOMPARE(window.form->AboutAction()->text(), QStringLiteral("About"));
        QCOMPARE(window.form->HelpAction()->text(), QStringLiteral("Help"));
    }

    void inputFieldsAreNamedForScreenReaders()
    {
        WindowFixture window;
        // The name joins the row's caption and the field's unit, because fields in one row share a
        // caption and could not be told apart by it alone.
        QCOMPARE(window.form->Inputs()[3]->accessibleName(), QStringLiteral("time/hr mn, hours"));
        QCOMPARE(window.form->Inputs()[13]->accessibleName(), QStringLiteral("decl deg mn sec, seconds"));
        for (FieldEdit* edit : window.form->Inputs())
            QVERIFY(!edit->accessibleName().isEmpty());
    }

    void closeEndsTheWindow()
    {
        WindowFixture window;
        window.form->CloseAction()->trigger();
        // The form is still read after Close, so closing has to hide the window without destroying
        // it.
        QVERIFY(!window.form->isVisible());
    }

    // The run as the program makes it: the main window shown, the message
    // loop, Close while the help window is open.  The loop ends with status
    // 0, and the help window goes with the main window.
    void closingTheMainWindowEndsTheRunWithHelpOpen()
    {
        QTemporaryDir scratch;
        QVERIFY2(scratch.isValid(), qPrintable(scratch.errorString()));
        const WorkingDirectoryGuard workingDirectory(scratch.path());
        QVERIFY(PlaceHelpFile());
        auto* form = new MainWindow();
        // A window that cannot grow offers no maximise button.
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));

        bool helpShown = false;
        QPointer<QWidget> help;
        QTimer::singleShot(0, form, [&] {
            form->HelpAction()->trigger();
            const auto* shown = form->Help().Window();
            helpShown = shown != nullptr && shown->isVisible();
            help = form->Help().Window();
            form->CloseAction()->trigger();
        });
        // Should the loop not end, this ends it with a status the test sees.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(10000);
        ShowInsideScreen(form);
        const int status = QApplication::exec();
        guard.stop();
        QVERIFY(helpShown);
        QCOMPARE(status, 0);
        // Placed as designed on a screen large enough (800 by 600 here).
        QCOMPARE(form->pos(), QPoint(56, 82));
        delete form;
        QTRY_VERIFY(help.isNull());
    }

    // The engine with the window as owner, as Help gives it in the program.
    void helpWindowOpensInsideTheScreenAndClosesByKey()
    {
        WindowFixture window;
        QVERIFY(PlaceHelpFile());
        // Each key gets a newly opened help window, since the key before it closed the last one.
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            QVERIFY(window.form->Help().ShowContents(window.form.get(), "Tavik.hlp"));
            QWidget* help = window.form->Help().Window();
            QVERIFY(help != nullptr);
            QCOMPARE(help->windowTitle(), QStringLiteral("Kestrane Help"));
            // The position is read only once the window is really on screen; before that it need
            // not be final.
            QVERIFY(QTest::qWaitForWindowExposed(help));
            // Its frame (taken like the main window's) lies inside the screen.
            const QRect frame(help->pos(), help->size().grownBy(FrameMargins(window.form.get())));
            const QRect area = window.form->screen()->availableGeometry();
            // pos() is the corner of the frame but size() leaves the frame out, which is why the
            // margins were added to the size. The message prints both rectangles for a failure on
            // another screen.
            QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())
                                                          .arg(area.width())
                                                          .arg(area.height())));
            QTest::keySequence(help, key);
            // Waits until the window is gone, so that the next round opens a new one instead of
            // meeting the old.
            QTRY_VERIFY(window.form->Help().Window() == nullptr);
        }
    }

    void helpWindowGoesBackAndForwardWithAlt()
    {
        WindowFixture window;
        QVERIFY(PlaceHelpFile());
        window.form->HelpAction()->trigger();
        QTextBrowser* help = window.form->Help().Contents();
        QVERIFY(help != nullptr);
        // Kept as the address that going back has to return to.
        const QUrl contents = help->source();
        // The same page with a fragment is a second entry in the browser's history, which gives
        // Alt+Left something to go back from.
        help->setSource(QUrl(contents.toString() + QStringLiteral("#menus")));
        QTest::keyClick(help, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(help->source(), contents);
        QTest::keyClick(help, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(help->source().fragment(), QStringLiteral("menus"));
        window.form->Help().Close();
        QTRY_VERIFY(window.form->Help().Window() == nullptr);
    }

    // A frame is moved only as far as needed to lie inside the available
    // area; one too large for it keeps its title bar in reach.
    void framesAreMovedInsideTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1024, 768);
        QTest::newRow("inside stays") << QRect(56, 82, 566, 356) << screen << QPoint(56, 82);
        // 382 + 642 = 1024 and 0 + 768 = 768: a frame that ends exactly at the edges is inside and
        // must not move.
        QTest::newRow("touching the edges stays") << QRect(382, 0, 642, 768) << screen << QPoint(382, 0);
        // 638 + 652 = 1290 is past 1024, so the left edge moves to 1024 - 652 = 372. The top stays
        // at 82, as 82 + 596 = 678 fits.
        QTest::newRow("right of the main window") << QRect(638, 82, 652, 596) << screen << QPoint(372, 82);
        // Only the height is too much: 700 + 100 is past 768, so the top becomes 768 - 100 = 668
        // and the left edge stays.
        QTest::newRow("below the bottom") << QRect(100, 700, 200, 100) << screen << QPoint(100, 668);
        QTest::newRow("left of and above the area") << QRect(-50, -20, 200, 100) << screen << QPoint(0, 0);
        // A panel along the top: the area starts below it.
        QTest::newRow("under a top panel") << QRect(56, 10, 566, 356) << QRect(0, 30, 1024, 738) << QPoint(56, 30);
        // A second screen to the right of the first.
        QTest::newRow("second screen") << QRect(2000, 82, 642, 581) << QRect(1024, 0, 1280, 1024)
                                       << QPoint(1662, 82);
        // Scale 2 on 1024x768: the main window is wider than the screen.
        QTest::newRow("wider and taller than the area") << QRect(56, 82, 578, 366) << QRect(0, 0, 512, 384)
                                                        << QPoint(0, 18);
        // Too wide, so the left edge goes to 0. The height is judged separately: 82 + 300 = 382
        // fits in 384 and the top stays, while in the row above 82 + 366 does not and the top
        // becomes 384 - 366 = 18.
        QTest::newRow("wider than the area") << QRect(56, 82, 578, 300) << QRect(0, 0, 512, 384) << QPoint(0, 82);
    }
    void framesAreMovedInsideTheAvailableArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        const QRect fitted = FitInside(frame, area);
        QCOMPARE(fitted.topLeft(), expected);
        // Fitting only moves a frame; its size is unchanged even when it is larger than the area.
        QCOMPARE(fitted.size(), frame.size());
    }

    // Alt with a letter is a command key, never text (Alt+F once typed
    // "2002f"); F10 and a lone Alt open the first menu.
    void altTypesNothingAndOpensTheMenus()
    {
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        FieldEdit* year = window.form->Inputs()[0];
        year->setFocus();
        QTest::keyClicks(year, QStringLiteral("2002"));
        QTest::keyClick(year, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(year, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(year->text(), QStringLiteral("2002"));
        QTest::keyClick(year, '%', Qt::ShiftModifier);  // other modifiers still type
        QCOMPARE(year->text(), QStringLiteral("2002%"));
        QVERIFY(!window.form->FileMenu()->isVisible());

        QTest::keyClick(year, Qt::Key_F10);
        QTRY_VERIFY(window.form->FileMenu()->isVisible());
        window.form->FileMenu()->close();
        QTRY_VERIFY(!window.form->FileMenu()->isVisible());

        year->setFocus();
        QTest::keyPress(year, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(year, Qt::Key_Alt, Qt::NoModifier);
        QTRY_VERIFY(window.form->FileMenu()->isVisible());
        window.form->FileMenu()->close();
        QVERIFY(window.form->FileMenu()->actions().first()->shortcut().isEmpty());
    }

    // Where a lone Alt opens no menu (Wayland) it does nothing at all: no
    // menu, the focus stays in the field; F10 still opens the menu.
    void loneAltCanBeTurnedOff()
    {
        QMainWindow form;
        auto* bar = new KeyboardMenuBar(&form, false);
        form.setMenuBar(bar);
        QMenu* file = bar->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("Close"));
        auto* field = new FieldEdit(&form);
        form.setCentralWidget(field);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(field, Qt::Key_Alt, Qt::NoModifier);
        QTest::qWait(100);
        QVERIFY(!file->isVisible());
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("12"));
        QCOMPARE(field->text(), QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_F10);
        QTRY_VERIFY(file->isVisible());
        file->close();
    }

    void aboutBoxLeavesRoomForItsCaption()
    {
        SetMessageBoxHook(nullptr);
        WindowFixture window;
        int width = 0;
        QString title;
        // The real box blocks trigger(), so the timer that measures and closes it has to be queued
        // first.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            // Measured while the box is open, because it may no longer exist once trigger() has
            // returned.
            width = box->width();
            title = box->windowTitle();
            box->accept();
        });
        window.form->AboutAction()->trigger();
        QCOMPARE(title, QStringLiteral("About"));
        // Beside the caption in bold, a title bar holds an icon and up to
        // three buttons, each about one and a half lines high.
        QFont bold = window.form->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // One icon and three buttons at one and a half lines each make 4 * 1.5 = 6 line heights
        // beside the caption.
        QVERIFY2(width >= metrics.horizontalAdvance(title) + 6 * metrics.height(), qPrintable(QString::number(width)));
    }

    // With a dark desktop palette the window follows it, except the results:
    // dark text on their aqua; the edges of fields and frames stand out.
    void resultsStayReadableInADarkPalette()
    {
        QPalette dark(QColor(53, 53, 53));  // a button colour; Qt derives the rest
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
        dark.setColor(QPalette::Base, QColor(45, 45, 45));
        dark.setColor(QPalette::Text, QColor(238, 238, 236));
        const ApplicationPaletteGuard darkPalette(dark);
        {
            WindowFixture window;
            window.Type(kWorkedExample);
            window.Calculate();
            for (TextLabel* result : window.form->Results()) {
                const QPalette& palette = result->palette();
                const double ratio = ContrastRatio(palette.color(result->foregroundRole()),
                                                   palette.color(result->backgroundRole()));
                QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
            }
            const QPalette& caption = window.form->Captions()[0]->palette();
            QCOMPARE(caption.color(QPalette::WindowText), QColor(238, 238, 236));
            QVERIFY(ContrastRatio(caption.color(QPalette::WindowText), caption.color(QPalette::Window)) >= 4.5);
            QCOMPARE(window.form->Inputs()[0]->palette().color(QPalette::Text), QColor(238, 238, 236));

            // The edges of a field at rest and of every frame, on the
            // window as drawn.
            window.form->CalculateButton()->setFocus();
            const QImage shot = window.form->centralWidget()->grab().toImage();
            const QColor background = shot.pixelColor(2, 2);
            const auto edgeContrast = [&](QPoint at) { return ContrastRatio(shot.pixelColor(at), background); };
            for (const QWidget* edge : {static_cast<const QWidget*>(window.form->Inputs()[0]),
                                        static_cast<const QWidget*>(window.form->Inputs()[13])}) {
                const QRect box = edge->geometry();
                for (QPoint at : {QPoint(box.left(), box.center().y()), QPoint(box.center().x(), box.bottom())})
                    QVERIFY2(edgeContrast(at) >= 3.0, qPrintable(edge->objectName()));
            }
            for (const SunkenFrame* frame : window.form->Bevels()) {
                const QRect box = frame->geometry();
                for (QPoint at : {QPoint(box.left(), box.center().y()), QPoint(box.center().x(), box.top()),
                                  QPoint(box.right(), box.center().y()), QPoint(box.center().x(), box.bottom())})
                    QVERIFY2(edgeContrast(at) >= 3.0, qPrintable(frame->objectName()));
            }
        }
    }
};

// The .moc file is included below because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same translation unit; QtTest finds the test slots through it.
TAVIK_GUI_TEST_MAIN(MainFormTest)
#include "mainform_test.moc"
