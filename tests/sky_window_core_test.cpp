// The observing window's parts that need no display: the pasted places,
// the cities of the tz table, the night and the clock in a site's zone,
// and the answers against tavik-calc.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <sstream>
#include <string>

#include "skywindow/catalogue.h"
#include "skywindow/cities.h"
#include "skywindow/coordinates.h"
#include "skywindow/nightmodel.h"
#include "skywindow/nighttime.h"
#include "testsupport/batchcommand.h"

namespace tavik {
namespace {

// ---------------------------------------------------------------------------
// Pasted places: every form, and every error, in one table.

struct PlaceCase {
    const char* text;
    bool ok;
    double raHours;
    double decDegrees;
    const char* errorHolds;  // a part of the message, for a failure
};

const PlaceCase kPlaceCases[] = {
    {"18h36m56.3s +38°47′01″", true, 18 + 36 / 60.0 + 56.3 / 3600, 38 + 47 / 60.0 + 1 / 3600.0, ""},
    {"18h 36m 56.3s, +38° 47' 01\"", true, 18 + 36 / 60.0 + 56.3 / 3600, 38 + 47 / 60.0 + 1 / 3600.0, ""},
    {"18:36:56.3 +38:47:01", true, 18 + 36 / 60.0 + 56.3 / 3600, 38 + 47 / 60.0 + 1 / 3600.0, ""},
    {"18 36 56.3 +38 47 01", true, 18 + 36 / 60.0 + 56.3 / 3600, 38 + 47 / 60.0 + 1 / 3600.0, ""},
    {"279.2346 38.7837", true, 279.2346 / 15, 38.7837, ""},
    {"279.2346°, 38.7837°", true, 279.2346 / 15, 38.7837, ""},
    {"16h29m24.4s −26°25′55″", true, 16 + 29 / 60.0 + 24.4 / 3600, -(26 + 25 / 60.0 + 55 / 3600.0), ""},
    // A negative declination under one degree keeps its sign.
    {"05:35:17 -00:30", true, 5 + 35 / 60.0 + 17 / 3600.0, -0.5, ""},
    {"05h35.5m +10d", true, 5 + 35.5 / 60, 10.0, ""},
    {"0 -90", true, 0.0, -90.0, ""},
    {"", false, 0, 0, "Type a name"},
    {"18h36m56.3s", false, 0, 0, "declination is missing"},
    {"24h00m00s +10°", false, 0, 0, "below 24h"},
    {"360 10", false, 0, 0, "below 360°"},
    {"18h75m00s +10°", false, 0, 0, "Minutes must be below 60"},
    {"18:36:60 +10:00", false, 0, 0, "Seconds must be below 60"},
    {"18h36.5m12s +10°", false, 0, 0, "Only the last part"},
    {"18h36m +95°", false, 0, 0, "between −90° and +90°"},
    {"-18h36m +10°", false, 0, 0, "has no sign"},
    {"18:36:56 +38h", false, 0, 0, "in degrees, not hours"},
    {"18 36 56 38 47", false, 0, 0, "Cannot tell"},
    {"18h36m56s +38°47′01″ 12", false, 0, 0, "Cannot tell"},
    {"18h36m56s @38°", false, 0, 0, "Cannot read \"@\""},
    {"18h36m56s +-38°", false, 0, 0, "Two signs"},
    {"1.2.3 45", false, 0, 0, "is not a number"},
};

TEST(PastedPlace, FormsAndErrors)
{
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.text);
        EquatorialText place;
        std::string error;
        const bool ok = ReadEquatorialText(c.text, place, error);
        ASSERT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_NEAR(place.rightAscensionHours, c.raHours, 1e-9);
            EXPECT_NEAR(place.declinationDegrees, c.decDegrees, 1e-9);
        } else {
            EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
        }
    }
}

TEST(PastedPlace, AngleTexts)
{
    EXPECT_EQ(HoursText(18.615638888888), "18h36m56.3s");
    EXPECT_EQ(HoursText(23.9999999), "00h00m00.0s");  // rounds into the next day
    EXPECT_EQ(HoursText(2.5, 0), "02h30m00s");
    EXPECT_EQ(DegreesText(-0.5), "−0°30′00″");
    EXPECT_EQ(DegreesText(38.78361111), "+38°47′01″");
}

TEST(ObservingList, LinesTavikCalcReadsRoundTrip)
{
    QString error;
    // A named object is written by name; a place as six fields with each
    // part of a negative declination signed, since tavik-calc adds them.
    const auto vega = ReadObject(QStringLiteral("vega"), error);
    ASSERT_TRUE(vega);
    EXPECT_EQ(ObjectListLine(*vega), QStringLiteral("Vega"));
    EXPECT_EQ(ObjectListLine(*ReadObject(QStringLiteral("MOON"), error)), QStringLiteral("moon"));
    const auto place = ReadObject(QStringLiteral("05:35:17.3 -00:30:15"), error);
    ASSERT_TRUE(place) << error.toStdString();
    const QString line = ObjectListLine(*place);
    EXPECT_EQ(line, QStringLiteral("5\t35\t17.3\t-0\t-30\t-15"));
    const auto back = ReadObject(line, error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_NEAR(back->declinationDegrees, -(30 / 60.0 + 15 / 3600.0), 1e-12);
    EXPECT_NEAR(back->rightAscensionHours, place->rightAscensionHours, 1e-12);
    // A place that rounds up to 24 h in the list's milliseconds is written
    // as 0 h, which reads back.
    const auto late = ReadObject(QStringLiteral("23:59:59.9999 +0"), error);
    ASSERT_TRUE(late) << error.toStdString();
    EXPECT_EQ(ObjectListLine(*late), QStringLiteral("0\t0\t0\t0\t0\t0"));
    ASSERT_TRUE(ReadObject(ObjectListLine(*late), error)) << error.toStdString();
    // Six fields Qt would read as "nan" or "inf" are no place.
    for (const char* text : {"nan\t0\t0\t0\t0\t0", "5\t35\t17\t-5\tnan\t0", "5\t35\t17\t-5\t0\tinf"}) {
        SCOPED_TRACE(text);
        error.clear();
        EXPECT_FALSE(ReadObject(QString::fromLatin1(text), error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A word that is no name gets the names' message.
    EXPECT_FALSE(ReadObject(QStringLiteral("Vegas"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("No object is named \"Vegas\""))) << error.toStdString();
}

// ---------------------------------------------------------------------------
// Cities of the tz table.

TEST(Cities, ReadFromTheZoneTable)
{
    const auto cities = ReadZoneCities(QStringLiteral(TAVIK_SOURCE_DIR "/tests/data/zone1970-sample.tab"));
    // The two broken lines are left out.
    ASSERT_EQ(cities.size(), 8u);
    const auto find = [&](const char* zone) {
        for (const City& c : cities)
            if (c.zoneId == QLatin1String(zone))
                return c;
        ADD_FAILURE() << zone;
        return City{};
    };
    const City newYork = find("America/New_York");
    EXPECT_EQ(newYork.name, QStringLiteral("New York"));
    EXPECT_NEAR(newYork.latitude, 40 + 42 / 60.0 + 51 / 3600.0, 1e-12);
    EXPECT_NEAR(newYork.longitude, -(74 + 0 / 60.0 + 23 / 3600.0), 1e-12);
    const City saoPaulo = find("America/Sao_Paulo");
    EXPECT_NEAR(saoPaulo.latitude, -(23 + 32 / 60.0), 1e-12);
    EXPECT_NEAR(saoPaulo.longitude, -(46 + 37 / 60.0), 1e-12);
    EXPECT_EQ(find("Asia/Ho_Chi_Minh").name, QStringLiteral("Ho Chi Minh"));
    EXPECT_TRUE(ReadZoneCities(QStringLiteral("/nonexistent/zone1970.tab")).empty());
}

TEST(Cities, SearchAsYouTypeOffersPrefixesFirst)
{
    auto cities = ReadZoneCities(QStringLiteral(TAVIK_SOURCE_DIR "/tests/data/zone1970-sample.tab"));
    cities.push_back({QStringLiteral("São Tomé"), QStringLiteral("Africa"), QStringLiteral("Africa/Sao_Tome"), {}, 0.3, 6.7});
    const auto names = [&](const QString& typed) {
        QStringList out;
        for (const City* c : MatchCities(cities, typed))
            out << c->name;
        return out.join(u',').toStdString();
    };
    EXPECT_EQ(names(QStringLiteral("ber")), "Berlin");
    EXPECT_EQ(names(QStringLiteral("  new y")), "New York");
    // Without accents or case; prefixes before the rest, the rest by the zone
    // or the comment.
    EXPECT_EQ(names(QStringLiteral("sao")), "Sao Paulo,São Tomé");
    EXPECT_EQ(names(QStringLiteral("germany")), "Berlin");
    EXPECT_EQ(names(QStringLiteral("an")), "Berlin,Cancun,McMurdo");  // a comment, a name, a zone
    EXPECT_EQ(names(QString()), "");
    // The system's own table is there and holds Berlin.
    const auto system = ReadZoneCities(DefaultZoneTablePath());
    EXPECT_GT(system.size(), 300u);
    EXPECT_FALSE(MatchCities(system, QStringLiteral("Berlin")).empty());
}

// ---------------------------------------------------------------------------
// The night and the clock of a site's zone.

TEST(NightTime, TonightIsNoonToNoonInTheSitesZone)
{
    const QTimeZone berlin("Europe/Berlin");
    struct Case {
        const char* utc;
        const char* start;  // local
        const char* end;
    };
    const Case cases[] = {
        {"2027-07-15T20:00:00Z", "2027-07-15 12:00 +02", "2027-07-16 12:00 +02"},
        // Before noon: the night that began the day before.
        {"2027-07-16T05:00:00Z", "2027-07-15 12:00 +02", "2027-07-16 12:00 +02"},
        {"2027-07-16T10:00:00Z", "2027-07-16 12:00 +02", "2027-07-17 12:00 +02"},
        // The night summer time ends: 25 hours.
        {"2027-10-30T22:00:00Z", "2027-10-30 12:00 +02", "2027-10-31 12:00 +01"},
        // The night it starts: 23 hours.
        {"2027-03-27T23:00:00Z", "2027-03-27 12:00 +01", "2027-03-28 12:00 +02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        const NightSpan night = NightOf(QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate), berlin);
        const auto text = [&](const QDateTime& t) {
            const QDateTime local = t.toTimeZone(berlin);
            const int hours = local.offsetFromUtc() / 3600;
            return local.toString(QStringLiteral("yyyy-MM-dd HH:mm ")).toStdString() + (hours < 0 ? "-" : "+") +
                   (std::abs(hours) < 10 ? "0" : "") + std::to_string(std::abs(hours));
        };
        EXPECT_EQ(text(night.start), c.start);
        EXPECT_EQ(text(night.end), c.end);
    }
}

TEST(NightTime, LocalTimeShowsTheZoneWithSummerTime)
{
    struct Case {
        const char* zone;
        const char* utc;
        const char* shown;
    };
    const Case cases[] = {
        {"America/New_York", "2027-07-16T02:00:00Z", "2027-07-15 22:00 EDT (UTC−4)"},
        {"America/New_York", "2027-01-16T03:00:00Z", "2027-01-15 22:00 EST (UTC−5)"},
        {"Asia/Kolkata", "2027-07-15T16:30:00Z", "2027-07-15 22:00 IST (UTC+5:30)"},
        {"Europe/London", "2027-01-15T22:00:00Z", "2027-01-15 22:00 GMT (UTC+0)"},
        // A zone whose abbreviation is a number shows the offset alone.
        {"America/Sao_Paulo", "2027-07-16T01:00:00Z", "2027-07-15 22:00 (UTC−3)"},
        {"UTC", "2027-07-15T22:00:00Z", "2027-07-15 22:00 (UTC+0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate);
        EXPECT_EQ(LocalTimeText(t, QTimeZone(c.zone)).toStdString(), c.shown);
    }
    EXPECT_EQ(OffsetText(-(9 * 3600 + 30 * 60)).toStdString(), "UTC−9:30");
}

// ---------------------------------------------------------------------------
// The answers against tavik-calc.

// tavik-calc's output for one row.
std::string RunCalc(std::vector<const char*> args, const std::string& row)
{
    std::string out, err;
    const int status = testing::RunCommandInMemory(std::move(args), row + "\n", out, err);
    EXPECT_EQ(status, 0) << err;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

double ToDouble(const std::string& text) { return QString::fromStdString(text).toDouble(); }

const SkySite kBerlin{52.5, 13.3667, 0.0};

TEST(Answers, SummerTimeSiteAgreesWithUtcTypedIntoTavikCalc)
{
    // 22:00 in Berlin on 15 July is 20:00 UTC (CEST, UTC+2): the window
    // takes the zone from the tz database, tavik-calc is given UTC by hand.
    NightModel model;
    const QTimeZone zone("Europe/Berlin");
    const QDateTime local(QDate(2027, 7, 15), QTime(22, 0), zone);
    const auto vega = FindNamedObject(QStringLiteral("Vega"));
    const auto antares = FindNamedObject(QStringLiteral("Antares"));
    ASSERT_TRUE(vega && antares);
    const SkyObject typed{QStringLiteral("a place typed in"), std::nullopt, 18.615649, 38.783689};
    const NightAnswers answers =
        model.Compute(kBerlin, zone, local, {*vega, *antares, typed}, 30.0, kNauticalDarkness);
    const struct {
        const ObjectAnswer& answer;
        std::string row;
    } rows[] = {
        {answers.objects[0], "2027\t7\t15\t20\t0\t0\t52.5\t13.3667\tvega"},
        {answers.objects[1], "2027\t7\t15\t20\t0\t0\t52.5\t13.3667\tantares"},
        {answers.objects[2], "2027\t7\t15\t20\t0\t0\t52.5\t13.3667\t18.615649\t0\t0\t38.783689\t0\t0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const auto f = Fields(RunCalc({"--precise", "--columns", "alt,az,ha,airmass"}, r.row));
        ASSERT_EQ(f.size(), 4u);
        EXPECT_NEAR(r.answer.altitude, ToDouble(f[0]), 1e-9);
        EXPECT_NEAR(r.answer.azimuth, ToDouble(f[1]), 1e-9);
        EXPECT_NEAR(r.answer.hourAngle, ToDouble(f[2]), 1e-9);
        if (f[3].empty()) {
            EXPECT_TRUE(std::isnan(r.answer.airmass));
        } else {
            EXPECT_NEAR(r.answer.airmass, ToDouble(f[3]), 1e-9);
        }
    }
}

// An ISO 8601 time of tavik-calc as an instant.
std::optional<QDateTime> Iso(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
}

void ExpectSameSecond(const std::optional<QDateTime>& shown, const std::string& calc, const char* what)
{
    SCOPED_TRACE(what);
    const auto expected = Iso(calc);
    ASSERT_EQ(shown.has_value(), expected.has_value()) << calc;
    // tavik-calc rounds to the nearest second.
    if (shown) {
        EXPECT_LE(std::llabs(shown->toMSecsSinceEpoch() - expected->toMSecsSinceEpoch()), 500) << calc;
    }
}

TEST(Answers, RiseTransitSetAndTwilightsAreTavikCalcEvents)
{
    NightModel model;
    struct Case {
        const char* zone;
        SkySite site;
        QDate date;
        int offsetHours;  // the zone's offset at noon of that date
        const char* object;
    };
    const Case cases[] = {
        {"Europe/Berlin", kBerlin, QDate(2027, 7, 15), 2, "Arcturus"},
        {"Europe/Berlin", kBerlin, QDate(2027, 7, 15), 2, "Vega"},     // always up
        {"Europe/Berlin", kBerlin, QDate(2027, 1, 10), 1, "Antares"},
        {"Europe/Berlin", kBerlin, QDate(2027, 7, 15), 2, "Moon"},
        {"America/New_York", {40.7142, -74.0064, 10.0}, QDate(2027, 3, 20), -4, "Moon"},
        {"Antarctica/McMurdo", {-77.8333, 166.6, 0.0}, QDate(2027, 6, 21), 12, "Sun"},  // never rises
        {"Asia/Kolkata", {22.5333, 88.3667, 0.0}, QDate(2027, 12, 1), 5, "Jupiter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.object);
        const QTimeZone zone(c.zone);
        const QDateTime noon(c.date, QTime(12, 0), zone);
        ASSERT_EQ(noon.offsetFromUtc() / 3600, c.offsetHours);
        const auto object = FindNamedObject(QString::fromLatin1(c.object));
        ASSERT_TRUE(object);
        const NightAnswers answers =
            model.Compute(c.site, zone, noon.addSecs(3600 * 10), {*object}, 30.0, kNauticalDarkness);
        const ObjectAnswer& a = answers.objects[0];
        // Kolkata is 5.5 hours east.
        const std::string zoneText = std::string(c.zone) == "Asia/Kolkata" ? "5.5" : std::to_string(c.offsetHours);
        std::ostringstream row;
        row << c.date.year() << '\t' << c.date.month() << '\t' << c.date.day() << "\t12\t0\t" << zoneText << '\t'
            << QString::number(c.site.latitude, 'g', 10).toStdString() << '\t'
            << QString::number(c.site.longitude, 'g', 10).toStdString() << '\t';
        // By name: tavik-calc applies the star's space motion as the window does.
        row << (object->body ? std::string(BodyName(*object->body)) : object->name.toStdString());
        const std::string height = QString::number(c.site.height).toStdString();
        const auto f = Fields(RunCalc({"--events", "--height", height.c_str(), "--columns",
                                       "rise,transit,transit_alt,set,state"},
                                      row.str()));
        ASSERT_EQ(f.size(), 5u);
        ExpectSameSecond(a.rise, f[0], "rise");
        ExpectSameSecond(a.transit, f[1], "transit");
        if (a.transit) {
            EXPECT_NEAR(a.transitAltitude, ToDouble(f[2]), 1e-4);
        }
        ExpectSameSecond(a.set, f[3], "set");
        const char* state = a.state == HorizonState::AlwaysUp     ? "always-up"
                            : a.state == HorizonState::NeverRises ? "never-up"
                                                                  : "rises";
        if (f[4] != "rises" || a.rise || a.set) {
            EXPECT_EQ(f[4], state);
        }
        if (std::string(c.object) == "Sun" || std::string(c.object) == "Moon") {
            const auto t = Fields(RunCalc({"--events", "--height", height.c_str(), "--columns",
                                           "civil_dusk,nautical_dusk,astro_dusk,astro_dawn,nautical_dawn,civil_dawn"},
                                          row.str().substr(0, row.str().rfind('\t') + 1) + "sun"));
            ASSERT_EQ(t.size(), 6u);
            const SunAnswer& sun = answers.sun;
            ExpectSameSecond(sun.civilDusk, t[0], "civil dusk");
            ExpectSameSecond(sun.nauticalDusk, t[1], "nautical dusk");
            ExpectSameSecond(sun.astronomicalDusk, t[2], "astronomical dusk");
            ExpectSameSecond(sun.astronomicalDawn, t[3], "astronomical dawn");
            ExpectSameSecond(sun.nauticalDawn, t[4], "nautical dawn");
            ExpectSameSecond(sun.civilDawn, t[5], "civil dawn");
        }
    }
}

TEST(Answers, ObservableTonightAtBerlin)
{
    // The three stars a new user looks up on a July night in Berlin.
    NightModel model;
    const QTimeZone zone("Europe/Berlin");
    const QDateTime evening(QDate(2027, 7, 15), QTime(22, 0), zone);
    std::vector<SkyObject> objects;
    for (const char* name : {"Vega", "Arcturus", "Antares"})
        objects.push_back(*FindNamedObject(QString::fromLatin1(name)));
    const NightAnswers a = model.Compute(kBerlin, zone, evening, objects, 30.0, kNauticalDarkness);
    // Vega: always up, culminating near the zenith; observable through the
    // whole nautical night (23:18 to 03:06), best at its transit.
    EXPECT_EQ(a.objects[0].state, HorizonState::AlwaysUp);
    EXPECT_NEAR(a.objects[0].transitAltitude, 76.3, 0.1);
    ASSERT_TRUE(a.objects[0].observableStart && a.sun.darkStart);
    EXPECT_LE(std::llabs(a.objects[0].observableStart->secsTo(*a.sun.darkStart)), 60);
    EXPECT_LE(std::llabs(a.objects[0].observableEnd->secsTo(*a.sun.darkEnd)), 60);
    EXPECT_EQ(a.objects[0].best, a.objects[0].transit);
    // Arcturus: rises and sets; above 30 degrees from the dark until it
    // sinks below 30, some time after midnight.
    EXPECT_EQ(a.objects[1].state, HorizonState::RisesAndSets);
    ASSERT_TRUE(a.objects[1].observableStart);
    ASSERT_TRUE(a.objects[1].observableStart);
    EXPECT_EQ(*a.objects[1].observableStart, *a.objects[0].observableStart);
    EXPECT_GT(a.objects[1].observableHours, 0.5);
    EXPECT_LT(a.objects[1].observableHours, a.objects[0].observableHours);
    // Antares culminates at about 11 degrees: never above 30.
    EXPECT_LT(a.objects[2].transitAltitude, 12.0);
    EXPECT_FALSE(a.objects[2].observableStart);
    EXPECT_EQ(a.objects[2].observableHours, 0.0);
    EXPECT_TRUE(a.objects[0].otherSpans.empty());
    // In January Vega is above 30 degrees in the dark after dusk and again
    // before dawn: the longer span, and the other beside it.
    const NightAnswers january =
        model.Compute(kBerlin, zone, QDateTime(QDate(2027, 1, 2), QTime(20, 0), zone), objects, 30.0, kNauticalDarkness);
    const ObjectAnswer& vega = january.objects[0];
    ASSERT_TRUE(vega.observableStart);
    ASSERT_EQ(vega.otherSpans.size(), 1u);
    const auto [eveningStart, eveningEnd] = vega.otherSpans[0];
    EXPECT_LE(std::llabs(eveningStart.secsTo(*january.sun.darkStart)), 60);  // from nautical dusk
    EXPECT_LT(eveningEnd, *vega.observableStart);
    EXPECT_LE(std::llabs(vega.observableEnd->secsTo(*january.sun.darkEnd)), 60);  // to nautical dawn
    // The astronomical darkness never comes in July at 52.5 degrees.
    const NightAnswers astro = model.Compute(kBerlin, zone, evening, objects, 30.0, kAstronomicalDarkness);
    EXPECT_FALSE(astro.sun.darkStart || astro.sun.darkEnd || astro.sun.alwaysDark);
    EXPECT_FALSE(astro.objects[0].observableStart);
}

TEST(Answers, MoonPhaseAndCompass)
{
    NightModel model;
    const QTimeZone utc = QTimeZone::utc();
    // Full moon of 2027-07-18 15:45 UTC and new moon of 2027-07-04 03:02 UTC.
    const auto phase = [&](const QDateTime& t) { return model.Compute(kBerlin, utc, t, {}, 30, -12).moon; };
    const MoonAnswer full = phase(QDateTime(QDate(2027, 7, 18), QTime(15, 45), utc));
    EXPECT_GT(full.illuminated, 0.99);
    EXPECT_EQ(full.phase, QStringLiteral("full moon"));
    const MoonAnswer waxing = phase(QDateTime(QDate(2027, 7, 11), QTime(12, 0), utc));
    EXPECT_TRUE(waxing.waxing);
    EXPECT_NEAR(waxing.illuminated, 0.5, 0.1);
    const MoonAnswer waning = phase(QDateTime(QDate(2027, 7, 25), QTime(12, 0), utc));
    EXPECT_FALSE(waning.waxing);
    EXPECT_LT(phase(QDateTime(QDate(2027, 7, 4), QTime(3, 2), utc)).illuminated, 0.01);
    EXPECT_EQ(CompassPoint(0.0), QStringLiteral("N"));
    EXPECT_EQ(CompassPoint(11.3), QStringLiteral("NNE"));
    EXPECT_EQ(CompassPoint(290.1), QStringLiteral("WNW"));
    EXPECT_EQ(CompassPoint(359.0), QStringLiteral("N"));
}

}  // namespace
}  // namespace tavik

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
