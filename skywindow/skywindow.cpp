/*
 * Runs the main window of a night planner: it takes a site, a time, a list of objects and two
 * altitude limits, and shows when each object can be observed. Changes end in refresh(), which has
 * model_ compute answers_ and then rewrites the labels, both tables and the chart from that one
 * result. updatingFields_ marks the window's own writes to its fields, so that their handlers
 * don't take them for the user's. ready_ holds back computing and saving until the constructor has
 * loaded the settings. The controls must be built before the menus, and both before the settings
 * are loaded, since each step uses widgets of the one before.
 */
#include "skywindow/skywindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

#include "platform/accessibility.h"
#include "platform/contrast.h"
#include "skywindow/catalogue.h"
#include "skywindow/coordinates.h"
#include "skywindow/nightchart.h"

namespace tavik {

namespace {

// The answers' columns: where the object is now, then its night (what a
// plan is made from, in view without scrolling at the window's first size),
// then the rest.
enum AnswerColumn { kObject, kAltitude, kAzimuth, kRises, kTransit, kSets, kTonight, kBest, kHourAngle, kAirmass,
                    // kAnswerColumns stands last, so its value, 11, is the number of columns
                    // before it. kAnswerHeaders is matched to these by position: a column added or
                    // moved here must be added or moved there too.
                    kMoon, kAnswerColumns };
const char* const kAnswerHeaders[] = {"Object",  "Altitude", "Azimuth",    "Rises",   "Transit",      "Sets",
                                      "Tonight", "Best",     "Hour angle", "Airmass", "From the Moon"};

// The ranges of the site's fields, of the minimum altitude and of a typed
// darkness (degrees, metres).
constexpr double kLatitudeRange[] = {-90.0, 90.0};
// East is positive, so a site in New York has a longitude of about -74.
constexpr double kLongitudeRange[] = {-180.0, 180.0};
constexpr double kHeightRange[] = {-500.0, 9000.0};
constexpr double kMinimumAltitudeRange[] = {-10.0, 89.0};
constexpr double kDarknessRange[] = {-30.0, 10.0};
// Serves a first start and a stored value that is no finite number; a finite value outside the
// range is clamped instead.
constexpr double kDefaultMinimumAltitude = 30.0;

// The most sites kept; a settings file that claims more is read that far.
constexpr int kMaxKeptSites = 1000;

// Both ends count as inside. A NaN fails both comparisons and so comes out as outside without a
// test of its own. The reference to an array of two lets the compiler refuse a range of any other
// length.
bool Within(double value, const double (&range)[2]) { return value >= range[0] && value <= range[1]; }

// A site read back from the settings, which any editor may have changed:
// its numbers within the fields' ranges (NaN is not), its zone one the tz
// database knows.
bool UsableSite(const SiteChoice& site)
{
    // An unknown zone name gives an invalid QTimeZone and so rejects the whole site, where ZoneOf
    // would quietly turn it into UTC and show its times on the wrong clock.
    return Within(site.place.latitude, kLatitudeRange) && Within(site.place.longitude, kLongitudeRange) &&
           Within(site.place.height, kHeightRange) && QTimeZone(site.zoneId.toUtf8()).isValid();
}

// A limit read back from the settings: `fallback` unless it is a number,
// else within `range`.
double StoredLimit(const QSettings& settings, const QString& key, double fallback, const double (&range)[2])
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // A missing key and unreadable text both leave ok false, but the texts "nan" and "inf" convert
    // with ok true, so finiteness needs its own test; std::clamp would hand a NaN straight
    // through.
    if (!ok || !std::isfinite(value))
        return fallback;
    // A finite value out of range moves to the nearer end: a stored minimum altitude of 120
    // becomes 89.
    return std::clamp(value, range[0], range[1]);
}

// The most objects a list holds: an evening's list with room to spare, and
// a night's answers for all of them within a few frames.  A longer file is
// refused rather than computed for minutes.
constexpr std::size_t kMaxObjects = 200;
// The largest observing list file read: the most objects with room for
// comments.
constexpr qint64 kMaxListBytes = 1 << 20;

// A table cell that sorts by a number of its own (the observable hours,
// the altitude) rather than by its text.
class NumberItem : public QTableWidgetItem {
public:
    // The key lies under Qt::UserRole, the role setCell compares and rewrites, so both must go on
    // using the same one.
    NumberItem(const QString& text, double key) : QTableWidgetItem(text) { setData(Qt::UserRole, key); }
    bool operator<(const QTableWidgetItem& other) const override
    {
        // Equal keys make neither item the smaller, as a strict ordering needs: two objects that
        // never rise both carry 1e18 and tie. A NaN key would break that order, so callers must
        // replace it with a number first.
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// Changes each hyphen in the text to the true minus sign, so it is meant for a number alone: a
// hyphen within words would change as well.
QString minus(QString text) { return text.replace(u'-', QChar(0x2212)); }

// degreesNumber(-12.34) gives "−12.3°", and degreesNumber(187.6, 0) gives "188°".
QString degreesNumber(double degrees, int decimals = 1) { return minus(QString::number(degrees, 'f', decimals)) + u'°'; }

QString durationText(double hours)
{
    // Rounds to whole minutes before splitting off the hours, so the minutes can't come out as 60:
    // 1.9999 h is 119.99 minutes, rounds to 120 and reads "2 h 00 min". Likewise 5.26 h is 315.6
    // minutes and reads "5 h 16 min".
    const int minutes = int(std::lround(hours * 60.0));
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// The application's palette while night mode is on: black grounds with text and edges in shades of
// red, so that the screen spoils dark-adapted eyes as little as it can. setNightMode puts it in
// place and later restores the desktop's.
QPalette nightPalette()
{
    const QColor red(0xd0, 0x20, 0x20), dim(0x70, 0x10, 0x10), black(Qt::black), dark(0x14, 0x00, 0x00);
    QPalette p;
    // The three groups are filled alike, because a role left unset would fall back to the palette
    // in force and could leave a bright patch in a dark window.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled text differs by a darker red, as the usual grey would bring the other colours
        // back.
        const QColor ink = group == QPalette::Disabled ? dim : red;
        p.setColor(group, QPalette::Window, black);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, black);
        p.setColor(group, QPalette::AlternateBase, dark);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::Button, dark);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::Highlight, QColor(0x50, 0x00, 0x00));
        p.setColor(group, QPalette::HighlightedText, QColor(0xff, 0x50, 0x50));
        p.setColor(group, QPalette::ToolTipBase, black);
        p.setColor(group, QPalette::ToolTipText, red);
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::Light, dim);
        p.setColor(group, QPalette::Midlight, dark);
        p.setColor(group, QPalette::Mid, dim);
        p.setColor(group, QPalette::Dark, dark);
        p.setColor(group, QPalette::Shadow, black);
        p.setColor(group, QPalette::BrightText, QColor(0xff, 0x40, 0x40));
        p.setColor(group, QPalette::Link, red);
    }
    return p;
}

// A search field and the list of its offers, shown in the window (so that
// the accessibility bus reaches them, as it does not a completer's popup)
// and hidden while there are none.
QLineEdit* searchField(const QString& name, const QString& accessibleName, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Makes a list that starts hidden; the methods that fill it show it once it has entries.
// eventFilter goes by that visibility when it decides whether the arrow keys and Escape belong to
// the list.
QListWidget* offersList(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    // Beyond this height the list scrolls, so many offers can't push the tables out of the window.
    list->setMaximumHeight(120);
    list->hide();
    return list;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // The ampersand marks the shortcut letter and is not part of the words: "&Keep site" is
    // announced as "Keep site".
    b->setAccessibleName(QString(text).remove(u'&'));
    return b;
}

// Sets a cell's text (and sort key), reusing the cell's item: a change of
// the time rewrites every cell, and new items would cost most of a frame.
void setCell(QTableWidget* table, int row, int column, const QString& text, double key = 0.0)
{
    // The row and column must exist already, so the fill methods set the table's counts first.
    // Sorting must be off during a run of calls, or a changed key could move the row between two
    // of them.
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        // The table owns the item from here on. It must be a NumberItem, or the column would sort
        // by its text and put "10" before "9".
        table->setItem(row, column, new NumberItem(text, key));
        return;
    }
    if (item->text() != text)
        item->setText(text);
    // The key is compared apart from the text, because it can move while the text stays: azimuths
    // of 120.12 and 120.14 both read "120.1°", yet sorting must see the difference.
    if (item->data(Qt::UserRole).toDouble() != key)
        item->setData(Qt::UserRole, key);
}

// The zone of an IANA name, UTC for a name the system does not know.
QTimeZone ZoneOf(const QString& id)
{
    // The result can be used in conversions without a further check, which is what lets zone_ be
    // used freely once setSite has run.
    QTimeZone zone(id.toUtf8());
    return zone.isValid() ? zone : QTimeZone::utc();
}

// Shows `text` in a result field and tells a screen reader what changed.
void showResult(QLabel* label, const QString& text)
{
    // The old text has to be read before setText overwrites it, since AnnounceResultChange takes
    // it along with the label.
    const QString before = label->text();
    label->setText(text);
    AnnounceResultChange(label, before);
}

}  // namespace

// The order of steps matters. The worker thread has model_ to itself from std::async until wait()
// returns; meanwhile this thread builds widgets and loads settings, and the calls to refresh()
// made on the way return at once because ready_ is still false. Only after the wait is ready_ set
// and the first real refresh made.
SkyWindow::SkyWindow(const QString& zoneTable, QWidget* parent)
    : QMainWindow(parent), zoneTable_(zoneTable)
{
    setObjectName(QStringLiteral("skyWindow"));
    // The night the window opens on is computed on another thread while
    // the controls are built: the model keeps it, and the window's first
    // refresh finds it there.
    std::future<void> firstNight;
    {
        // All that the worker needs is read here, on the window's own thread, and handed over by
        // value, so the worker touches no widget, no settings and no member but model_. storedSite
        // may also fill the cities_ cache, which is another reason to call it before the thread
        // starts.
        QSettings settings;
        const SiteChoice site = storedSite(settings);
        std::vector<SkyObject> objects = storedObjects(settings);
        const double minimum =
            StoredLimit(settings, QStringLiteral("minimumAltitude"), kDefaultMinimumAltitude, kMinimumAltitudeRange);
        const double dark = StoredLimit(settings, QStringLiteral("darkness"), kNauticalDarkness, kDarknessRange);
        // std::launch::async is asked for by name: the default policy may put the call off until
        // wait(), and then nothing would be gained. The future's destructor waits as well, so the
        // worker can't outlive this constructor's use of the members even if a later step throws.
        firstNight = std::async(std::launch::async, [this, site, objects = std::move(objects), minimum, dark] {
            model_.Compute(site.place, ZoneOf(site.zoneId), QDateTime::currentDateTimeUtc(), objects, minimum, dark);
        });
    }
    buildControls();
    buildMenus();
    // Reads the same keys again through the same helpers and fallbacks as the block above. The two
    // must stay alike, or the first refresh would ask for another night than the one just
    // prepared.
    loadSettings();
    // Must stay ahead of ready_ = true: from there refresh() calls model_.Compute on this thread,
    // and two calls at once would race on the model.
    firstNight.wait();
    connect(&clock_, &QTimer::timeout, this, &SkyWindow::tick);
    choicesTimer_.setSingleShot(true);
    choicesTimer_.setInterval(0);
    connect(&choicesTimer_, &QTimer::timeout, this, &SkyWindow::saveSettings);
    // Every ten seconds. The clock shows minutes, so a new minute appears at most about ten
    // seconds late.
    clock_.start(10000);
    // From here on refresh() computes and keepChoices() saves; set any earlier, both would work on
    // settings half read.
    ready_ = true;
    refresh();
    // The layout's minimum size set now, before there is a platform window
    // to tell (the offscreen platform would warn that it cannot).
    layout()->activate();
}

SkyWindow::~SkyWindow() = default;

// Reads the table at the first call and keeps it for later ones, hence a cache changed within a
// const method. Callers hold pointers and references into the vector while they search it, so it
// must not be refilled under them.
const std::vector<City>& SkyWindow::cities() const
{
    if (!cities_)
        cities_ = ReadZoneCities(zoneTable_);
    return *cities_;
}

// Makes the widgets from top to bottom and connects the fields' signals at the end, so the
// starting values set on the way reach no handler. The widgets belong to their Qt parents; the
// members are plain pointers to those that other methods need.
void SkyWindow::buildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // The site.
    auto* siteBox = new QGroupBox(QStringLiteral("Site"), central);
    siteBox->setAccessibleName(QStringLiteral("Site"));
    auto* siteLayout = new QGridLayout(siteBox);
    auto* siteLabel = new QLabel(QStringLiteral("&City:"), siteBox);
    siteEdit_ = searchField(QStringLiteral("siteEdit"), QStringLiteral("Site"),
                            QStringLiteral("Type a city: Berlin, New York, Kolkata"), siteBox);
    siteLabel->setBuddy(siteEdit_);
    cityOffers_ = offersList(QStringLiteral("cityOffers"), QStringLiteral("City offers"), siteBox);
    savedSites_ = new QComboBox(siteBox);
    savedSites_->setObjectName(QStringLiteral("savedSites"));
    savedSites_->setAccessibleName(QStringLiteral("Kept sites"));
    auto* keepSite = button(QStringLiteral("&Keep site"), QStringLiteral("keepSiteButton"), siteBox);
    // Makes the three site fields alike. The object name gets "Spin" added ("latitudeSpin"), while
    // the accessible name stays the plain word.
    const auto spin = [siteBox](const QString& name, double low, double high, int decimals, const QString& suffix) {
        auto* s = new QDoubleSpinBox(siteBox);
        s->setObjectName(name + QStringLiteral("Spin"));
        s->setAccessibleName(name);
        s->setRange(low, high);
        s->setDecimals(decimals);
        s->setSuffix(suffix);
        // Without keyboard tracking the change is reported at Enter or when the field loses focus.
        // With it, typing 52.5 would compute a night for 5 and for 52 on the way.
        s->setKeyboardTracking(false);
        return s;
    };
    // Four decimals of a degree of latitude are about 11 m on the ground. setSite keeps the exact
    // place in site_, so this rounding reaches the site only when one of these fields is edited.
    latitudeSpin_ = spin(QStringLiteral("latitude"), kLatitudeRange[0], kLatitudeRange[1], 4, QStringLiteral("°"));
    longitudeSpin_ = spin(QStringLiteral("longitude"), kLongitudeRange[0], kLongitudeRange[1], 4, QStringLiteral("° E"));
    heightSpin_ = spin(QStringLiteral("height"), kHeightRange[0], kHeightRange[1], 0, QStringLiteral(" m"));
    zoneLabel_ = new QLabel(siteBox);
    zoneLabel_->setObjectName(QStringLiteral("zoneLabel"));
    ExposeAsResultField(zoneLabel_, QStringLiteral("time zone"));
    zoneLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    siteLayout->addWidget(siteLabel, 0, 0);
    siteLayout->addWidget(siteEdit_, 0, 1, 1, 3);
    siteLayout->addWidget(savedSites_, 0, 4);
    siteLayout->addWidget(keepSite, 0, 5);
    siteLayout->addWidget(cityOffers_, 1, 1, 1, 5);
    auto* latLabel = new QLabel(QStringLiteral("La&titude:"), siteBox);
    latLabel->setBuddy(latitudeSpin_);
    auto* lonLabel = new QLabel(QStringLiteral("L&ongitude:"), siteBox);
    lonLabel->setBuddy(longitudeSpin_);
    auto* heightLabel = new QLabel(QStringLiteral("&Height:"), siteBox);
    heightLabel->setBuddy(heightSpin_);
    auto* coords = new QHBoxLayout;
    coords->addWidget(latLabel);
    coords->addWidget(latitudeSpin_);
    coords->addWidget(lonLabel);
    coords->addWidget(longitudeSpin_);
    coords->addWidget(heightLabel);
    coords->addWidget(heightSpin_);
    coords->addWidget(zoneLabel_, 1);
    siteLayout->addLayout(coords, 2, 0, 1, 6);
    siteLayout->setColumnStretch(1, 1);
    layout->addWidget(siteBox);

    // The time.
    auto* timeBox = new QGroupBox(QStringLiteral("Time"), central);
    timeBox->setAccessibleName(QStringLiteral("Time"));
    auto* timeLayout = new QHBoxLayout(timeBox);
    nowButton_ = button(QStringLiteral("Now"), QStringLiteral("nowButton"), timeBox);
    nowButton_->setToolTip(QStringLiteral("Follow the clock (Ctrl+N)"));
    timeEdit_ = new QDateTimeEdit(timeBox);
    timeEdit_->setObjectName(QStringLiteral("timeEdit"));
    timeEdit_->setAccessibleName(QStringLiteral("Date and local time"));
    timeEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    timeEdit_->setCalendarPopup(true);
    timeEdit_->setKeyboardTracking(false);
    // Must agree with the UTC values updateTimeFields writes; with another setting the edit would
    // convert them and show a shifted clock time.
    timeEdit_->setTimeSpec(Qt::UTC);
    timeLabel_ = new QLabel(timeBox);
    timeLabel_->setObjectName(QStringLiteral("timeLabel"));
    ExposeAsResultField(timeLabel_, QStringLiteral("local time"));
    timeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    timeLayout->addWidget(nowButton_);
    timeLayout->addWidget(timeEdit_);
    timeLayout->addWidget(timeLabel_, 1);
    // One step button: its label, its object name, and its step in seconds. Steps that are whole
    // multiples of 86400 are taken by step() as calendar days, the others as elapsed time.
    struct StepButton {
        const char* text;
        const char* name;
        qint64 seconds;
    };
    for (const StepButton& s : {StepButton{"\u2212 1 day", "dayBackButton", -86400},
                                StepButton{"\u2212 1 hour", "hourBackButton", -3600},
                                StepButton{"+ 1 hour", "hourForwardButton", 3600},
                                StepButton{"+ 1 day", "dayForwardButton", 86400}}) {
        auto* b = button(QString::fromUtf8(s.text), QString::fromLatin1(s.name), timeBox);
        // Signs are poor words for a screen reader: "− 1 hour" is announced as "back 1 hour", and
        // "+ 1 day" as "forward 1 day".
        b->setAccessibleName(QString::fromUtf8(s.text).replace(QChar(0x2212), QStringLiteral("back")).replace(
            QStringLiteral("+"), QStringLiteral("forward")));
        // The lambda keeps its own copy, as the list the loop runs over is gone by the time a
        // button is clicked.
        const qint64 seconds = s.seconds;
        connect(b, &QPushButton::clicked, this, [this, seconds] { step(seconds); });
        timeLayout->addWidget(b);
    }
    layout->addWidget(timeBox);

    // The objects and the limits of the observable span.
    auto* objectBox = new QGroupBox(QStringLiteral("Objects"), central);
    objectBox->setAccessibleName(QStringLiteral("Objects"));
    auto* objectLayout = new QGridLayout(objectBox);
    auto* findLabel = new QLabel(QStringLiteral("&Find object:"), objectBox);
    findEdit_ = searchField(QStringLiteral("findEdit"), QStringLiteral("Find object"),
                            QStringLiteral("Vega, Moon, or 18h36m56.3s +38°47′01″"), objectBox);
    findLabel->setBuddy(findEdit_);
    auto* addButton = button(QStringLiteral("&Add"), QStringLiteral("addButton"), objectBox);
    auto* removeButton = button(QStringLiteral("&Remove"), QStringLiteral("removeButton"), objectBox);
    objectOffers_ = offersList(QStringLiteral("objectOffers"), QStringLiteral("Object offers"), objectBox);
    messageLabel_ = new QLabel(objectBox);
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    ExposeAsResultField(messageLabel_, QStringLiteral("message"));
    // Messages quote file names and typed text; as plain text, any markup in them is shown as
    // written instead of being rendered.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    minimumAltitudeSpin_ = new QDoubleSpinBox(objectBox);
    minimumAltitudeSpin_->setObjectName(QStringLiteral("minimumAltitudeSpin"));
    minimumAltitudeSpin_->setAccessibleName(QStringLiteral("Minimum altitude"));
    minimumAltitudeSpin_->setRange(kMinimumAltitudeRange[0], kMinimumAltitudeRange[1]);
    minimumAltitudeSpin_->setDecimals(1);
    minimumAltitudeSpin_->setSuffix(QStringLiteral("°"));
    minimumAltitudeSpin_->setValue(kDefaultMinimumAltitude);
    minimumAltitudeSpin_->setKeyboardTracking(false);
    darknessCombo_ = new QComboBox(objectBox);
    darknessCombo_->setObjectName(QStringLiteral("darknessCombo"));
    darknessCombo_->setAccessibleName(QStringLiteral("Darkness"));
    // Each preset carries its limit in degrees as item data, which darkness() returns and
    // loadSettings searches for.
    darknessCombo_->addItem(QStringLiteral("civil (Sun below −6°)"), kCivilDarkness);
    darknessCombo_->addItem(QStringLiteral("nautical (Sun below −12°)"), kNauticalDarkness);
    darknessCombo_->addItem(QStringLiteral("astronomical (Sun below −18°)"), kAstronomicalDarkness);
    // The invalid QVariant marks the entry without a limit of its own: darkness() then reads
    // darknessSpin_, which is enabled for this entry alone. loadSettings selects it by its index,
    // 3, so it has to remain the fourth.
    darknessCombo_->addItem(QStringLiteral("Sun below an altitude:"), QVariant());
    // Index 1 is the nautical entry, the same limit that StoredLimit falls back on for this
    // setting, so a first start shows what was computed.
    darknessCombo_->setCurrentIndex(1);
    darknessSpin_ = new QDoubleSpinBox(objectBox);
    darknessSpin_->setObjectName(QStringLiteral("darknessSpin"));
    darknessSpin_->setAccessibleName(QStringLiteral("Sun's altitude for darkness"));
    darknessSpin_->setRange(kDarknessRange[0], kDarknessRange[1]);
    darknessSpin_->setDecimals(1);
    darknessSpin_->setSuffix(QStringLiteral("°"));
    // A starting value between the nautical and the astronomical limits, seen until a typed limit
    // is stored.
    darknessSpin_->setValue(-15);
    darknessSpin_->setKeyboardTracking(false);
    darknessSpin_->setEnabled(false);
    auto* minLabel = new QLabel(QStringLiteral("&Minimum altitude:"), objectBox);
    minLabel->setBuddy(minimumAltitudeSpin_);
    auto* darkLabel = new QLabel(QStringLiteral("&Darkness:"), objectBox);
    darkLabel->setBuddy(darknessCombo_);
    objectLayout->addWidget(findLabel, 0, 0);
    objectLayout->addWidget(findEdit_, 0, 1);
    objectLayout->addWidget(addButton, 0, 2);
    objectLayout->addWidget(removeButton, 0, 3);
    objectLayout->addWidget(objectOffers_, 1, 1, 1, 3);
    objectLayout->addWidget(messageLabel_, 2, 0, 1, 4);
    auto* limits = new QHBoxLayout;
    limits->addWidget(minLabel);
    limits->addWidget(minimumAltitudeSpin_);
    limits->addWidget(darkLabel);
    limits->addWidget(darknessCombo_);
    limits->addWidget(darknessSpin_);
    limits->addStretch(1);
    objectLayout->addLayout(limits, 3, 0, 1, 4);
    objectLayout->setColumnStretch(1, 1);
    layout->addWidget(objectBox);

    // The Sun and the Moon.
    sunLabel_ = new QLabel(central);
    sunLabel_->setObjectName(QStringLiteral("sunLabel"));
    ExposeAsResultField(sunLabel_, QStringLiteral("Sun"));
    sunLabel_->setWordWrap(true);
    sunLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    moonLabel_ = new QLabel(central);
    moonLabel_->setObjectName(QStringLiteral("moonLabel"));
    ExposeAsResultField(moonLabel_, QStringLiteral("Moon"));
    moonLabel_->setWordWrap(true);
    moonLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(sunLabel_);
    layout->addWidget(moonLabel_);

    // The answers, the chart and its table.
    auto* splitter = new QSplitter(Qt::Vertical, central);
    answersTable_ = new QTableWidget(0, kAnswerColumns, splitter);
    answersTable_->setObjectName(QStringLiteral("answersTable"));
    answersTable_->setAccessibleName(QStringLiteral("Answers"));
    QStringList headers;
    for (const char* h : kAnswerHeaders)
        headers << QString::fromLatin1(h);
    answersTable_->setHorizontalHeaderLabels(headers);
    answersTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    answersTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    answersTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    answersTable_->verticalHeader()->hide();
    answersTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    answersTable_->setSortingEnabled(true);
    // In the list's order until a heading is clicked.
    answersTable_->sortByColumn(kObject, Qt::AscendingOrder);
    answersTable_->setWordWrap(false);
    auto* lower = new QSplitter(Qt::Horizontal, splitter);
    chart_ = new NightChart(lower);
    hourlyTable_ = new QTableWidget(lower);
    hourlyTable_->setObjectName(QStringLiteral("hourlyTable"));
    hourlyTable_->setAccessibleName(QStringLiteral("Hourly altitudes"));
    hourlyTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hourlyTable_->verticalHeader()->hide();
    hourlyTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The stretch factors share out later changes of size, while setSizes below gives the sizes to
    // start from.
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    // Room for six objects' answers, the rest for the chart.
    const int rowHeight = answersTable_->verticalHeader()->defaultSectionSize();
    // Low enough for a small window, yet it keeps the heading and about two rows in sight.
    answersTable_->setMinimumHeight(rowHeight * 3);
    // Seven heights for six objects, because the heading takes one; the four pixels more leave
    // room for the frame. With rows of 30 pixels that asks for 214 above and 360 below, which the
    // splitter fits to the space it has.
    splitter->setSizes({rowHeight * 7 + 4, rowHeight * 12});
    lower->setSizes({rowHeight * 36, rowHeight * 14});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // Wiring.
    // Offers follow the text however it changes (typed, pasted, or set by
    // assistive technology), but for the window's own changes.
    connect(siteEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updatingFields_)
            showCityOffers(text);
    });
    // With no current row, -1, Enter takes the first offer. When the list is empty, pickCityOffer
    // gets row 0, finds it out of range and tells the user that nothing matches.
    connect(siteEdit_, &QLineEdit::returnPressed, this, [this] { pickCityOffer(std::max(0, cityOffers_->currentRow())); });
    connect(cityOffers_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        pickCityOffer(cityOffers_->row(item));
    });
    connect(findEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updatingFields_)
            showObjectOffers(text);
    });
    connect(findEdit_, &QLineEdit::returnPressed, this, &SkyWindow::addFromFindField);
    connect(addButton, &QPushButton::clicked, this, &SkyWindow::addFromFindField);
    connect(removeButton, &QPushButton::clicked, this, &SkyWindow::removeSelectedObject);
    connect(objectOffers_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Without the flag the new text would rebuild the offers through showObjectOffers and
        // delete the very item being read here.
        updatingFields_ = true;
        findEdit_->setText(item->text());
        updatingFields_ = false;
        addFromFindField();
    });
    siteEdit_->installEventFilter(this);
    findEdit_->installEventFilter(this);
    for (QDoubleSpinBox* s : {latitudeSpin_, longitudeSpin_, heightSpin_})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            // setSite writes the three fields one after the other. Unguarded, its first write
            // would be read together with the old values of the other two and overwrite the new
            // site_.
            if (updatingFields_)
                return;
            // Editing one field reads back all three, so the other two are then taken at the
            // precision shown. The site's name and zone stay: typed coordinates don't change the
            // clock the times are shown in.
            site_.place = {latitudeSpin_->value(), longitudeSpin_->value(), heightSpin_->value()};
            refresh();
            keepChoices();
        });
    // The limits need no updatingFields_ guard: loadSettings writes them before ready_ is set,
    // when refresh() and keepChoices() do nothing.
    connect(minimumAltitudeSpin_, &QDoubleSpinBox::valueChanged, this, [this] {
        refresh();
        keepChoices();
    });
    connect(darknessSpin_, &QDoubleSpinBox::valueChanged, this, [this] {
        refresh();
        keepChoices();
    });
    connect(darknessCombo_, &QComboBox::currentIndexChanged, this, [this] {
        // The typed limit can be edited just while the entry without a limit of its own is chosen.
        darknessSpin_->setEnabled(!darknessCombo_->currentData().isValid());
        refresh();
        keepChoices();
    });
    connect(nowButton_, &QPushButton::clicked, this, [this] { setFollowNow(true); });
    connect(timeEdit_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& shown) {
        // Each refresh writes this edit through updateTimeFields. Unguarded, that would count as a
        // time typed by the user, and the window would stop following the clock.
        if (updatingFields_)
            return;
        // The edit shows the site's clock: its date and time are read in the
        // site's zone.
        const QDateTime local(shown.date(), QTime(shown.time().hour(), shown.time().minute()), zone_);
        // Stops following the clock. Seconds were dropped above, as the edit shows none: what was
        // 22:07:41 becomes 22:07:00 once the user changes a part of it.
        setInstant(local);
    });
    connect(keepSite, &QPushButton::clicked, this, [this] {
        // The limit holds for new names alone; a name already kept passes even when the list is
        // full, since it is merely selected below.
        if (savedSites_->findText(site_.name) < 0 && savedSites_->count() >= kMaxKeptSites) {
            showMessage(QStringLiteral("%1 sites are kept, as many as the list takes.").arg(kMaxKeptSites), true);
            return;
        }
        // Kept sites are told apart by name. Each entry's data is four strings in a fixed order:
        // zone, latitude, longitude, height. The handler below, loadSettings and saveSettings rely
        // on that order. Ten significant digits are ample for the fields, as -179.9999 needs
        // seven.
        if (savedSites_->findText(site_.name) < 0)
            savedSites_->addItem(site_.name, QStringList{site_.zoneId, QString::number(site_.place.latitude, 'g', 10),
                                                         QString::number(site_.place.longitude, 'g', 10),
                                                         QString::number(site_.place.height, 'g', 10)});
        savedSites_->setCurrentIndex(savedSites_->findText(site_.name));
        saveSettings();
    });
    // activated comes from the user's choice alone, so the setCurrentIndex call in the handler
    // above doesn't set the site a second time.
    connect(savedSites_, &QComboBox::activated, this, [this](int index) {
        const QStringList v = savedSites_->itemData(index).toStringList();
        if (v.size() == 4)
            setSite({savedSites_->itemText(index), v[0], {v[1].toDouble(), v[2].toDouble(), v[3].toDouble()}});
    });
    // Pointing at the chart selects the hour's row in the table beside it; a negative index,
    // meaning no grid point, leaves the selection alone.
    connect(chart_, &NightChart::cursorMoved, this, [this](int index) {
        if (index < 0)
            return;
        // The number of grid points in an hour. Were the step 300 s, it would be 12, and point 40
        // would select row 3, the hour that began at point 36.
        const int perHour = 3600 / answers_.gridStepSeconds;
        const int row = index / perHour;
        if (row < hourlyTable_->rowCount())
            hourlyTable_->selectRow(row);
    });
}

// Needs the controls in place, as the Delete action is attached to answersTable_. The file actions
// share one pattern: a cancelled dialog gives an empty path and nothing happens, and a failure
// puts the method's error text in the message line.
void SkyWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open list…"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open an observing list"), {},
                                                          QStringLiteral("Observing lists (*.tsv *.txt);;All files (*)"));
        QString error;
        if (!path.isEmpty() && !openList(path, error))
            showMessage(error, true);
    });
    open->setShortcut(QKeySequence::Open);
    QAction* save = file->addAction(QStringLiteral("&Save list…"), this, [this] {
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the observing list"),
                                                    QStringLiteral("observing-list.tsv"),
                                                    QStringLiteral("Observing lists (*.tsv)"));
        QString error;
        if (!path.isEmpty() && !saveList(path, error))
            showMessage(error, true);
    });
    save->setShortcut(QKeySequence::Save);
    file->addAction(QStringLiteral("Save &chart as PNG or SVG…"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the chart"),
                                                          QStringLiteral("night.png"),
                                                          QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
        QString error;
        if (!path.isEmpty() && !saveChart(path, error))
            showMessage(error, true);
    });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* copy = edit->addAction(QStringLiteral("&Copy answers"), this, [this] {
        // Copies what the window shows, so the lines come in the order the table is sorted in at
        // that moment.
        QGuiApplication::clipboard()->setText(answersText());
        showMessage(QStringLiteral("The answers are copied as text."), false);
    });
    copy->setShortcut(QKeySequence::Copy);
    edit->addAction(QStringLiteral("Copy &hourly table"), this, [this] {
        QGuiApplication::clipboard()->setText(hourlyText());
        showMessage(QStringLiteral("The hourly table is copied as text."), false);
    });
    QAction* find = edit->addAction(QStringLiteral("&Find object"), this, [this] {
        findEdit_->setFocus(Qt::ShortcutFocusReason);
        findEdit_->selectAll();
    });
    find->setShortcut(QKeySequence::Find);
    QAction* remove = edit->addAction(QStringLiteral("&Remove object"), this, &SkyWindow::removeSelectedObject);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    // The shortcut acts only while the answers table itself has the focus, which is why the action
    // is also added to the table below. With a window-wide shortcut, Delete pressed elsewhere
    // could remove an object from the list.
    remove->setShortcutContext(Qt::WidgetShortcut);
    answersTable_->addAction(remove);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* now = view->addAction(QStringLiteral("&Now"), this, [this] { setFollowNow(true); });
    now->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    nightModeAction_ = view->addAction(QStringLiteral("Night mode"));
    nightModeAction_->setObjectName(QStringLiteral("nightModeAction"));
    nightModeAction_->setCheckable(true);
    nightModeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(nightModeAction_, &QAction::toggled, this, [this](bool on) {
        // Not while the settings are being read: saving then would write
        // the site and the window's size before either is in place.
        if (updatingFields_)
            return;
        // The handler runs after the action has changed its state, so setNightMode finds it as
        // wanted and doesn't toggle it again.
        setNightMode(on);
        saveSettings();
    });
    // Belonging to the window as well as to the menu, the action keeps its shortcut even where the
    // menu bar isn't shown.
    addAction(nightModeAction_);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* contents = help->addAction(QStringLiteral("Tavik Sky &Help"), this, &SkyWindow::showHelp);
    contents->setShortcut(QKeySequence::HelpContents);
    help->addAction(QStringLiteral("&About Tavik Sky"), this, [this] {
        QMessageBox box(this);
        box.setWindowTitle(QStringLiteral("About Tavik Sky"));
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral(
            "Tavik Sky %1\n\nWhat is up tonight at your site: rise, transit and set, twilight, the Moon, "
            "and an altitude chart of the night, from ERFA's model.\n\nKeys: Ctrl+N now, Ctrl+F find object, "
            "Ctrl+C copy the answers, Ctrl+Shift+N night mode.")
                        .arg(QCoreApplication::applicationVersion()));
        box.exec();
    });
}

void SkyWindow::showHelp()
{
    // The help page beside the program (a build), in ../share/tavik beside
    // it, or in the installed data folder.
    const QString name = QStringLiteral("tavik-sky.md");
    const QString here = QCoreApplication::applicationDirPath();
    QString path;
    // The first folder that holds the page wins, so a program run from its build folder shows the
    // page beside it rather than an installed one.
    for (const QString& folder : {here, here + QStringLiteral("/../share/tavik"), QStringLiteral(TAVIK_SKY_DATA_DIR)})
        if (QFileInfo::exists(folder + u'/' + name)) {
            path = QFileInfo(folder + u'/' + name).absoluteFilePath();
            break;
        }
    if (path.isEmpty()) {
        showMessage(QStringLiteral("The help page %1 is not installed.").arg(name), true);
        return;
    }
    auto* dialog = new QDialog(this);
    // The dialog is a child of the window, so without this each opening of the help would leave
    // one more hidden dialog until the window itself is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Tavik Sky Help"));
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setAccessibleName(QStringLiteral("help"));
    browser->setOpenExternalLinks(false);
    // Lets relative links and pictures in the page be found in the page's own folder.
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(browser);
    dialog->resize(QSize(760, 720).boundedTo(screen()->availableSize()));
    // Shown without blocking, so that the window can be used with the help open beside it.
    dialog->show();
}

// Gives a usable site in every case: the stored one if it passes UsableSite, else a city of the
// system's time zone, else Greenwich. It runs twice at the start, for the worker's first night and
// in loadSettings, and both runs must agree.
SiteChoice SkyWindow::storedSite(const QSettings& settings) const
{
    if (settings.contains(QStringLiteral("site/zone"))) {
        const SiteChoice stored{settings.value(QStringLiteral("site/name")).toString(),
                                settings.value(QStringLiteral("site/zone")).toString(),
                                {settings.value(QStringLiteral("site/latitude")).toDouble(),
                                 settings.value(QStringLiteral("site/longitude")).toDouble(),
                                 settings.value(QStringLiteral("site/height")).toDouble()}};
        if (UsableSite(stored))
            return stored;
    }
    // The city of the system's own zone, or Greenwich.
    const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // Stands when the table has no city for the system's zone. Cities found in the table get a
    // height of 0, because the table gives none.
    SiteChoice site{QStringLiteral("Greenwich"), QStringLiteral("UTC"), {51.4769, -0.0005, 46}};
    for (const City& city : cities())
        if (city.zoneId == systemZone)
            site = {city.name, city.zoneId, {city.latitude, city.longitude, 0.0}};
    return site;
}

// Reads back the lines that saveSettings wrote with ObjectListLine. A line ReadObject can't read
// is dropped without a message, so one bad entry doesn't cost the rest, and lines beyond
// kMaxObjects are ignored.
std::vector<SkyObject> SkyWindow::storedObjects(const QSettings& settings)
{
    std::vector<SkyObject> objects;
    for (const QString& line : settings.value(QStringLiteral("objects")).toStringList()) {
        QString error;
        if (auto object = ReadObject(line, error); object && objects.size() < kMaxObjects)
            objects.push_back(*object);
    }
    return objects;
}

// Puts the stored choices into the widgets and members. The handlers this sets off do no harm,
// since refresh() and keepChoices() return at once until ready_ is set; the night mode action
// saves directly and so needs the flag further down.
void SkyWindow::loadSettings()
{
    QSettings settings;
    nightMode_ = settings.value(QStringLiteral("nightMode"), false).toBool();
    minimumAltitudeSpin_->setValue(
        StoredLimit(settings, QStringLiteral("minimumAltitude"), kDefaultMinimumAltitude, kMinimumAltitudeRange));
    // Without a stored value the choice stays at the nautical entry buildControls selected.
    if (settings.contains(QStringLiteral("darkness"))) {
        const double value = StoredLimit(settings, QStringLiteral("darkness"), kNauticalDarkness, kDarknessRange);
        // A limit equal to a preset's selects that preset: -12 finds the nautical entry. Another
        // value, such as -15.5, is not found (-1), so it goes into the typed field and the last
        // entry, index 3, is selected.
        int index = darknessCombo_->findData(value);
        if (index < 0) {
            darknessSpin_->setValue(value);
            index = 3;
        }
        darknessCombo_->setCurrentIndex(index);
    }
    // The count comes from the settings file and may be any number, so it is cut down before the
    // loop.
    const int kept = std::min(settings.beginReadArray(QStringLiteral("sites")), kMaxKeptSites);
    for (int k = 0; k < kept; ++k) {
        settings.setArrayIndex(k);
        const SiteChoice site{settings.value(QStringLiteral("name")).toString(),
                              settings.value(QStringLiteral("zone")).toString(),
                              {settings.value(QStringLiteral("latitude")).toDouble(),
                               settings.value(QStringLiteral("longitude")).toDouble(),
                               settings.value(QStringLiteral("height")).toDouble()}};
        // A repeated name is passed over and the first one stays, because kept sites are looked up
        // by name with findText.
        if (site.name.isEmpty() || !UsableSite(site) || savedSites_->findText(site.name) >= 0)
            continue;
        savedSites_->addItem(site.name, QStringList{site.zoneId, QString::number(site.place.latitude, 'g', 10),
                                                    QString::number(site.place.longitude, 'g', 10),
                                                    QString::number(site.place.height, 'g', 10)});
    }
    // Must come before the site and the objects are read: inside the array, their keys would be
    // looked for under "sites/" and not be found.
    settings.endArray();

    const SiteChoice site = storedSite(settings);
    objects_ = storedObjects(settings);
    updatingFields_ = true;
    nightModeAction_->setChecked(nightMode_);
    updatingFields_ = false;
    // Called outright, because the action's handler was held back by the flag.
    setNightMode(nightMode_);
    setSite(site);
    // Gives instant_ its first value, the current time. Until now it was invalid, which is why the
    // setSite call just before didn't refresh.
    setFollowNow(true);
    // With no stored geometry, as at a first start, the restore fails and the default size is
    // used, cut to what the screen has free.
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(QSize(1180, 860).boundedTo(screen()->availableSize()));
}

// Writes the whole state each time, not just what changed, under the keys that loadSettings,
// storedSite and storedObjects read. A key renamed here must be renamed there.
void SkyWindow::saveSettings() const
{
    QSettings settings;
    settings.setValue(QStringLiteral("nightMode"), nightMode_);
    settings.setValue(QStringLiteral("minimumAltitude"), minimumAltitudeSpin_->value());
    // Stores the limit in degrees, not the entry chosen, so a typed limit of exactly -12 comes
    // back as the nautical entry.
    settings.setValue(QStringLiteral("darkness"), darkness());
    settings.setValue(QStringLiteral("site/name"), site_.name);
    settings.setValue(QStringLiteral("site/zone"), site_.zoneId);
    settings.setValue(QStringLiteral("site/latitude"), site_.place.latitude);
    settings.setValue(QStringLiteral("site/longitude"), site_.place.longitude);
    settings.setValue(QStringLiteral("site/height"), site_.place.height);
    QStringList lines;
    for (const SkyObject& object : objects_)
        lines << ObjectListLine(object);
    settings.setValue(QStringLiteral("objects"), lines);
    // The count is written along with the entries, so if the list has become shorter, entries left
    // from a longer one are not read back.
    settings.beginWriteArray(QStringLiteral("sites"), savedSites_->count());
    for (int k = 0; k < savedSites_->count(); ++k) {
        settings.setArrayIndex(k);
        const QStringList v = savedSites_->itemData(k).toStringList();
        settings.setValue(QStringLiteral("name"), savedSites_->itemText(k));
        if (v.size() == 4) {
            settings.setValue(QStringLiteral("zone"), v[0]);
            settings.setValue(QStringLiteral("latitude"), v[1]);
            settings.setValue(QStringLiteral("longitude"), v[2]);
            settings.setValue(QStringLiteral("height"), v[3]);
        }
    }
    settings.endArray();
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

void SkyWindow::closeEvent(QCloseEvent* event)
{
    // Moving or resizing the window doesn't start the timer of keepChoices, so its last geometry
    // is saved here.
    saveSettings();
    QMainWindow::closeEvent(event);
}

// The null test covers an event that arrives before buildControls has made the label. styleMessage
// sets the palette of the label, not of the window, so it doesn't bring this event about again.
void SkyWindow::changeEvent(QEvent* event)
{
    // The message's palette is its own (for an error's red): it follows a
    // change of the desktop's.
    if (event->type() == QEvent::PaletteChange && messageLabel_ != nullptr)
        styleMessage();
    QMainWindow::changeEvent(event);
}

// Lets the arrow keys move through the offers while the typing focus stays in the search field.
// Returning true keeps the key from the field; whatever isn't handled goes on as usual.
bool SkyWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == siteEdit_ || watched == findEdit_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        QListWidget* offers = watched == siteEdit_ ? cityOffers_ : objectOffers_;
        // The row stops at both ends and doesn't wrap around. With no current row (-1), Down leads
        // to row 0, and Up is clamped to 0 too.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && offers->isVisible() && offers->count() > 0) {
            const int row = std::clamp(offers->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1), 0,
                                       offers->count() - 1);
            offers->setCurrentRow(row);
            // addFromFindField works from the text, so the field takes over the offer's name;
            // pickCityOffer goes by the row, so the site field can stay as typed. The flag keeps
            // the new text from rebuilding the list while the user moves through it.
            if (watched == findEdit_) {
                updatingFields_ = true;
                findEdit_->setText(offers->item(row)->text());
                updatingFields_ = false;
            }
            return true;
        }
        // Escape is used up only while there is a list to close.
        if (key->key() == Qt::Key_Escape && offers->isVisible()) {
            offers->hide();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void SkyWindow::showCityOffers(const QString& typed)
{
    cityOffers_->clear();
    for (const City* city : MatchCities(cities(), typed)) {
        auto* item = new QListWidgetItem(CityLabel(*city) + (city->comment.isEmpty() ? QString() : QStringLiteral(", ") + city->comment),
                                         cityOffers_);
        // The zone name identifies the city when the offer is picked, as two cities can share a
        // name and the label is made for reading.
        item->setData(Qt::UserRole, city->zoneId);
    }
    cityOffers_->setVisible(cityOffers_->count() > 0);
    // The first offer is selected beforehand, so Enter takes it without an arrow key.
    if (cityOffers_->count() > 0)
        cityOffers_->setCurrentRow(0);
    // A city's whole name is that city: the site follows at once (the
    // offers stay for a namesake elsewhere).
    const QString name = typed.trimmed();
    // Counts the cities with exactly this name, whatever its capitals, and remembers the last one
    // found; it is used only when the count is 1.
    const City* only = nullptr;
    int same = 0;
    for (const City& city : cities())
        if (city.name.compare(name, Qt::CaseInsensitive) == 0) {
            only = &city;
            ++same;
        }
    // The zone test keeps a retyped name of the current site from resetting coordinates edited by
    // hand. setSite writes the search field under updatingFields_, so choosing the city doesn't
    // lead back into this method.
    if (same == 1 && only->zoneId != site_.zoneId)
        chooseCity(*only);
}

// Makes the offer in this row the site. A row outside the list means nothing matched, which is
// reported unless the field is empty, as Enter in an empty field asks for nothing.
void SkyWindow::pickCityOffer(int row)
{
    if (row < 0 || row >= cityOffers_->count()) {
        if (!siteEdit_->text().isEmpty())
            showMessage(QStringLiteral("No city of the time zones' table matches \"%1\".").arg(siteEdit_->text()), true);
        return;
    }
    const QString zoneId = cityOffers_->item(row)->data(Qt::UserRole).toString();
    for (const City& city : cities())
        if (city.zoneId == zoneId) {
            chooseCity(city);
            break;
        }
    cityOffers_->hide();
}

void SkyWindow::chooseCity(const City& city)
{
    // The table has no heights, so the site starts at 0 m and the user can type the real one.
    setSite({city.name, city.zoneId, {city.latitude, city.longitude, 0.0}});
    showMessage(QStringLiteral("Site: %1, %2, %3.").arg(CityLabel(city), QString::fromStdString(DegreesText(city.latitude)),
                                                        QString::fromStdString(DegreesText(city.longitude))),
                false);
}

// The way to change the whole site at once. site_ and zone_ are set before the refresh that
// computes with them, and the fields are written under the flag so that their handlers don't put a
// half-changed place back into site_.
void SkyWindow::setSite(const SiteChoice& site)
{
    site_ = site;
    zone_ = ZoneOf(site.zoneId);
    updatingFields_ = true;
    siteEdit_->setText(site.name);
    latitudeSpin_->setValue(site.place.latitude);
    longitudeSpin_->setValue(site.place.longitude);
    heightSpin_->setValue(site.place.height);
    showResult(zoneLabel_, QStringLiteral("Time zone: ") + site.zoneId);
    updatingFields_ = false;
    updateTitle();
    // While the settings are loaded there is no instant yet; setFollowNow supplies it right after.
    if (instant_.isValid())
        refresh();
    keepChoices();
}

// Shows a chosen instant. The window stays on it until setFollowNow(true), since tick() leaves the
// time alone while followNow_ is false.
void SkyWindow::setInstant(const QDateTime& instant)
{
    followNow_ = false;
    instant_ = instant;
    refresh();
}

// Switching off keeps the instant last shown; switching on jumps to the current time at once
// instead of waiting for the next tick.
void SkyWindow::setFollowNow(bool on)
{
    followNow_ = on;
    if (on)
        instant_ = QDateTime::currentDateTimeUtc();
    refresh();
}

void SkyWindow::tick()
{
    if (!followNow_)
        return;
    instant_ = QDateTime::currentDateTimeUtc();
    refresh();
}

void SkyWindow::step(qint64 seconds)
{
    // Steps count clock time in the site's zone: a day later is the same
    // local clock time the next date, across a change of summer time too.
    const QDateTime local = instant_.toTimeZone(zone_);
    // Steps of ±86400 s become addDays(±1). An hour step goes by elapsed time, so over the hour
    // repeated in autumn the same clock time can appear twice. Either way the window stops
    // following the clock.
    setInstant(seconds % 86400 == 0 ? local.addDays(seconds / 86400) : local.addSecs(seconds));
}

// Returns true when the object is in the list afterwards, including when it was there before;
// addFromFindField then clears the field. After false the reason has been shown and the text stays
// to be corrected.
bool SkyWindow::addObjectText(const QString& text)
{
    QString error;
    const auto object = ReadObject(text, error);
    if (!object) {
        showMessage(error, true);
        return false;
    }
    // Names are compared exactly. removeSelectedObject goes by name as well, so a second entry of
    // the same name would be removed together with the first.
    for (const SkyObject& known : objects_)
        if (known.name == object->name) {
            showMessage(QStringLiteral("%1 is in the list already.").arg(object->name), false);
            return true;
        }
    if (objects_.size() >= kMaxObjects) {
        showMessage(QStringLiteral("The list holds %1 objects, as many as it takes; remove one first.").arg(kMaxObjects),
                    true);
        return false;
    }
    objects_.push_back(*object);
    refresh();
    keepChoices();
    showMessage(QStringLiteral("%1 added.").arg(object->name), false);
    return true;
}

void SkyWindow::addFromFindField()
{
    QString text = findEdit_->text();
    // The text as typed comes first if it is a known name or can be read as an object, such as
    // coordinates. Otherwise the selected offer stands in for it: with "Veg" typed and Vega
    // selected in the list, Vega is added.
    if (objectOffers_->isVisible() && objectOffers_->currentRow() >= 0 && !FindNamedObject(text)) {
        QString error;
        if (!ReadObject(text, error))
            text = objectOffers_->currentItem()->text();
    }
    if (addObjectText(text)) {
        // Clearing the field runs showObjectOffers with an empty text, which may show the list
        // again, so the hiding has to come after it.
        findEdit_->clear();
        objectOffers_->hide();
    }
}

void SkyWindow::showObjectOffers(const QString& typed)
{
    objectOffers_->clear();
    for (const SkyObject& object : MatchObjects(typed))
        objectOffers_->addItem(object.name);
    objectOffers_->setVisible(objectOffers_->count() > 0);
    // The first offer is selected so that addFromFindField can take it when the typed text is not
    // an object by itself.
    if (objectOffers_->count() > 0)
        objectOffers_->setCurrentRow(0);
}

void SkyWindow::removeSelectedObject()
{
    // A row of the table as sorted on screen, which need not be the object's place in objects_;
    // that is why the object is found by the name in its cell and not by this number.
    const int row = answersTable_->currentRow();
    if (row < 0)
        return;
    const QString name = answersTable_->item(row, kObject)->text();
    // Removes each entry with this name, so a list read from a file with a repeated name loses
    // them together.
    std::erase_if(objects_, [&](const SkyObject& o) { return o.name == name; });
    refresh();
    keepChoices();
}

// Replaces the list as given, without checking its length; openList has already held it to
// kMaxObjects.
void SkyWindow::setObjects(std::vector<SkyObject> objects)
{
    objects_ = std::move(objects);
    refresh();
    keepChoices();
}

// Does nothing until ready_ is set, so loading the settings, which passes through setSite, doesn't
// write them back. Starting the timer while it runs just restarts it, which is how several changes
// become one write.
void SkyWindow::keepChoices()
{
    // Kept as they change, not only when the window closes: a session that
    // ends by a signal, or a crash, loses none of them.  Written once the
    // change is drawn (the next turn of the event loop), once for all the
    // changes of that turn.
    if (ready_)
        choicesTimer_.start();
}

void SkyWindow::showMessage(const QString& text, bool error)
{
    showResult(messageLabel_, text);
    // Must be set before styleMessage(), which takes the weight and colour of the text from it.
    messageIsError_ = error;
    styleMessage();
    // Besides the change of text, an error is sent as an alert, so that a screen reader can treat
    // it as more urgent than a plain notice.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(messageLabel_, error ? QAccessible::Alert : QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SkyWindow::styleMessage()
{
    // An error in bold, and in red wherever the palette leaves room for it:
    // dark red on a light window, light red on a dark one, each as near the
    // window's colour as text may be (4.5:1); in night mode everything is
    // red already, so bold alone.
    QFont font = messageLabel_->font();
    font.setBold(messageIsError_);
    messageLabel_->setFont(font);
    // Starts afresh from the window's palette each time, so the red of an earlier error doesn't
    // linger in the next message.
    QPalette palette = this->palette();
    if (messageIsError_ && !nightMode_) {
        const QColor window = palette.color(QPalette::Window);
        const QColor red = IsDarkPalette(palette) ? QColor(255, 140, 140) : QColor(150, 0, 0);
        palette.setColor(QPalette::WindowText, ColourWithContrast(window, red, 4.5));
    }
    messageLabel_->setPalette(palette);
}

// The Sun's altitude in degrees below which it counts as dark: the chosen preset's limit, or the
// typed one when the entry has none.
double SkyWindow::darkness() const
{
    const QVariant value = darknessCombo_->currentData();
    return value.isValid() ? value.toDouble() : darknessSpin_->value();
}

void SkyWindow::updateTitle()
{
    // Desktops put the program last ("Berlin — Tavik Sky").
    setWindowTitle(site_.name + QStringLiteral(" — Tavik Sky"));
}

void SkyWindow::updateTimeFields()
{
    updatingFields_ = true;
    // The edit holds the site's clock as a plain date and time (kept in
    // UTC so that the system's own summer time never shifts it).
    const QDateTime local = instant_.toTimeZone(zone_);
    // At 22:00 in New York the edit holds 22:00 UTC, which is not the same instant. The handler of
    // dateTimeChanged undoes this by reading the date and time in zone_, so the two have to change
    // together.
    timeEdit_->setDateTime(QDateTime(local.date(), local.time(), QTimeZone::utc()));
    showResult(timeLabel_, LocalTimeText(instant_, zone_) + (followNow_ ? QStringLiteral(", now") : QString()));
    updatingFields_ = false;
}

// The one path from the window's state to what it shows. Returns the milliseconds spent, or 0 when
// it ran before the window was ready.
double SkyWindow::refresh()
{
    // Nothing until the settings are all read: the window computes once.
    if (!ready_)
        return 0.0;
    QElapsedTimer timer;
    timer.start();
    if (!instant_.isValid())
        instant_ = QDateTime::currentDateTimeUtc();
    // Has to come first: the fill methods below, and later the chart's cursor handler, read
    // answers_ and compute no positions themselves.
    answers_ = model_.Compute(site_.place, zone_, instant_, objects_, minimumAltitudeSpin_->value(), darkness());
    updateTimeFields();
    fillSunAndMoon();
    fillAnswers();
    fillHourly();
    ChartData chartData;
    chartData.startMs = answers_.gridStartMs;
    chartData.stepSeconds = answers_.gridStepSeconds;
    chartData.count = answers_.gridCount;
    chartData.zone = zone_;
    chartData.sunAltitudes = answers_.sunAltitudes;
    chartData.minimumAltitude = minimumAltitudeSpin_->value();
    // The instant shown, which is the real present only while the window follows the clock.
    chartData.nowMs = instant_.toMSecsSinceEpoch();
    for (const ObjectAnswer& a : answers_.objects)
        chartData.series.push_back({a.object.name, a.altitudes, a.azimuths});
    // The Moon goes after the objects, so an object's place in the series is the same as in
    // answers_.objects.
    chartData.series.push_back({QStringLiteral("Moon"), answers_.moonObject.altitudes, answers_.moonObject.azimuths});
    chart_->setData(std::move(chartData));
    // Nanoseconds to milliseconds.
    return double(timer.nsecsElapsed()) / 1e6;
}

void SkyWindow::fillSunAndMoon()
{
    const auto clock = [this](const std::optional<QDateTime>& t) {
        return t ? ClockText(*t, zone_) : QStringLiteral("none");
    };
    const SunAnswer& sun = answers_.sun;
    // The first arg() call fills %1 to %9 and the second the two that remain, %10 and %11, so a
    // value added to the sentence means renumbering the places and checking both calls.
    QString text = QStringLiteral("Sun: altitude %1, azimuth %2 %3; sets %4, rises %5; civil dusk %6, nautical dusk %7, "
                                  "astronomical dusk %8; astronomical dawn %9, nautical dawn %10, civil dawn %11.")
                       .arg(degreesNumber(answers_.sunObject.altitude), degreesNumber(answers_.sunObject.azimuth, 0),
                            CompassPoint(answers_.sunObject.azimuth), clock(sun.set), clock(sun.rise),
                            clock(sun.civilDusk), clock(sun.nauticalDusk), clock(sun.astronomicalDusk),
                            clock(sun.astronomicalDawn))
                       .arg(clock(sun.nauticalDawn), clock(sun.civilDawn));
    // One of the two ends is enough for this sentence; the other then reads "none". With neither,
    // the night is dark throughout or not at all, and alwaysDark tells which.
    if (sun.darkStart || sun.darkEnd)
        text += QStringLiteral(" Dark (Sun below %1) from %2 to %3.")
                    .arg(degreesNumber(darkness()), clock(sun.darkStart), clock(sun.darkEnd));
    else
        text += sun.alwaysDark ? QStringLiteral(" Dark (Sun below %1) all night.").arg(degreesNumber(darkness()))
                               : QStringLiteral(" Not dark tonight (the Sun stays above %1).").arg(degreesNumber(darkness()));
    showResult(sunLabel_, text);
    const ObjectAnswer& moon = answers_.moonObject;
    // An event that doesn't happen this night gives an empty string, which the loop below leaves
    // out, so the sentence has no "none" for the Moon.
    const auto event = [&](const char* word, const std::optional<QDateTime>& t) {
        return t ? QString::fromLatin1(word) + u' ' + ClockText(*t, zone_) : QString();
    };
    QStringList moonParts{QStringLiteral("Moon: %1, %2% lit").arg(answers_.moon.phase).arg(std::lround(answers_.moon.illuminated * 100)),
                          QStringLiteral("altitude %1, azimuth %2 %3")
                              .arg(degreesNumber(moon.altitude), degreesNumber(moon.azimuth, 0), CompassPoint(moon.azimuth))};
    for (const QString& part : {event("rises", moon.rise), event("transit", moon.transit), event("sets", moon.set)})
        if (!part.isEmpty())
            moonParts << part;
    if (moon.state == HorizonState::AlwaysUp)
        moonParts << QStringLiteral("always up");
    if (moon.state == HorizonState::NeverRises)
        moonParts << QStringLiteral("never rises");
    showResult(moonLabel_, moonParts.join(QStringLiteral(", ")) + u'.');
}

// Writes one row for each object in the list's order and leaves the sorting to the table. The
// cells say what they hold ("rises 21:40") because answersText copies them without headings.
void SkyWindow::fillAnswers()
{
    // With sorting on, writing a cell of the sorted column could move its row at once, and the
    // object's remaining cells would land in another object's row.
    answersTable_->setSortingEnabled(false);
    const int rows = int(answers_.objects.size());
    // Looks at the number of rows alone and decides further down whether the columns are sized
    // anew or may just grow.
    const bool newRows = answersTable_->rowCount() != rows;
    answersTable_->setRowCount(rows);
    const auto clock = [this](const std::optional<QDateTime>& t) { return ClockText(*t, zone_); };
    // A time that doesn't exist gets 1e18, far above real times in milliseconds (about 1.8e12),
    // and so sorts last in ascending order. A missing airmass below gets 1e9 for the same reason,
    // as its NaN could not be sorted at all.
    const auto key = [](const std::optional<QDateTime>& t) { return t ? double(t->toMSecsSinceEpoch()) : 1e18; };
    // The row number is also the key of the Object column: sorting by that heading gives the order
    // of the list, not of the alphabet.
    int row = 0;
    for (const ObjectAnswer& a : answers_.objects) {
        const auto set = [&](int column, const QString& text, double sortKey) {
            setCell(answersTable_, row, column, text, sortKey);
        };
        set(kObject, a.object.name, double(row));
        set(kAltitude, QStringLiteral("altitude %1 (%2)").arg(degreesNumber(a.altitude), QString::fromStdString(DegreesText(a.altitude))),
            a.altitude);
        set(kAzimuth, QStringLiteral("azimuth %1 %2").arg(degreesNumber(a.azimuth), CompassPoint(a.azimuth)), a.azimuth);
        // The sign is written separately, minus for east and plus for west, so HoursText gets the
        // absolute value. The last four characters of its text are cut off below, so a change in
        // its format needs a change there.
        const QString ha = QString::fromStdString(HoursText(std::fabs(a.hourAngle), 0));
        set(kHourAngle,
            QStringLiteral("hour angle %1%2 %3")
                .arg(a.hourAngle < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"), ha.left(ha.size() - 4),
                     a.hourAngle < 0 ? QStringLiteral("east") : QStringLiteral("west")),
            a.hourAngle);
        set(kAirmass, std::isnan(a.airmass) ? QStringLiteral("airmass: below the horizon")
                                            : QStringLiteral("airmass %1").arg(QString::number(a.airmass, 'f', 2)),
            std::isnan(a.airmass) ? 1e9 : a.airmass);
        // An object that is always up sorts before the real times with -1, and one that never
        // rises sorts after them with 1e18, in both the rise and the set column.
        if (a.state == HorizonState::AlwaysUp) {
            set(kRises, QStringLiteral("always up"), -1);
            set(kSets, QStringLiteral("always up"), -1);
        } else if (a.state == HorizonState::NeverRises) {
            set(kRises, QStringLiteral("never rises"), 1e18);
            set(kSets, QStringLiteral("never rises"), 1e18);
        } else {
            set(kRises, a.rise ? QStringLiteral("rises ") + clock(a.rise) : QStringLiteral("rises: not tonight"), key(a.rise));
            set(kSets, a.set ? QStringLiteral("sets ") + clock(a.set) : QStringLiteral("sets: not tonight"), key(a.set));
        }
        set(kTransit,
            a.transit ? QStringLiteral("transit %1 at altitude %2").arg(clock(a.transit), degreesNumber(a.transitAltitude))
                      : QStringLiteral("transit: not tonight"),
            key(a.transit));
        // observableStart decides the whole branch: when it is set, the end and the best time are
        // read without a test of their own.
        if (a.observableStart) {
            // Gathers the further spans in one bracket: the first opens it, later ones follow a
            // comma, as in " (also 01:10 to 02:00, 03:30 to 04:15)". With no further span it stays
            // empty and adds nothing.
            QString also;
            for (const auto& [from, to] : a.otherSpans)
                also += (also.isEmpty() ? QStringLiteral(" (also ") : QStringLiteral(", ")) + ClockText(from, zone_) +
                        QStringLiteral(" to ") + ClockText(to, zone_);
            if (!also.isEmpty())
                also += u')';
            set(kTonight,
                QStringLiteral("observable %1 to %2, %3%4")
                    .arg(clock(a.observableStart), clock(a.observableEnd), durationText(a.observableHours), also),
                a.observableHours);
            set(kBest, QStringLiteral("best %1 at altitude %2").arg(clock(a.best), degreesNumber(a.bestAltitude)), key(a.best));
        } else {
            set(kTonight, QStringLiteral("not observable tonight"), 0.0);
            set(kBest, QStringLiteral("best: none"), 1e18);
        }
        set(kMoon, QStringLiteral("%1 from the Moon").arg(degreesNumber(a.moonDistance, 0)), a.moonDistance);
        ++row;
    }
    if (newRows) {
        answersTable_->resizeColumnsToContents();
    } else {
        // A longer text (another night's spans, a wider compass point) widens
        // its column rather than being cut short; columns never narrow while
        // the rows stay, so they do not jump as the time runs.
        int widths[kAnswerColumns];
        for (int c = 0; c < kAnswerColumns; ++c)
            widths[c] = answersTable_->columnWidth(c);
        answersTable_->resizeColumnsToContents();
        for (int c = 0; c < kAnswerColumns; ++c)
            if (answersTable_->columnWidth(c) < widths[c])
                answersTable_->setColumnWidth(c, widths[c]);
    }
    // Turning sorting on again sorts at once by the column the user last chose.
    answersTable_->setSortingEnabled(true);
}

// Fills a row for each hour, with the Sun and the Moon ahead of the objects. Its columns change
// with the list of objects, unlike those of the answers table.
void SkyWindow::fillHourly()
{
    // Every whole hour of the night, in the site's clock: the grid's
    // instants an hour apart from its noon.
    const int perHour = 3600 / answers_.gridStepSeconds;
    // Rounds up, so a last hour begun gets its row. With 12 points an hour, 288 points make 24
    // rows and 289 make 25; row 24 then starts at point 288, still within the grid.
    const int rows = (answers_.gridCount + perHour - 1) / perHour;
    QStringList headers{QStringLiteral("Time"), QStringLiteral("Sun"), QStringLiteral("Moon")};
    for (const ObjectAnswer& a : answers_.objects)
        headers << a.object.name;
    QStringList shown;
    // The headings in place are the record of the objects last shown. When they are unchanged, as
    // on most ticks of the clock, the columns and the widths the user gave them are left alone.
    for (int c = 0; c < hourlyTable_->columnCount(); ++c)
        shown << (hourlyTable_->horizontalHeaderItem(c) ? hourlyTable_->horizontalHeaderItem(c)->text() : QString());
    const bool newColumns = shown != headers;
    if (newColumns) {
        hourlyTable_->setColumnCount(int(headers.size()));
        hourlyTable_->setHorizontalHeaderLabels(headers);
    }
    hourlyTable_->setRowCount(rows);
    const auto altitudeText = [](const std::vector<double>& altitudes, int k) {
        // A series shorter than the grid gives an empty cell rather than a read past its end.
        return k < int(altitudes.size()) ? degreesNumber(altitudes[std::size_t(k)]) : QString();
    };
    for (int r = 0; r < rows; ++r) {
        const int k = r * perHour;
        // Counted from the grid's start in elapsed time and only then put on the site's clock, so
        // a change of summer time shows as a skipped or repeated hour. At 300 s a step, row 10 is
        // point 120, 36,000,000 ms after the start.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(
            answers_.gridStartMs + qint64(k) * answers_.gridStepSeconds * 1000, zone_);
        setCell(hourlyTable_, r, 0, at.toString(QStringLiteral("HH:00")));
        setCell(hourlyTable_, r, 1, altitudeText(answers_.sunAltitudes, k));
        setCell(hourlyTable_, r, 2, altitudeText(answers_.moonObject.altitudes, k));
        for (int j = 0; j < int(answers_.objects.size()); ++j)
            setCell(hourlyTable_, r, 3 + j, altitudeText(answers_.objects[std::size_t(j)].altitudes, k));
    }
    if (newColumns)
        hourlyTable_->resizeColumnsToContents();
}

// Takes the text from the labels and cells on screen rather than from answers_, so the copy agrees
// with the window in wording and in order. Each object is one line, its cells joined by
// semicolons.
QString SkyWindow::answersText() const
{
    QStringList lines{windowTitle() + u',' + u' ' + timeLabel_->text(), sunLabel_->text(), moonLabel_->text()};
    for (int r = 0; r < answersTable_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < answersTable_->columnCount(); ++c)
            if (auto* item = answersTable_->item(r, c))
                cells << item->text();
        lines << cells.join(QStringLiteral("; "));
    }
    return lines.join(u'\n') + u'\n';
}

// Columns are separated by tabs, so the text pastes into a spreadsheet as a table. It relies on
// fillHourly having set the headings, which the first refresh does; an empty cell still gets its
// tab, so the columns stay aligned.
QString SkyWindow::hourlyText() const
{
    QStringList lines;
    QStringList headers;
    for (int c = 0; c < hourlyTable_->columnCount(); ++c)
        headers << hourlyTable_->horizontalHeaderItem(c)->text();
    lines << headers.join(u'\t');
    for (int r = 0; r < hourlyTable_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < hourlyTable_->columnCount(); ++c)
            cells << (hourlyTable_->item(r, c) ? hourlyTable_->item(r, c)->text() : QString());
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

// Reads the whole file into a list of its own and replaces the window's list only at the end, so
// an error on any line leaves the present list as it was. The caller shows the error text.
bool SkyWindow::openList(const QString& path, QString& error)
{
    // A list is a small text file: a device, a pipe or a file far larger
    // than a list of the most objects with comments could be is refused
    // before it is read (reading /dev/zero would never end).
    const QFileInfo info(path);
    // A path that doesn't exist passes here and is reported by open() below, with the system's own
    // reason.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("\"%1\" is not a file.").arg(path);
        return false;
    }
    if (info.size() > kMaxListBytes) {
        error = QStringLiteral("\"%1\" is %2 bytes; an observing list is a text file of %3 bytes at the most.")
                    .arg(path)
                    .arg(info.size())
                    .arg(kMaxListBytes);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("Cannot open \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    std::vector<SkyObject> objects;
    int number = 0;
    while (!file.atEnd()) {
        // Blank lines and comments are counted too, so the number in an error message is the one a
        // text editor shows.
        ++number;
        QString line = QString::fromUtf8(file.readLine(kMaxListBytes));
        // The byte-order mark some editors and spreadsheets write first.
        if (number == 1 && line.startsWith(QChar(0xfeff)))
            line.remove(0, 1);
        // Takes off the line's end in either style; a carriage return left behind would become
        // part of the object's text.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // A comment has its # as the very first character; after a space the line is read as an
        // object.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QString lineError;
        const auto object = ReadObject(line, lineError);
        if (!object) {
            error = QStringLiteral("Line %1 of \"%2\": %3").arg(number).arg(path, lineError);
            return false;
        }
        // Tested before adding, so a list of exactly 200 objects is accepted and the 201st refuses
        // the file.
        if (objects.size() == kMaxObjects) {
            error = QStringLiteral("\"%1\" holds more than %2 objects; a list takes %2 at the most.")
                        .arg(path)
                        .arg(kMaxObjects);
            return false;
        }
        objects.push_back(*object);
    }
    setObjects(std::move(objects));
    // Counts objects_, since the local list has been moved from.
    showMessage(QStringLiteral("%1 objects from %2.").arg(objects_.size()).arg(path), false);
    return true;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed save leaves
// an earlier list of that name whole.
bool SkyWindow::saveList(const QString& path, QString& error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    // The heading starts with #, so openList skips it when the list is read back.
    QByteArray text = "# Tavik Sky observing list: one object a line (a name, or RA h m s and Dec d m s)\n";
    for (const SkyObject& object : objects_)
        text += ObjectListLine(object).toUtf8() + '\n';
    // The result isn't tested here because QSaveFile remembers a failed write and commit() then
    // returns false.
    file.write(text);
    if (!file.commit()) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool SkyWindow::saveChart(const QString& path, QString& error) const
{
    // A chart squeezed small in the window is still saved at 720 by 320 at least.
    const QSize size = chart_->size().expandedTo(QSize(720, 320));
    // The name's ending alone chooses the format, not the filter picked in the dialog: ".svg" in
    // any capitals gives a drawing, anything else a PNG image.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        // With the view box equal to the size, one unit of the drawing is one pixel of the chart,
        // so the same render call serves both formats.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Altitude chart, ") + site_.name);
        QPainter painter;
        if (!painter.begin(&svg)) {
            error = QStringLiteral("Cannot write \"%1\".").arg(path);
            return false;
        }
        chart_->render(painter, QRect(QPoint(0, 0), size));
        painter.end();
        return true;
    }
    // Twice the pixels of the screen's chart, sharp when shown at scale 2.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    // The painter goes on counting in the chart's own units: a chart of 720 by 320 is drawn into
    // that same rectangle and fills 1440 by 640 pixels.
    image.setDevicePixelRatio(2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    chart_->render(painter, QRect(QPoint(0, 0), size));
    // The painter must let go of the image before it is saved.
    painter.end();
    if (!image.save(path, "PNG")) {
        error = QStringLiteral("Cannot write \"%1\".").arg(path);
        return false;
    }
    return true;
}

// Switches the palette of the whole application, not just of this window, and tells the chart
// separately. Saving the choice is left to the caller.
void SkyWindow::setNightMode(bool on)
{
    // Set before the palette changes, because that change reaches styleMessage through
    // changeEvent, and styleMessage reads this flag.
    nightMode_ = on;
    // When the call doesn't come from the action, this brings its check mark into line. The
    // toggled signal then calls back here with the same value, finds the mark right and goes no
    // further round.
    if (nightModeAction_->isChecked() != on)
        nightModeAction_->setChecked(on);
    // The desktop's own palette (light or dark) is taken before the first
    // night and given back after it.
    static std::optional<QPalette> desktop;
    // Taken once only: a second call with night mode already on would otherwise store the red
    // palette as the desktop's, and there would be no way back.
    if (on && !desktop)
        desktop = QGuiApplication::palette();
    if (on)
        QApplication::setPalette(nightPalette());
    else if (desktop)
        QApplication::setPalette(*desktop);
    chart_->setNightMode(on);
    // Needed besides changeEvent: when night mode is switched off without ever having been on, no
    // palette is set and no such event comes.
    styleMessage();
}

}  // namespace tavik
