// Bad inputs in the real window: each kind of failure reaches the box and
// leaves the window usable.  Each case starts from a successful calculation,
// puts a text into one field (which clears the results), presses
// "calculate", and checks the one box with its exact text, caption and flags
// and the result texts left behind, which must be what the calculation core
// gives for the same texts (its own tables pin the numbers).  Then it
// restores the field and calculates again, which must give the worked
// example's texts.
#include <QStringList>

#include "testsupport/calc_fixture.h"
#include "testsupport/gui_fixture.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

const QString kEmptyField = QStringLiteral("You must enter the numbers");
const QStringList kWorkedResultTexts = [] {
    QStringList texts;
    for (const char* text : kWorkedResults)
        texts << QString::fromLatin1(text);
    return texts;
}();

// The name of a row: the field and the text.
QByteArray RowName(int field, const QString& text)
{
    return QStringLiteral("Edit%1 '%2'").arg(field + 1).arg(text).toUtf8();
}

// What the core writes for the worked example with one field changed,
// starting from empty results as the edit leaves them.
QStringList CoreResults(int field, const QString& text)
{
    RecordingIO io;
    for (std::size_t k = 0; k < kInputCount; ++k)
        io.inputs[k] = kWorkedExample[k];
    io.inputs[static_cast<std::size_t>(field)] = text.toStdString();
    WorkingRecord record;
    RunCalculation(io, record);
    QStringList texts;
    for (const std::string& result : io.results)
        texts << QString::fromStdString(result);
    return texts;
}

}  // namespace

class BadInputTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;

private slots:
    void init() { recorder.Install(); }

    // Columns: the field (0 = Edit1), the text typed into it, the box that
    // "calculate" must show (empty: none), and how many result texts the
    // calculation writes before it ends (0: none, 1: the Julian day, 5: all).
    void failureReachesTheBoxAndTheWindowGoesOn_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("written");

        const auto row = [](int field, const QString& input, const QString& box, int written) {
            QTest::newRow(RowName(field, input).constData()) << field << input << box << written;
        };
        const QString overflow = QStringLiteral("Floating point overflow.");
        const QString invalid = QStringLiteral("Invalid floating point operation.");

        // Every field reaches the emptiness test and the conversion, with its
        // text as typed.
        for (int field = 0; field < kInputCount; ++field) {
            row(field, QString(), kEmptyField, 0);
            const QString text = QStringLiteral("x%1").arg(field + 1);
            row(field, text, QStringLiteral("'%1' is not a valid floating point value.").arg(text), 0);
        }
        // Blanks are kept in the message.
        row(0, QStringLiteral(" 1 2"), QStringLiteral("' 1 2' is not a valid floating point value."), 0);
        // Beyond the double range when the right ascension hours are stored.
        row(8, QStringLiteral("1e400"), overflow, 0);
        // The zone is truncated straight from the extended value: beyond 2^63.
        row(5, QStringLiteral("1e400"), invalid, 0);
        // A year whose truncation is beyond 2^63: inside the first stage.
        row(0, QStringLiteral("1e19"), invalid, 0);
        // A longitude that makes the hour angle's sine NaN: the last stage
        // ends after the Julian day was shown.
        row(7, QStringLiteral("1e19"), invalid, 1);
        // A day whose sidereal polynomial is beyond the double range.
        row(2, QStringLiteral("1e300"), overflow, 1);
        // Underflow passes silently: no box, all five results.
        row(10, QStringLiteral("1e-400"), QString(), 5);
    }

    void failureReachesTheBoxAndTheWindowGoesOn()
    {
        QFETCH(int, field);
        QFETCH(QString, input);
        QFETCH(QString, box);
        QFETCH(int, written);

        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        QCOMPARE(Texts(window), kWorkedResultTexts);

        FieldEdit* edit = window.form->Inputs()[static_cast<std::size_t>(field)];
        edit->setText(input);
        QCOMPARE(Texts(window), QStringList(kResultCount, QString()));
        window.Calculate();

        if (box.isEmpty()) {
            QCOMPARE(recorder.boxes.size(), std::size_t{0});
        } else {
            QCOMPARE(recorder.boxes.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(recorder.boxes[0].text), box);
            if (box == kEmptyField) {
                QCOMPARE(recorder.boxes[0].caption, std::string("Error"));
                QCOMPARE(recorder.boxes[0].icon, BoxIcon::None);
            } else {
                QCOMPARE(recorder.boxes[0].caption, ApplicationTitle());
                QCOMPARE(recorder.boxes[0].icon, BoxIcon::Stop);
            }
        }
        const QStringList results = Texts(window);
        QCOMPARE(results, CoreResults(field, input));
        for (int k = 0; k < kResultCount; ++k)
            QCOMPARE(results[k].isEmpty(), k >= written);

        edit->setText(QString::fromLatin1(kWorkedExample[static_cast<std::size_t>(field)]));
        window.Calculate();
        QCOMPARE(Texts(window), kWorkedResultTexts);
        QCOMPARE(recorder.boxes.size(), box.isEmpty() ? std::size_t{0} : std::size_t{1});
    }

private:
    static QStringList Texts(const WindowFixture& window)
    {
        QStringList texts;
        for (const std::string& text : window.Results())
            texts << QString::fromStdString(text);
        return texts;
    }
};

TAVIK_GUI_TEST_MAIN(BadInputTest)
#include "badinput_test.moc"
