// Bad inputs in the real window: every text of the list in every one of the
// fourteen fields, the others holding the worked example.  Each case starts
// from a successful calculation, puts the text into the field (which clears
// the results), presses "calculate", and checks the one box with its exact
// text, caption and flags and the five result texts left behind; then it
// restores the field and calculates again, which must give the worked
// example's texts: the window stays usable after every failure.
#include <QStringList>

#include "gui_fixture.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

const QString kEmptyField = QStringLiteral("You must enter the numbers");
const QStringList kWorkedResults = {"2452611.39583333", "4719.89583333349", "2.2769022956494", "25.671121536764",
                                    "122.642358270162"};

// The name of a row: the field and the text, with a tab made visible.
QByteArray RowName(int field, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QStringLiteral("Edit%1 '%2'").arg(field + 1).arg(shown).toUtf8();
}

}  // namespace

class BadInputTest : public QObject {
    Q_OBJECT

    BoxRecorder recorder;

private slots:
    void init() { recorder.Install(); }

    // Columns: the field (0 = Edit1), the text typed into it, the box that
    // "calculate" must show (empty: none), and the five result texts after
    // it (empty: cleared by the edit and not written since).
    void badInputGivesItsMessageAndTheWindowGoesOn_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("results");

        const QString overflow = QStringLiteral("Floating point overflow.");
        const QString invalid = QStringLiteral("Invalid floating point operation.");
        const QStringList cleared(kResultCount, QString());
        // Stopped inside a stage: the new Julian day is already on display.
        const QStringList julianDayOnly = {kWorkedResults[0], "", "", "", ""};
        constexpr int kZone = 5;

        // Texts the conversion rejects, the same in every field.  A blank
        // is not empty: it goes to the conversion.  The tests run with "."
        // as the decimal separator, so "1,5" is rejected; 1e4999 is beyond
        // the extended range, and 1e5000 has an exponent digit too many.
        const QStringList rejected = {" ", "\t1", "+", "-", "1e5000", "1e4999", "1,5", "INF", "NAN", "abc", " 1 2"};

        // 1e19 in each field.  The year and month fail in their truncation
        // (365.25 or 30.6001 times it is beyond 2^63), the zone in its own.
        // As longitude, RA hours or RA minutes it makes an hour angle of
        // 2^53 radians or more: sine and cosine are NaN, which the sign test
        // of the hour angle's sine finds, after the Julian day was shown.
        // As RA seconds (about 7.3e14 radians), declination minutes or
        // seconds the angle is still below 2^53 and the calculation
        // completes with meaningless but finite numbers.  As latitude or
        // declination degrees only the altitude and azimuth go NaN, silently,
        // and the test of the hour angle's sine still has a number.  As day,
        // hours or minutes the sidereal times reduce into the day at once.
        const std::array<QStringList, kInputCount> e19 = {{
            {},  // Edit1: invalid
            {},  // Edit2: invalid
            {"1.00000000000025E19", "1E19", "5.5068447725", "44.5949900307405", "178.295215801619"},
            {"4.16666666669119E17", "4.16666666666671E17", "11", "3.24316296330024", "260.189185100404"},
            {"6.94444444689706E15", "6.94444444444916E15", "19", "-50.4924588775456", "34.4271296116454"},
            {},  // Edit6: invalid
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "NAN", "NAN"},
            {},  // Edit8: invalid after the Julian day
            {},  // Edit9: likewise
            {},  // Edit10: likewise
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "-17.6112849649451", "82.0865389599678"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "NAN", "NAN"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "-44.7779067672391", "171.583984609187"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "53.9348468569379", "61.8448886813284"},
        }};

        // 1e-400 underflows to 0 without a message: each field gives what 0
        // gives there (zone 0 reads the longitude as east, positive).
        const std::array<QStringList, kInputCount> zero = {{
            {"1721396.39583333", "-726495.104166667", "2.27799268168131", "25.6816710635795", "122.656121234964"},
            {"2452244.39583333", "4352.89583333349", "2.16139673039664", "24.5445901172341", "121.199763761299"},
            {"2452609.39583333", "4717.89583333349", "2.14548264677829", "24.3880123952986", "121.003342725063"},
            {"2452610.52083333", "4719.02083333349", "5.22761992626828", "44.3363385133041", "172.462405353073"},
            {"2452611.375", "4719.875", "1.77416438646346", "20.6486887147241", "116.569431565112"},
            {kWorkedResults[0], kWorkedResults[1], "7.3289225666494", "38.639980766843", "214.123699188515"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "40.1166163777807", "97.057292830113"},
            {kWorkedResults[0], kWorkedResults[1], "7.2769022956494", "38.9714072026083", "213.222076812944"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "38.9714072026083", "213.222076812944"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "31.057767196966", "130.429279499983"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "25.7176032717764", "122.703035150746"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "29.4320520566399", "118.924816690179"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "25.9628500353227", "122.366111116741"},
            {kWorkedResults[0], kWorkedResults[1], kWorkedResults[2], "25.6770458405506", "122.636766747089"},
        }};

        for (int field = 0; field < kInputCount; ++field) {
            const auto row = [&](const QString& input, const QString& box, const QStringList& results) {
                QTest::newRow(RowName(field, input).constData()) << field << input << box << results;
            };
            row(QString(), kEmptyField, cleared);
            for (const QString& text : rejected)
                row(text, QStringLiteral("'%1' is not a valid floating point value.").arg(text), cleared);
            // Beyond the double range when stored; the zone is truncated
            // straight from the extended value, and 1e400 is beyond 2^63.
            row(QStringLiteral("1e400"), field == kZone ? invalid : overflow, cleared);
            const QStringList& big = e19[static_cast<std::size_t>(field)];
            if (!big.isEmpty())
                row(QStringLiteral("1e19"), QString(), big);
            else
                row(QStringLiteral("1e19"), invalid, field >= 7 ? julianDayOnly : cleared);
            row(QStringLiteral("1e-400"), QString(), zero[static_cast<std::size_t>(field)]);
        }
    }

    void badInputGivesItsMessageAndTheWindowGoesOn()
    {
        QFETCH(int, field);
        QFETCH(QString, input);
        QFETCH(QString, box);
        QFETCH(QStringList, results);

        WindowFixture window;
        window.Type(kWorkedExample);
        window.Calculate();
        QCOMPARE(Texts(window), kWorkedResults);

        TEdit* edit = window.form->Inputs()[static_cast<std::size_t>(field)];
        edit->SetText(input.toStdString());
        QCOMPARE(Texts(window), QStringList(kResultCount, QString()));
        window.Calculate();

        if (box.isEmpty()) {
            QCOMPARE(recorder.boxes.size(), std::size_t{0});
        } else {
            QCOMPARE(recorder.boxes.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(recorder.boxes[0].text), box);
            if (box == kEmptyField) {
                QCOMPARE(recorder.boxes[0].caption, std::string("Error"));
                QCOMPARE(recorder.boxes[0].flags, unsigned{MB_OK});
            } else {
                QCOMPARE(recorder.boxes[0].caption, Application->Title());
                QCOMPARE(recorder.boxes[0].flags, unsigned{MB_OK | MB_ICONSTOP});
            }
        }
        QCOMPARE(Texts(window), results);

        edit->SetText(kWorkedExample[static_cast<std::size_t>(field)]);
        window.Calculate();
        QCOMPARE(Texts(window), kWorkedResults);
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
