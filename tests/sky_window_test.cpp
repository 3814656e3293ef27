// The observing window on the offscreen platform, with the real widgets: a
// new user's path (Berlin; Vega, Arcturus, Antares), the names a screen
// reader meets, messages for texts it cannot read, the observing list and
// the chart's files, the night mode kept between runs.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "platform/contrast.h"
#include "skywindow/nightchart.h"
#include "skywindow/skywindow.h"

namespace tavik {
namespace {

// A cell that was never given an item, or an index outside the table, reads as empty text. A row
// of -1 from RowOf can therefore go straight into RowText: a missing object fails the text
// comparison instead of dereferencing null.
QString Cell(QTableWidget* table, int row, int column)
{
    auto* item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Matches the exact text of column 0 and gives -1 when no row has it. Sorting moves the rows, so a
// number found before sortItems no longer holds after it.
int RowOf(QTableWidget* table, const QString& name)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (Cell(table, r, 0) == name)
            return r;
    return -1;
}

// Finds a column by its heading, so the tests don't depend on the order of the columns; -1 when
// there is none.
int ColumnOf(QTableWidget* table, const QString& heading)
{
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c)->text() == heading)
            return c;
    return -1;
}

// Joins a whole row in column order. The patterns below rely on the bar between cells: "[^|]+"
// stops at it and so stays within one cell.
QString RowText(QTableWidget* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << Cell(table, row, c);
    return cells.join(QStringLiteral(" | "));
}

// Looks through all descendants of type W, hidden ones too, and gives the first with this
// accessible name, or null. A list of offers is thus found even while it is closed, so its
// visibility has to be checked separately.
template <class W>
W* Named(QWidget* window, const QString& accessibleName)
{
    for (W* w : window->findChildren<W*>())
        if (w->accessibleName() == accessibleName)
            return w;
    return nullptr;
}

// Gives each test a new, shown window over emptied settings. The application and its palette are
// shared by all tests, so a test that changes the palette has to put it back.
class SkyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the window is made, because the window reads its settings while it is
        // constructed. The organization and application names set in main decide which settings
        // these are.
        QSettings().clear();
        window = std::make_unique<SkyWindow>();
        window->show();
    }
    // Picks Berlin as a user does: types into the site field, takes the offer.
    void PickBerlin()
    {
        auto* site = Named<QLineEdit>(window.get(), QStringLiteral("Site"));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(site, nullptr);
        site->setFocus();
        // The field may already show a site; with its text selected, the typed letters replace it
        // instead of being added to it.
        site->selectAll();
        QTest::keyClicks(site, QStringLiteral("Berl"));
        auto* offers = Named<QListWidget>(window.get(), QStringLiteral("City offers"));
        ASSERT_NE(offers, nullptr);
        ASSERT_TRUE(offers->isVisible());
        ASSERT_GE(offers->count(), 1);
        EXPECT_TRUE(offers->item(0)->text().startsWith(QStringLiteral("Berlin (Europe/Berlin)")));
        // Return goes to the text field, not to the list: the first offer is taken while the focus
        // stays where the user types.
        QTest::keyClick(site, Qt::Key_Return);
        ASSERT_EQ(window->site().zoneId, QStringLiteral("Europe/Berlin"));
        EXPECT_FALSE(offers->isVisible());
    }
    // Assigning a new window constructs it before the old one is destroyed. A test that needs the
    // old one gone first calls reset().
    std::unique_ptr<SkyWindow> window;
};

TEST_F(SkyWindowTest, NamesAScreenReaderLooksFor)
{
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Tavik Sky")));
    EXPECT_NE(Named<QLineEdit>(window.get(), QStringLiteral("Site")), nullptr);
    EXPECT_NE(Named<QLineEdit>(window.get(), QStringLiteral("Find object")), nullptr);
    auto* now = Named<QPushButton>(window.get(), QStringLiteral("Now"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("Now"));
    EXPECT_EQ(window->chart()->accessibleName(), QStringLiteral("Altitude chart"));
    // Strong focus lets both Tab and a click reach the chart, which its keyboard cursor needs.
    EXPECT_EQ(window->chart()->focusPolicy(), Qt::StrongFocus);
    bool nightMode = false;
    for (QAction* action : window->findChildren<QAction*>())
        nightMode = nightMode || action->text() == QStringLiteral("Night mode");
    EXPECT_TRUE(nightMode);
    // The offers are in the window, so the accessibility tree holds them.
    PickBerlin();
    auto* find = Named<QLineEdit>(window.get(), QStringLiteral("Find object"));
    QTest::keyClicks(find, QStringLiteral("ar"));
    auto* offers = Named<QListWidget>(window.get(), QStringLiteral("Object offers"));
    ASSERT_TRUE(offers->isVisible());
    EXPECT_EQ(offers->item(0)->text(), QStringLiteral("Arcturus"));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    bool reachable = false;
    // A std::function held by reference, so that the lambda can call itself. It visits the whole
    // accessibility tree, and the null check covers a root or child without an interface.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (node == nullptr)
            return;
        // Finding the list is not enough: its first child must be readable as the offer. The child
        // count is tested first so that child(0) exists.
        if (node->text(QAccessible::Name) == QStringLiteral("Object offers") && node->childCount() > 0)
            reachable = node->child(0)->text(QAccessible::Name) == QStringLiteral("Arcturus");
        for (int k = 0; k < node->childCount(); ++k)
            walk(node->child(k));
    };
    walk(root);
    EXPECT_TRUE(reachable);
}

TEST_F(SkyWindowTest, BerlinVegaArcturusAntares)
{
    PickBerlin();
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Berlin")));
    // A fixed instant, 20:00 UTC, keeps every expected time below constant.
    window->setInstant(QDateTime(QDate(2027, 7, 15), QTime(22, 0), QTimeZone("Europe/Berlin")));
    auto* find = Named<QLineEdit>(window.get(), QStringLiteral("Find object"));
    for (const char* name : {"Vega", "Arcturus", "Antares"}) {
        find->setFocus();
        // Nothing here clears the field between names, so the loop also checks that a second name
        // can be typed right after Return; otherwise "VegaArcturus" would be looked up and the row
        // count would not be 3.
        QTest::keyClicks(find, QString::fromLatin1(name));
        QTest::keyClick(find, Qt::Key_Return);
    }
    QTableWidget* table = window->answersTable();
    ASSERT_EQ(table->rowCount(), 3);
    // The three texts are taken before the table is sorted further down, while the row numbers
    // hold.
    const QString vega = RowText(table, RowOf(table, QStringLiteral("Vega")));
    const QString arcturus = RowText(table, RowOf(table, QStringLiteral("Arcturus")));
    const QString antares = RowText(table, RowOf(table, QStringLiteral("Antares")));
    // The answers read in order: the name, altitude, azimuth, rises,
    // transit, sets, tonight's span, ...
    EXPECT_TRUE(vega.startsWith(QStringLiteral("Vega | altitude "))) << vega.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Arcturus \\| altitude [^|]+ \\| azimuth [^|]+ \\| rises [^|]+ \\| "
                                                  "transit [^|]+ \\| sets [^|]+ \\| observable "))
                    .match(arcturus)
                    .hasMatch())
        << arcturus.toStdString();
    // At latitude 52.5° a star of declination +38.8° is still 38.8 + 52.5 - 90 = 1.3° above the
    // horizon at its lowest, so it has no rise or set.
    EXPECT_TRUE(vega.contains(QStringLiteral("always up"))) << vega.toStdString();
    // The highest altitude is 90 - 52.5 + 38.8 = 76.3°.
    EXPECT_TRUE(vega.contains(QStringLiteral("transit 00:10 at altitude 76.3°"))) << vega.toStdString();
    // The last digit of the minute is left open: anything from 23:10 to 23:19 passes. The rise of
    // Arcturus below is loose in the same way, 11:50 to 11:59.
    EXPECT_TRUE(vega.contains(QStringLiteral("observable 23:1"))) << vega.toStdString();
    EXPECT_TRUE(arcturus.contains(QStringLiteral("sets 03:40"))) << arcturus.toStdString();
    EXPECT_TRUE(arcturus.contains(QStringLiteral("rises 11:5"))) << arcturus.toStdString();
    // Antares, at declination about -26.4°, climbs to only 90 - 52.5 - 26.4 = 11.1° here, well
    // under the 30° minimum altitude that the settings test below expects as the fallback.
    EXPECT_TRUE(antares.contains(QStringLiteral("not observable tonight"))) << antares.toStdString();
    // The Sun's line says when it is dark.
    auto* sun = Named<QLabel>(window.get(), QStringLiteral("Sun"));
    // Nautical dusk is the Sun at 12° below the horizon, the same limit as the darkness in the
    // next check, so both must give 23:18.
    EXPECT_TRUE(sun->text().contains(QStringLiteral("nautical dusk 23:18"))) << sun->text().toStdString();
    EXPECT_TRUE(sun->text().contains(QStringLiteral("Dark (Sun below −12.0°) from 23:18 to 03:06")))
        << sun->text().toStdString();
    // The local time shown with its summer time.
    auto* shown = Named<QLabel>(window.get(), QStringLiteral("local time"));
    EXPECT_EQ(shown->text(), QStringLiteral("2027-07-15 22:00 CEST (UTC+2)"));

    // Sorted by tonight's observable time, the longest first.
    table->sortItems(ColumnOf(table, QStringLiteral("Tonight")), Qt::DescendingOrder);
    EXPECT_EQ(Cell(table, 0, 0), QStringLiteral("Vega"));
    EXPECT_EQ(Cell(table, 2, 0), QStringLiteral("Antares"));

    // The hourly table: HH:00 and a column per object, named by it.
    QTableWidget* hourly = window->hourlyTable();
    QStringList headers;
    for (int c = 0; c < hourly->columnCount(); ++c)
        headers << hourly->horizontalHeaderItem(c)->text();
    // The object columns follow Time, Sun and Moon in the order in which the objects were added.
    EXPECT_EQ(headers.join(u','), QStringLiteral("Time,Sun,Moon,Vega,Arcturus,Antares"));
    // The table runs from noon to noon with both ends included, 24 hours and one row more. Row r
    // stands for hour (12 + r) mod 24, so row 12 is midnight and row 24 is noon again.
    ASSERT_EQ(hourly->rowCount(), 25);
    EXPECT_EQ(Cell(hourly, 0, 0), QStringLiteral("12:00"));
    EXPECT_EQ(Cell(hourly, 12, 0), QStringLiteral("00:00"));
    EXPECT_EQ(Cell(hourly, 24, 0), QStringLiteral("12:00"));

    // Steps: an hour on, then a day back.
    auto* later = Named<QPushButton>(window.get(), QStringLiteral("forward 1 hour"));
    ASSERT_NE(later, nullptr);
    later->click();
    EXPECT_EQ(shown->text(), QStringLiteral("2027-07-15 23:00 CEST (UTC+2)"));
    // The day is taken from the instant already moved, so the hour stays at 23:00.
    Named<QPushButton>(window.get(), QStringLiteral("back 1 day"))->click();
    EXPECT_EQ(shown->text(), QStringLiteral("2027-07-14 23:00 CEST (UTC+2)"));

    // Ctrl+C copies the answers as text.
    QApplication::setActiveWindow(window.get());
    // Shortcuts are delivered to the active window, so the key sequence has to wait until the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->answersTable()->setFocus();
    QTest::keySequence(window->answersTable(), QKeySequence::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    // The copied text separates its parts with semicolons, and it holds the Sun's line as well,
    // which is not a row of the table.
    EXPECT_TRUE(copied.contains(QStringLiteral("Vega; altitude"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Sun: altitude")));

    // The chart's keyboard cursor tells what is under it.
    window->chart()->setFocus();
    // Home goes to the start of the chart at 12:00 and Page Down moves one hour on, hence 13:00 in
    // the text.
    QTest::keyClick(window->chart(), Qt::Key_Home);
    QTest::keyClick(window->chart(), Qt::Key_PageDown);
    EXPECT_TRUE(window->chart()->cursorText().startsWith(QStringLiteral("13:00: Vega altitude")))
        << window->chart()->cursorText().toStdString();
    // The cursor's text is also the accessible description, so a screen reader gets what the chart
    // shows.
    EXPECT_EQ(window->chart()->accessibleDescription(), window->chart()->cursorText());
}

TEST_F(SkyWindowTest, DateAndTimeTypedInTheSitesZone)
{
    PickBerlin();
    auto* edit = window->findChild<QDateTimeEdit*>(QStringLiteral("timeEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Typing has to begin in the year. A full section passes the digits on to the next, so
    // 202707152200 becomes 2027, 07, 15, 22 and 00.
    edit->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(edit, QStringLiteral("202707152200"));
    QTest::keyClick(edit, Qt::Key_Return);
    // 22:00 in Berlin in July is 20:00 UTC, whatever the system's own zone.
    EXPECT_EQ(window->instant().toUTC(), QDateTime(QDate(2027, 7, 15), QTime(20, 0), QTimeZone::utc()));
    EXPECT_EQ(Named<QLabel>(window.get(), QStringLiteral("local time"))->text(),
              QStringLiteral("2027-07-15 22:00 CEST (UTC+2)"));
    // The ", now" suffix marks a window that follows the clock; a typed time ends that.
    EXPECT_FALSE(Named<QLabel>(window.get(), QStringLiteral("local time"))->text().endsWith(QStringLiteral(", now")));
    // Now follows the clock again.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Some time passes between setting the instant and reading the clock, so a few seconds in
    // either direction are allowed.
    EXPECT_LE(std::llabs(window->instant().secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_TRUE(Named<QLabel>(window.get(), QStringLiteral("local time"))->text().endsWith(QStringLiteral(", now")));
    // And so does the button.
    window->setInstant(QDateTime(QDate(2027, 7, 15), QTime(20, 0), QTimeZone::utc()));
    Named<QPushButton>(window.get(), QStringLiteral("Now"))->click();
    EXPECT_LE(std::llabs(window->instant().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(SkyWindowTest, TextsItCannotReadGetAMessage)
{
    // Each typed text is paired with a part of the message it must give: minutes out of range, an
    // unknown name, a right ascension without a declination, and markup.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"18h75m00s +10°", "Minutes must be below 60"},
        {"Vegaa", "No object is named \"Vegaa\""},
        {"18h36m56.3s", "declination is missing"},
        {"<b>x</b> 1", "Cannot read \"<\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The typed texts are read as UTF-8 because the degree sign takes more than one byte.
        EXPECT_FALSE(window->addObjectText(QString::fromUtf8(c.typed)));
        EXPECT_TRUE(window->messageLabel()->text().contains(QString::fromUtf8(c.message)))
            << window->messageLabel()->text().toStdString();
        // The message repeats what was typed, so it must be plain text; as rich text the "<b>"
        // would be rendered instead of shown.
        EXPECT_EQ(window->messageLabel()->textFormat(), Qt::PlainText);
    }
    // A text that is refused leaves nothing behind in the list.
    EXPECT_TRUE(window->objects().empty());
    // Two plain numbers are a position in decimal degrees. 279.2346 / 15 = 18.6156 hours, the
    // 18h36m56.3s that was refused above for want of a declination.
    EXPECT_TRUE(window->addObjectText(QStringLiteral("279.2346 38.7837")));
    EXPECT_EQ(window->objects().size(), 1u);
}

TEST_F(SkyWindowTest, AnErrorIsReadableInLightAndDarkPalettes)
{
    // The palette belongs to the whole application and is put back at the end. The loop uses
    // EXPECT and no ASSERT, so a failed check still reaches that line.
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    for (const QPalette& palette : {desktop, dark}) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();  // the widgets take a new palette from the event loop
        QLabel* message = window->messageLabel();
        EXPECT_FALSE(window->addObjectText(QStringLiteral("Vegaa")));
        const QColor text = message->palette().color(QPalette::WindowText);
        const QColor background = message->palette().color(QPalette::Window);
        // 4.5 to 1 is the contrast WCAG asks for text of normal size at level AA.
        EXPECT_GE(ContrastRatio(text, background), 4.5) << text.name().toStdString() << " on "
                                                         << background.name().toStdString();
        // The colour may differ between palettes to keep its contrast, but it must stay on the red
        // side. Bold type marks the error for those who don't see the colour.
        EXPECT_GT(text.red(), text.green()) << text.name().toStdString();
        EXPECT_TRUE(message->font().bold());
        // A message that is no error is plain window text.
        EXPECT_TRUE(window->addObjectText(QStringLiteral("Vega")));
        EXPECT_FALSE(message->font().bold());
        EXPECT_EQ(message->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
        // Emptied so that the second palette starts from the same list as the first.
        window->setObjects({});
    }
    QApplication::setPalette(desktop);
}

TEST_F(SkyWindowTest, ObservingListAndChartFiles)
{
    QTemporaryDir folder;
    // One object of each kind that a list stores differently: a named star, the Moon and a bare
    // position.
    for (const char* text : {"Vega", "Moon", "05:35:17.3 -00:30:15"})
        ASSERT_TRUE(window->addObjectText(QString::fromUtf8(text)));
    const QString list = folder.filePath(QStringLiteral("list.tsv"));
    QString error;
    ASSERT_TRUE(window->saveList(list, error)) << error.toStdString();
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // A position is written as six fields with the sign on every part of the declination. At 0
    // degrees the first field alone would hardly carry it, and the object could come back north of
    // the equator.
    EXPECT_TRUE(text.endsWith("Vega\nmoon\n5\t35\t17.3\t-0\t-30\t-15\n")) << text.toStdString();
    window->setObjects({});
    ASSERT_TRUE(window->openList(list, error)) << error.toStdString();
    ASSERT_EQ(window->objects().size(), 3u);
    // The expected value is -(0.5 + 0.0041667) = -0.5041667°. A lost sign would give +0.5041667.
    EXPECT_NEAR(window->objects()[2].declinationDegrees, -(30 / 60.0 + 15 / 3600.0), 1e-12);
    // A bad line names its number, and the list stays as it was.
    const QString bad = folder.filePath(QStringLiteral("bad.tsv"));
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write("# mine\nVega\n18h99m +10\n");
    // Closing writes out the buffered bytes before openList reads the file.
    badFile.close();
    EXPECT_FALSE(window->openList(bad, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Line 3 of"))) << error.toStdString();
    EXPECT_EQ(window->objects().size(), 3u);
    EXPECT_FALSE(window->openList(folder.filePath(QStringLiteral("missing.tsv")), error));
    // A list too long to answer within a few frames is refused, whole.
    const QString longList = folder.filePath(QStringLiteral("long.tsv"));
    QFile longFile(longList);
    ASSERT_TRUE(longFile.open(QIODevice::WriteOnly));
    // 201 is the first count over the limit. The positions themselves are all valid, right
    // ascension up to 200 * 1.7 = 340° and declination up to 79°, so only their number can cause
    // the refusal.
    for (int k = 0; k < 201; ++k)
        longFile.write(QStringLiteral("%1 %2\n").arg(k * 1.7).arg(k % 80).toUtf8());
    longFile.close();
    EXPECT_FALSE(window->openList(longList, error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than 200 objects"))) << error.toStdString();
    EXPECT_EQ(window->objects().size(), 3u);
    // What is no list is refused before it is read: a device that never
    // ends, a folder, a file of megabytes.
    const QString big = folder.filePath(QStringLiteral("big.tsv"));
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    // 2 << 20 is 2,097,152 bytes. It is one long line starting with '#', which a list may contain
    // as a comment, so it is the size that has to be refused.
    bigFile.write(QByteArray(2 << 20, '#'));
    bigFile.close();
    // Reading /dev/zero to its end would never finish, so a missing check would show as a test
    // that hangs.
    for (const QString& path : {QStringLiteral("/dev/zero"), folder.path(), big}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(window->openList(path, error));
        EXPECT_EQ(window->objects().size(), 3u);
    }
    // A list a spreadsheet wrote, with its byte-order mark and CRLF lines.
    const QString marked = folder.filePath(QStringLiteral("marked.tsv"));
    QFile markedFile(marked);
    ASSERT_TRUE(markedFile.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte-order mark. A hex escape takes in every hex digit
    // that follows, so a name starting with A to F could not stand directly behind it.
    markedFile.write("\xef\xbb\xbfVega\r\nArcturus\r\n");
    markedFile.close();
    ASSERT_TRUE(window->openList(marked, error)) << error.toStdString();
    ASSERT_EQ(window->objects().size(), 2u);
    // The name comes out exact, with neither the mark before it nor a carriage return after it.
    EXPECT_EQ(window->objects()[0].name, QStringLiteral("Vega"));
    // Brings back the list of three, so the chart files are drawn with it.
    ASSERT_TRUE(window->openList(list, error)) << error.toStdString();

    // The chart as PNG at twice the pixels, and as SVG.
    const QString png = folder.filePath(QStringLiteral("night.png"));
    const QString svg = folder.filePath(QStringLiteral("night.svg"));
    ASSERT_TRUE(window->saveChart(png, error)) << error.toStdString();
    ASSERT_TRUE(window->saveChart(svg, error)) << error.toStdString();
    const QImage image(png);
    // Twice the scale of a chart at least 720 wide: 1440 pixels or more.
    EXPECT_GE(image.width(), 2 * 720);
    QFile drawing(svg);
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    EXPECT_TRUE(drawing.readAll().contains("<svg"));
    // A file that cannot be created is reported by the return value.
    EXPECT_FALSE(window->saveChart(folder.filePath(QStringLiteral("no/such/folder/night.png")), error));
}

TEST_F(SkyWindowTest, TheChartsFirstFrameIsTheNightItShows)
{
    // Once the window is shown the chart's night is drawn on another thread
    // for its first frame: that frame is the night the chart holds when it
    // is painted, as the chart draws it anew (a few pixels of text apart
    // at most, where it is drawn straight onto the window).
    const auto differing = [](const QImage& a, const QImage& b) {
        // Images of different size count as wholly different; comparing them pixel by pixel would
        // read outside the smaller one.
        if (a.size() != b.size())
            return 1.0;
        // Both are brought to one format without transparency, so that only the colours are
        // compared.
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        qint64 count = 0;
        for (int row = 0; row < x.height(); ++row)
            for (int column = 0; column < x.width(); ++column)
                count += x.pixel(column, row) != y.pixel(column, row);
        return double(count) / double(x.width() * x.height());
    };
    const auto drawnAnew = [this] {
        window->setNightMode(false);  // the chart's night drawn again
        return window->chart()->grab().toImage();
    };
    // Taken before drawnAnew is called, since that replaces the frame under test.
    const QImage first = window->chart()->grab().toImage();
    // Nothing changed since the window was shown, so not a single pixel may differ.
    EXPECT_EQ(differing(first, drawnAnew()), 0.0);
    // The list and the night changed between showing and painting.
    window = std::make_unique<SkyWindow>();
    window->show();
    ASSERT_TRUE(window->addObjectText(QStringLiteral("Vega")));
    // A January night with another object looks quite unlike the night at the moment of showing,
    // so a stale frame would go far over the limit.
    window->setInstant(QDateTime(QDate(2027, 1, 15), QTime(22, 0), QTimeZone::utc()));
    const QImage changed = window->chart()->grab().toImage();
    // On a chart of 800 by 400 this would allow fewer than 1600 of the 320,000 pixels to differ.
    EXPECT_LT(differing(changed, drawnAnew()), 0.005);
}

TEST_F(SkyWindowTest, NightModeAndSiteAreKeptBetweenRuns)
{
    PickBerlin();
    ASSERT_TRUE(window->addObjectText(QStringLiteral("Vega")));
    QAction* night = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Night mode"))
            night = action;
    ASSERT_NE(night, nullptr);
    night->trigger();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
    // Closed before its successor is constructed, so what closing stores is there for the new
    // window to read.
    window->close();
    window = std::make_unique<SkyWindow>();
    // The new window is never shown: everything checked here is restored by the constructor.
    EXPECT_EQ(window->site().zoneId, QStringLiteral("Europe/Berlin"));
    ASSERT_EQ(window->objects().size(), 1u);
    EXPECT_EQ(window->objects()[0].name, QStringLiteral("Vega"));
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Night mode")) {
            EXPECT_TRUE(action->isChecked());
            // Switches night mode off again, or the black palette would carry over into later
            // tests.
            action->trigger();
        }
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(SkyWindowTest, ChoicesAreKeptAsTheyChangeNotOnlyAtClose)
{
    PickBerlin();
    ASSERT_TRUE(window->addObjectText(QStringLiteral("Vega")));
    auto* minimum = window->findChild<QDoubleSpinBox*>(QStringLiteral("minimumAltitudeSpin"));
    ASSERT_NE(minimum, nullptr);
    minimum->setValue(25);
    // QSettings writes its changes to disk from the event loop, so the loop has to run before the
    // file is opened.
    QCoreApplication::processEvents();
    // On disk, as the next start would find it after a kill: the window
    // never closed.
    QFile file(QSettings().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("zone=Europe/Berlin")) << text.toStdString();
    EXPECT_TRUE(text.contains("objects=Vega")) << text.toStdString();
    EXPECT_TRUE(text.contains("minimumAltitude=25")) << text.toStdString();
}

TEST_F(SkyWindowTest, StartingInNightModeKeepsTheStoredSiteAndSize)
{
    // The first window must be gone before the settings are prepared, so that nothing it stores
    // can mix with them.
    window.reset();
    {
        // The inner scope ends this object, and its values are stored, before the new window
        // starts.
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("nightMode"), true);
        settings.setValue(QStringLiteral("site/name"), QStringLiteral("Berlin"));
        settings.setValue(QStringLiteral("site/zone"), QStringLiteral("Europe/Berlin"));
        settings.setValue(QStringLiteral("site/latitude"), 52.5);
        settings.setValue(QStringLiteral("site/longitude"), 13.4);
        settings.setValue(QStringLiteral("site/height"), 34);
    }
    window = std::make_unique<SkyWindow>();
    // Nothing written while starting: the site is the one kept, and no
    // size of the window before it had one.
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("site/zone")).toString(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(settings.value(QStringLiteral("site/name")).toString(), QStringLiteral("Berlin"));
    // A size saved while starting would be one the user never chose, so the key must not exist
    // yet.
    EXPECT_FALSE(settings.contains(QStringLiteral("geometry")));
    EXPECT_EQ(window->site().zoneId, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
    // The palette is shared with the other tests, so night mode is switched off.
    window->setNightMode(false);
}

TEST_F(SkyWindowTest, ASettingsFileEditedByHandCannotBreakTheWindow)
{
    window.reset();
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("site/name"), QStringLiteral("Nowhere"));
        settings.setValue(QStringLiteral("site/zone"), QStringLiteral("Not/A_Zone"));
        // Both texts convert to a double without error. NaN makes every ordering comparison false,
        // and 1e308 is finite but no longitude, so a check for finite values alone would let it
        // through.
        settings.setValue(QStringLiteral("site/latitude"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("site/longitude"), QStringLiteral("1e308"));
        settings.setValue(QStringLiteral("minimumAltitude"), QStringLiteral("nan"));
        settings.setValue(QStringLiteral("darkness"), QStringLiteral("-1e9"));
        // The second entry, a control character and hour 99, must be dropped without losing Vega.
        settings.setValue(QStringLiteral("objects"), QStringList{QStringLiteral("Vega"), QStringLiteral("\x01 99h")});
        // A count of a billion kept sites, two of them written: one good, one at 95° N.
        settings.beginWriteArray(QStringLiteral("sites"), 2);
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("name"), QStringLiteral("Home"));
        settings.setValue(QStringLiteral("zone"), QStringLiteral("Europe/Berlin"));
        settings.setValue(QStringLiteral("latitude"), 52.5);
        settings.setValue(QStringLiteral("longitude"), 13.4);
        settings.setValue(QStringLiteral("height"), 34);
        settings.setArrayIndex(1);
        settings.setValue(QStringLiteral("name"), QStringLiteral("Beyond"));
        settings.setValue(QStringLiteral("zone"), QStringLiteral("UTC"));
        // The zone and the other numbers of this site are valid, so only the latitude beyond 90°
        // can exclude it.
        settings.setValue(QStringLiteral("latitude"), 95);
        settings.setValue(QStringLiteral("longitude"), 0);
        settings.setValue(QStringLiteral("height"), 0);
        settings.endArray();
        // Written after the array, because writing the array stores its own count of 2 under the
        // same key.
        settings.setValue(QStringLiteral("sites/size"), 1000000000);
    }
    window = std::make_unique<SkyWindow>();
    window->show();
    // The default site in place of one that cannot be.
    EXPECT_NE(window->site().name, QStringLiteral("Nowhere"));
    EXPECT_TRUE(std::isfinite(window->site().place.latitude));
    EXPECT_TRUE(QTimeZone(window->site().zoneId.toUtf8()).isValid());
    auto* kept = window->findChild<QComboBox*>(QStringLiteral("savedSites"));
    ASSERT_NE(kept, nullptr);
    // The size of the list comes from the sites that can be used, not from the stored count.
    ASSERT_EQ(kept->count(), 1);
    EXPECT_EQ(kept->itemText(0), QStringLiteral("Home"));
    ASSERT_EQ(window->objects().size(), 1u);
    auto* minimum = window->findChild<QDoubleSpinBox*>(QStringLiteral("minimumAltitudeSpin"));
    ASSERT_NE(minimum, nullptr);
    // NaN has no nearest allowed value, so the default takes its place. The darkness below is a
    // real number out of range and goes to the nearest limit instead.
    EXPECT_EQ(minimum->value(), 30.0);
    auto* darkness = window->findChild<QDoubleSpinBox*>(QStringLiteral("darknessSpin"));
    ASSERT_NE(darkness, nullptr);
    EXPECT_EQ(darkness->value(), darkness->minimum());
    ASSERT_EQ(window->answers().objects.size(), 1u);
    // A finite altitude shows that none of the bad numbers reached the calculation.
    EXPECT_TRUE(std::isfinite(window->answers().objects[0].altitude));
}

}  // namespace
}  // namespace tavik

// The tests need their own main because the environment must be set before QApplication reads it.
// A platform already chosen is kept, so the tests can also run on a real display.
int main(int argc, char** argv)
{
    // Settings in a folder of the test's own.
    QTemporaryDir config;
    // Set before the first QSettings, which takes its folder from here. The temporary folder is
    // declared before the application and so outlives it.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The offscreen platform also when the tests are listed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need an application object, and a process has just one, so it is made here and not
    // in the fixture.
    QApplication application(argc, argv);
    // A QSettings made without arguments finds its file by these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("tavik-sky-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
