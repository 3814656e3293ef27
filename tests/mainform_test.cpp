// The main window with its real widgets: typing and calculating, the error
// road, the commands of the Info and File menus, the layout and tab order.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include "gui_fixture.h"
#include "helpengine.h"
#include "windowfont.h"

using namespace tavik;
using namespace tavik::testing;

class MainFormTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;

private slots:
    void init() { recorder.Install(); }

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
        window.Type(example == 0 ? kWorkedExample : kGreenwichExample);
        window.Calculate();
        const auto results = window.Results();
        for (int k = 0; k < kResultCount; ++k)
            QCOMPARE(QString::fromStdString(results[static_cast<std::size_t>(k)]), expected[k]);
        QVERIFY(recorder.boxes.empty());
        QVERIFY(window.form->ResultOnDisplay());
    }

    void everyFieldChangeClearsTheResults()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        for (TEdit* edit : window.form->Inputs()) {
            window.Calculate();
            QVERIFY(window.form->ResultOnDisplay());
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
        auto texts = kWorkedExample;
        texts[4] = "";     // Edit5
        texts[5] = "abc";  // not read
        window.Type(texts);
        window.Calculate();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("You must enter the numbers"));
        QCOMPARE(recorder.boxes[0].caption, std::string("Error"));
        QCOMPARE(recorder.boxes[0].flags, unsigned{MB_OK});
        QVERIFY(!window.form->ResultOnDisplay());
    }

    void textThatIsNotANumberTakesTheErrorRoad()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        const auto before = window.Results();
        // Set the text without the change handler's clearing, to see that
        // the failed calculation leaves the labels alone.
        QSignalBlocker block(window.form->Edit7);
        window.form->Edit7->SetText("abc");
        window.Calculate();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("'abc' is not a valid floating point value."));
        QCOMPARE(recorder.boxes[0].caption, Application->Title());
        QCOMPARE(recorder.boxes[0].flags, unsigned{MB_OK | MB_ICONSTOP});
        QVERIFY(window.Results() == before);
        // The program goes on: correct the input and calculate again.
        window.form->Edit7->SetText("40");
        window.Calculate();
        QVERIFY(window.Results() == before);
    }

    void applicationTitleComesFromTheProgramFile()
    {
        QCOMPARE(ApplicationTitleFromPath("/usr/bin/tavik"), std::string("tavik"));
        QCOMPARE(ApplicationTitleFromPath("/opt/x.y/TAVIK.EXE"), std::string("Tavik"));
        QCOMPARE(ApplicationTitleFromPath("mY.Prog.bin"), std::string("my"));
    }

    // The real box: typed text is shown literally, never as markup.
    void errorBoxShowsTypedTextAsPlainText()
    {
        Application->SetMessageBoxHook(nullptr);
        WindowFixture window;
        window.Type(kWorkedExample);
        window.form->Edit1->SetText("<b>1</b>");
        QString shownText;
        QString shownTitle;
        Qt::TextFormat format = Qt::RichText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            shownText = box->text();
            shownTitle = box->windowTitle();
            format = box->textFormat();
            icon = box->icon();
            box->accept();
        });
        window.Calculate();
        QCOMPARE(shownText, QStringLiteral("'<b>1</b>' is not a valid floating point value."));
        QCOMPARE(shownTitle, QString::fromStdString(Application->Title()));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void enterDoesNotCalculate()
    {
        WindowFixture window;
        window.Type(kWorkedExample);
        QTest::keyClick(window.form->Edit14, Qt::Key_Return);
        QTest::keyClick(window.form->Edit14, Qt::Key_Enter);
        QVERIFY(!window.form->ResultOnDisplay());
        QVERIFY(!window.form->Button1->isDefault());
        QVERIFY(!window.form->Button1->autoDefault());
    }

    void aboutNamesTheProgram()
    {
        WindowFixture window;
        window.form->aboutmnu->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].text, std::string("Kestrane 1.1"));
        QCOMPARE(recorder.boxes[0].caption, std::string("About"));
        QCOMPARE(recorder.boxes[0].flags, unsigned{MB_OK});
    }

    void helpWithoutFileTellsAndALaterHelpTriesAgain()
    {
        WindowFixture window;
        window.form->helpmnu->trigger();
        QCOMPARE(Application->HelpFile, std::string("Tavik.hlp"));
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QCOMPARE(recorder.boxes[0].caption, std::string("Help"));
        QVERIFY(recorder.boxes[0].text.find("Cannot find the help file \"Tavik.hlp\"") == 0);
        QVERIFY(Application->Help().Window() == nullptr);

        // Placed in the working directory, the next Help finds it.
        QVERIFY(QFile::copy(QStringLiteral(TAVIK_SOURCE_DIR "/help/Tavik.hlp"), QStringLiteral("Tavik.hlp")));
        window.form->helpmnu->trigger();
        QCOMPARE(recorder.boxes.size(), std::size_t{1});
        QTextBrowser* help = Application->Help().Window();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        QVERIFY(help->toPlainText().contains(QStringLiteral("latitude")));
        Application->HelpCommand(HELP_QUIT, 0);
        QTRY_VERIFY(Application->Help().Window() == nullptr);
    }

    void tabOrderRunsThroughTheFieldsButtonAndMemo()
    {
        WindowFixture window;
        QApplication::setActiveWindow(window.form.get());
        window.form->Edit1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.form->Edit1));
        std::vector<QWidget*> expected(window.form->Inputs().begin() + 1, window.form->Inputs().end());
        expected.push_back(window.form->Button1);
        expected.push_back(window.form->Memo1);
        expected.push_back(window.form->Edit1);
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // Every control sits where the design table puts it: the table the
    // window is built from, read here by name.
    void layoutFollowsTheDesignTable()
    {
        WindowFixture window;
        const auto check = [&](const QString& name, design::Box box) {
            auto* control = window.form->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QCOMPARE(control->geometry(), QRect(box.left, box.top, box.width, box.height));
        };
        for (int k = 0; k < kInputCount; ++k)
            check(QStringLiteral("Edit%1").arg(k + 1), design::kInputs[k].box);
        for (int k = 0; k < kResultCount; ++k)
            check(QStringLiteral("Label%1").arg(k + 1), design::kResults[k]);
        for (int k = 0; k < kRowCount; ++k)
            check(QStringLiteral("Label%1").arg(kResultCount + k + 1), design::kCaptions[k].box);
        for (int k = 0; k < design::kBevelCount; ++k)
            check(QStringLiteral("Bevel%1").arg(k + 1), design::kBevels[k]);
        check(QStringLiteral("Button1"), design::kButton);
        check(QStringLiteral("Image1"), design::kImage);
        check(QStringLiteral("Memo1"), design::kMemo);
    }

    // Faults a layout can have whatever its numbers: a control outside the
    // client area (all but the line store, which is out of sight on
    // purpose), two controls on top of each other, a frame that cuts
    // through a control instead of holding it.
    void layoutHasNoOverlapsAndStaysInside()
    {
        WindowFixture window;
        const QRect client = window.form->centralWidget()->rect();
        QList<QWidget*> controls;
        for (TEdit* edit : window.form->Inputs())
            controls << edit;
        for (TLabel* label : window.form->Results())
            controls << label;
        for (TLabel* label : window.form->Captions())
            controls << label;
        controls << window.form->Button1 << window.form->Image1;
        QList<QWidget*> bevels;
        for (TBevel* bevel : window.form->Bevels())
            bevels << bevel;

        for (QWidget* control : controls + bevels)
            QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
        QVERIFY(!client.intersects(window.form->Memo1->geometry()));

        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " and " + controls[j]->objectName()));
        for (qsizetype i = 0; i < bevels.size(); ++i)
            for (qsizetype j = i + 1; j < bevels.size(); ++j)
                QVERIFY2(!bevels[i]->geometry().intersects(bevels[j]->geometry()),
                         qPrintable(bevels[i]->objectName() + " and " + bevels[j]->objectName()));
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
        QCOMPARE(window.form->minimumSize(), window.form->maximumSize());
        QCOMPARE(window.form->pos(), QPoint(56, 82));
        // Captions in the window colour, results aqua; creation order is
        // painting order (frames below the labels drawn in them).
        QCOMPARE(window.form->Label6->palette().color(QPalette::Window),
                 window.form->palette().color(QPalette::Base));
        QCOMPARE(window.form->Label1->palette().color(QPalette::Window), QColor(0, 255, 255));
        const QObjectList children = window.form->centralWidget()->children();
        QVERIFY(children.indexOf(window.form->Bevel5) < children.indexOf(window.form->Label6));
        QVERIFY(children.indexOf(window.form->Label5) < children.indexOf(window.form->Bevel5));
        QVERIFY(children.indexOf(window.form->Image1) < children.indexOf(window.form->Edit1));
        QCOMPARE(window.form->Memo1->Lines()->Count(), 1);
        QCOMPARE(window.form->Memo1->Lines()->Strings(0), std::string());
        QVERIFY(window.form->Memo1->geometry().left() >= window.form->centralWidget()->width());
    }

    void everyCaptionAndResultFitsItsBox()
    {
        WindowFixture window;
        const QFontMetrics metrics(window.form->Label1->font());
        for (TLabel* caption : window.form->Captions()) {
            QVERIFY2(metrics.horizontalAdvance(caption->text()) <= caption->width(), qPrintable(caption->text()));
            QVERIFY(metrics.height() <= caption->height());
        }
        for (const char* widest : {"-1.23456789012346E-308", "2452611.39583333", "-0.000123456789012346"})
            QVERIFY(metrics.horizontalAdvance(QString::fromLatin1(widest)) <= window.form->Label1->width());
        QVERIFY(QFontMetrics(window.form->Button1->font()).horizontalAdvance(QStringLiteral("calculate")) <=
                window.form->Button1->width());
        QCOMPARE(window.form->font().pointSize(), 8);
    }

    void resultsCanBeSelectedForCopying()
    {
        WindowFixture window;
        for (TLabel* result : window.form->Results()) {
            QVERIFY(result->textInteractionFlags() & Qt::TextSelectableByMouse);
            QCOMPARE(result->textFormat(), Qt::PlainText);
        }
    }

    void menusAsDesigned()
    {
        WindowFixture window;
        const QList<QAction*> menus = window.form->MainMenu1->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("File"));
        QCOMPARE(menus[1]->text(), QStringLiteral("Info"));
        QStringList file;
        for (QAction* item : window.form->File1->actions()) {
            file << item->text();
            QVERIFY(item->shortcut().isEmpty());
            QVERIFY(!item->isSeparator());
        }
        QCOMPARE(file, (QStringList{"Print Current Data", "Close", "Append Data to File", "Print Data File"}));
        QVERIFY(!window.form->pdfmnu->isEnabled());
        QVERIFY(window.form->pmnu->isEnabled());
        QCOMPARE(window.form->Info1->actions().size(), 2);
        QCOMPARE(window.form->aboutmnu->text(), QStringLiteral("About"));
        QCOMPARE(window.form->helpmnu->text(), QStringLiteral("Help"));
    }

    void inputFieldsAreNamedForScreenReaders()
    {
        WindowFixture window;
        QCOMPARE(window.form->Edit4->accessibleName(), QStringLiteral("time/hr mn, hours"));
        QCOMPARE(window.form->Edit14->accessibleName(), QStringLiteral("decl deg mn sec, seconds"));
        for (TEdit* edit : window.form->Inputs())
            QVERIFY(!edit->accessibleName().isEmpty());
    }

    void closeEndsTheWindow()
    {
        WindowFixture window;
        window.form->clmnu->trigger();
        QVERIFY(!window.form->isVisible());
    }
};

TAVIK_GUI_TEST_MAIN(MainFormTest)
#include "mainform_test.moc"
