// tavik-calc --events: rise, transit and set against a bisection on
// per-instant ERFA (eraAtco13), the states of stars that do not rise or
// set, windows across a leap second, the local time's text, and the errors.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/events.h"
#include "sky/bodies.h"
#include "sky/ephemeris.h"
#include "sky/observed.h"
#include "testsupport/batchcommand.h"

namespace {

using tavik::testing::RunCommandInMemory;

// A row's numbers (east longitude, signed zone, ICRS right ascension and
// declination in hours and degrees).
struct Row {
    int year, month, day;
    double hours, minutes, zone, latitude, longitude, raHours, decDegrees;
};

std::string Text(const Row& r)
{
    std::ostringstream s;
    s.precision(17);
    s << r.year << '\t' << r.month << '\t' << r.day << '\t' << r.hours << '\t' << r.minutes << '\t' << r.zone
      << '\t' << r.latitude << '\t' << r.longitude << '\t' << r.raHours << "\t0\t0\t" << r.decDegrees << "\t0\t0";
    return s.str();
}

// TAI (Julian Date, two parts) of a UTC calendar date and clock time, the
// day and the clock time any size (carried into the date).
void TaiOfUtc(int year, int month, int day, double seconds, double& tai1, double& tai2)
{
    double djm0, djm;
    ASSERT_EQ(eraCal2jd(year, month, 1, &djm0, &djm), 0);  // the day may run past the month's end
    const double carried = std::floor(seconds / 86400.0);
    const double days = day - 1 + carried;
    int y, m, d;
    double fraction;
    ASSERT_EQ(eraJd2cal(djm0 + djm + days, 0.0, &y, &m, &d, &fraction), 0);
    double clock = seconds - 86400.0 * carried;
    const int h = static_cast<int>(clock / 3600.0);
    clock -= 3600.0 * h;
    const int mi = static_cast<int>(clock / 60.0);
    double utc1, utc2;
    ASSERT_GE(eraDtf2d("UTC", y, m, d, h, mi, clock - 60.0 * mi, &utc1, &utc2), 0);
    ASSERT_GE(eraUtctai(utc1, utc2, &tai1, &tai2), 0);
}

// The TAI of an ISO 8601 local time with its offset, as --events writes it
// (a leap second as :60).
double TaiOfText(const std::string& text)
{
    int y, mo, d, h, mi, s, zh, zm;
    char sign;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign, &zh, &zm), 9)
        << text;
    const double zone = (sign == '-' ? -1.0 : 1.0) * (zh * 3600.0 + zm * 60.0);
    const bool leap = s == 60;
    double tai1 = 0.0, tai2 = 0.0;
    TaiOfUtc(y, mo, d, h * 3600.0 + mi * 60.0 + (leap ? 59 : s) - zone, tai1, tai2);
    return tai1 + tai2 + (leap ? 1.0 / 86400.0 : 0.0);
}

// An exact place at an instant.
struct Place {
    double altitude, azimuth, hourAngle;  // degrees, degrees, radians
    double semidiameter = 0.0;            // degrees
};

struct Reference {
    double rise = -1, set = -1, transit = -1;  // TAI Julian Date, or -1
    Place riseAt{}, setAt{}, transitAt{};
    bool above = false;
};

std::shared_ptr<const tavik::Ephemeris> InstalledDe405()
{
    std::string error;
    auto ephemeris = tavik::Ephemeris::Open(tavik::Ephemeris::DefaultPath(), error);
    EXPECT_NE(ephemeris, nullptr) << error;
    return ephemeris;
}

class Bisection {
public:
    // A star's place by eraAtco13 (no refraction without a pressure).
    Bisection(const Row& r, double pressure) : r_(r)
    {
        const double rc = r.raHours * 15.0 * ERFA_DD2R, dc = r.decDegrees * ERFA_DD2R;
        at_ = [=](double utc1, double utc2) {
            double aob, zob, hob, dob, rob, eo;
            EXPECT_GE(eraAtco13(rc, dc, 0, 0, 0, 0, utc1, utc2, 0.0, r.longitude * ERFA_DD2R,
                                r.latitude * ERFA_DD2R, 0.0, 0, 0, pressure, 10.0, 0.5, 0.55, &aob, &zob, &hob, &dob,
                                &rob, &eo),
                      0);
            return Place{90.0 - zob * ERFA_DR2D, aob * ERFA_DR2D, hob};
        };
    }

    // A body's place on the precise model, every instant prepared exactly:
    // ObserveBody's direction to ObservedPlace::ObserveEquatorial, from
    // DE405 (the program's default; the build's file) or, with a null
    // ephemeris, ERFA's theories.
    Bisection(const Row& r, tavik::Body body, std::shared_ptr<const tavik::Ephemeris> ephemeris = InstalledDe405())
        : r_(r)
    {
        tavik::PreciseSettings settings;
        settings.ephemeris = std::move(ephemeris);
        auto place = std::make_shared<tavik::ObservedPlace>(settings);
        place->SetTabulated(false);
        at_ = [=](double utc1, double utc2) {
            EXPECT_GE(place->Prepare(utc1, utc2, r.longitude * ERFA_DD2R, r.latitude * ERFA_DD2R), 0);
            double tt1, tt2;
            place->PreparedTT(tt1, tt2);
            const tavik::BodyDirection d =
                tavik::ObserveBody(body, tt1, tt2, place->ObserverBarycentric(), place->BodyEphemeris());
            tavik::ObservedDirection o;
            place->ObserveEquatorial(d.rc, d.dc, o);
            return Place{o.altitude, o.azimuth, o.hourAngle, d.semidiameter * ERFA_DR2D};
        };
    }

    Place At(double tai1, double tai2) const
    {
        double utc1, utc2;
        EXPECT_GE(eraTaiutc(tai1, tai2, &utc1, &utc2), 0);
        return at_(utc1, utc2);
    }

    // The window of night `night` (TAI), sampled every 5 minutes and each
    // change bisected to 0.005 s: crossings of `horizonDeg` by the altitude
    // (with `upperLimb`, the centre's plus the semidiameter).
    Reference Events(int night, double horizonDeg, bool upperLimb = false) const
    {
        const double startSeconds = r_.hours * 3600.0 + r_.minutes * 60.0 - r_.zone * 3600.0;
        double a1, a2, b1, b2;
        TaiOfUtc(r_.year, r_.month, r_.day + night, startSeconds, a1, a2);
        TaiOfUtc(r_.year, r_.month, r_.day + night + 1, startSeconds, b1, b2);
        const double length = (b1 - a1) + (b2 - a2);
        const int steps = 288;
        const auto up = [&](const Place& p) {
            return p.altitude + (upperLimb ? p.semidiameter : 0.0) > horizonDeg;
        };
        Reference ref;
        Place before = At(a1, a2);
        ref.above = up(before);
        double tBefore = 0.0;
        for (int k = 1; k <= steps; ++k) {
            const double t = length * k / steps;
            const Place now = At(a1, a2 + t);
            const auto bisect = [&](auto&& past) {
                double low = tBefore, high = t;
                while ((high - low) * 86400.0 > 0.005) {
                    const double mid = 0.5 * (low + high);
                    (past(At(a1, a2 + mid)) ? high : low) = mid;
                }
                return 0.5 * (low + high);
            };
            const bool upBefore = up(before), upNow = up(now);
            if (upBefore != upNow) {
                const double t0 = bisect([&](const Place& p) { return up(p) == upNow; });
                double& slot = upNow ? ref.rise : ref.set;
                if (slot < 0) {
                    slot = a1 + (a2 + t0);
                    (upNow ? ref.riseAt : ref.setAt) = At(a1, a2 + t0);
                }
            }
            if (ref.transit < 0 && before.hourAngle < 0 && now.hourAngle >= 0 && now.hourAngle < 1.0) {
                const double t0 = bisect([](const Place& p) { return p.hourAngle >= 0 && p.hourAngle < 1.0; });
                ref.transit = a1 + (a2 + t0);
                ref.transitAt = At(a1, a2 + t0);
            }
            before = now;
            tBefore = t;
        }
        return ref;
    }

private:
    Row r_;
    std::function<Place(double, double)> at_;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream s(text);
    while (std::getline(s, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// A time written to the second is within 0.5 s of the instant; 0.1 s more
// for the model's interpolation and the bisection's own step.
constexpr double kTimeTolerance = 0.6;

constexpr const char* kAllStarColumns = "--columns=rise,rise_az,transit,transit_alt,set,set_az,state";

// Checks one output line of the columns above against the bisection:
// times within kTimeTolerance, azimuth and altitude within 1".
void ExpectAgrees(const std::string& line, const Reference& ref)
{
    const std::vector<std::string> f = Split(line, '\t');
    ASSERT_EQ(f.size(), 7u) << line;
    const auto time = [&](const std::string& text, double expected, const char* what) {
        ASSERT_EQ(text.empty(), expected < 0) << what << ": " << line;
        if (expected >= 0) {
            EXPECT_NEAR((TaiOfText(text) - expected) * 86400.0, 0.0, kTimeTolerance) << what << ": " << line;
        }
    };
    const auto degrees = [&](const std::string& text, double expected, const char* what) {
        if (text.empty())
            return;
        double difference = std::fabs(std::stod(text) - expected);
        difference = std::min(difference, 360.0 - difference);
        EXPECT_LT(difference * 3600.0, 1.0) << what << ": " << line;
    };
    time(f[0], ref.rise, "rise");
    degrees(f[1], ref.riseAt.azimuth, "rise_az");
    time(f[2], ref.transit, "transit");
    degrees(f[3], ref.transitAt.altitude, "transit_alt");
    time(f[4], ref.set, "set");
    degrees(f[5], ref.setAt.azimuth, "set_az");
    EXPECT_EQ(f[6], ref.rise >= 0 || ref.set >= 0 ? "rises" : ref.above ? "always-up" : "never-up") << line;
}

struct StarCase {
    const char* what;
    Row row;
    const char* state;  // the state expected on the first night
};

// Stars that rise, transit and set (on the worked example's site, in the
// south, grazing the horizon, rising twice in one window), circumpolar and
// never rising, against the bisection on eraAtco13, over two nights.
TEST(Events, StarsAgreeWithABisectionOnErfa)
{
    const StarCase cases[] = {
        {"worked example's site", {2002, 12, 2, 21, 30, -5, 40, -75, 5.58814, -5.39111}, "rises"},
        {"southern site", {2027, 3, 14, 12, 0, 10, -33.9, 151.2, 5.58814, -5.39111}, "rises"},
        {"grazing at 70 N", {2027, 1, 10, 12, 0, 1, 70, 20, 18.5, -19.0}, "rises"},
        {"rising twice in the window", {2027, 3, 14, 12, 50, 1, 50, 10, 5.58814, -5.39111}, "rises"},
        {"circumpolar", {2027, 3, 14, 12, 0, 1, 50, 10, 2.5303, 89.2641}, "always-up"},
        {"never rising", {2027, 3, 14, 12, 0, 1, 50, 10, 2.5303, -60.0}, "never-up"},
        {"at the pole", {2027, 6, 21, 0, 0, 0, 90, 0, 6.0, 10.0}, "always-up"},
    };
    for (const StarCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        ASSERT_EQ(RunCommandInMemory({"--events", "--nights", "2", kAllStarColumns}, Text(c.row) + "\n", out, err), 0)
            << err;
        const std::vector<std::string> lines = Split(out, '\n');
        ASSERT_EQ(lines.size(), 3u) << out;  // two lines and the final line end
        EXPECT_EQ(Split(lines[0], '\t').back(), c.state);
        const Bisection bisection(c.row, 0.0);
        for (int night = 0; night < 2; ++night)
            ExpectAgrees(lines[static_cast<std::size_t>(night)], bisection.Events(night, tavik::kStandardHorizon));
    }
}

// Random stars at random sites and dates, one night each: every event
// against the bisection (a catalogue's worth of the cases above, the
// grazing ones included when they come).
TEST(Events, RandomStarsAgreeWithABisectionOnErfa)
{
    std::mt19937_64 random(2027);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string input;
    std::vector<Row> rows;
    for (int k = 0; k < 24; ++k) {
        const Row row{1990 + static_cast<int>(40 * u(random)), 1 + static_cast<int>(12 * u(random)),
                      1 + static_cast<int>(28 * u(random)), std::floor(24 * u(random)), std::floor(60 * u(random)),
                      std::round(26 * u(random)) - 12, std::asin(2 * u(random) - 1) * ERFA_DR2D,
                      360 * u(random) - 180, 24 * u(random), std::asin(2 * u(random) - 1) * ERFA_DR2D};
        rows.push_back(row);
        input += Text(row) + "\n";
    }
    std::string out, err;
    ASSERT_EQ(RunCommandInMemory({"--events", kAllStarColumns}, input, out, err), 0) << err;
    const std::vector<std::string> lines = Split(out, '\n');
    ASSERT_EQ(lines.size(), rows.size() + 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(Text(rows[k]));
        ExpectAgrees(lines[k], Bisection(rows[k], 0.0).Events(0, tavik::kStandardHorizon));
    }
}

// The first rise of a window that holds two is the one given.
TEST(Events, TheFirstOfTwoRisesIsGiven)
{
    const Row row{2027, 3, 14, 12, 50, 1, 50, 10, 5.58814, -5.39111};
    std::string out, err;
    ASSERT_EQ(RunCommandInMemory({"--events", "--columns=rise"}, Text(row) + "\n", out, err), 0);
    EXPECT_EQ(out.substr(0, 16), "2027-03-14T12:51") << out;
}

std::string BodyText(const Row& r, const char* body)
{
    std::ostringstream s;
    s.precision(17);
    s << r.year << '\t' << r.month << '\t' << r.day << '\t' << r.hours << '\t' << r.minutes << '\t' << r.zone
      << '\t' << r.latitude << '\t' << r.longitude << '\t' << body;
    return s.str();
}

// Bennett's refraction at the apparent horizon (degrees), scaled by the
// pressure (hPa) and temperature (deg C).
double HorizonRefractionDeg(double pressure, double temperature)
{
    return 1.0 / std::tan(7.31 / 4.4 * ERFA_DD2R) / 60.0 * (pressure / 1010.0) * (283.0 / (273.0 + temperature));
}

// With a pressure, rise and set are the almanacs': the upper limb (a star's
// centre) on the apparent horizon, the centre's true altitude at
// -(R0 + semidiameter), R0 Bennett's refraction at the horizon for the
// weather; the transit's altitude is the refracted one.  At 1010 hPa and
// 10 deg C (R0 34.4') the Sun's rise and set at 50 N stay within a few
// seconds of the default's.
TEST(Events, RefractionAtTheHorizonWithAPressure)
{
    const Row row{2027, 3, 14, 12, 0, 1, 50, 10, 5.58814, -5.39111};
    std::string out, err;
    ASSERT_EQ(RunCommandInMemory({"--events", "--pressure", "1013.25", "--temperature", "10", kAllStarColumns},
                                 Text(row) + "\n", out, err),
              0)
        << err;
    Reference ref = Bisection(row, 0.0).Events(0, -HorizonRefractionDeg(1013.25, 10.0));
    ref.transitAt = Bisection(row, 1013.25).Events(0, 0.0).transitAt;
    ExpectAgrees(out.substr(0, out.size() - 1), ref);

    const Row sunRow{2027, 6, 21, 12, 0, 1, 50, 10, 0, 0};
    ASSERT_EQ(RunCommandInMemory({"--events", "--pressure", "1010", "--temperature", "10", "--columns=rise,set"},
                                 BodyText(sunRow, "sun") + "\n", out, err),
              0);
    const std::vector<std::string> weather = Split(out.substr(0, out.size() - 1), '\t');
    const Reference sun = Bisection(sunRow, tavik::Body::Sun).Events(0, -HorizonRefractionDeg(1010.0, 10.0), true);
    ASSERT_EQ(weather.size(), 2u) << out;
    EXPECT_NEAR((TaiOfText(weather[0]) - sun.rise) * 86400.0, 0.0, kTimeTolerance) << out;
    EXPECT_NEAR((TaiOfText(weather[1]) - sun.set) * 86400.0, 0.0, kTimeTolerance) << out;
    ASSERT_EQ(RunCommandInMemory({"--events", "--columns=rise,set"}, BodyText(sunRow, "sun") + "\n", out, err), 0);
    const std::vector<std::string> plain = Split(out.substr(0, out.size() - 1), '\t');
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_LT(std::fabs(TaiOfText(weather[k]) - TaiOfText(plain[k])) * 86400.0, 5.0) << weather[k] << " " << plain[k];
}

// Windows that hold a leap second are 86,401 s long, each starts at the
// row's clock time, and the events after the leap second keep the model's
// UT1 (UTC plus a DUT1 that does not step with it).
TEST(Events, NightsAcrossALeapSecond)
{
    const Row rows[] = {{2016, 12, 30, 23, 0, 1, 48, 11, 13.0, 10.0},
                        {1998, 12, 30, 2, 42, 8, 79.3779, 50.3587, 13.18, -5.4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(Text(row));
        std::string out, err;
        ASSERT_EQ(RunCommandInMemory({"--events", "--nights", "4", kAllStarColumns}, Text(row) + "\n", out, err),
                  0);
        const std::vector<std::string> lines = Split(out, '\n');
        ASSERT_EQ(lines.size(), 5u) << out;
        const Bisection bisection(row, 0.0);
        for (int night = 0; night < 4; ++night)
            ExpectAgrees(lines[static_cast<std::size_t>(night)], bisection.Events(night, tavik::kStandardHorizon));
    }
}


constexpr const char* kAllSunColumns =
    "--columns=rise,rise_az,transit,transit_alt,set,set_az,state,civil_dusk,nautical_dusk,astro_dusk,"
    "astro_dawn,nautical_dawn,civil_dawn";

// The Sun (upper limb at the standard horizon, twilights by its centre)
// against the bisection on the same model: at latitude 60 in June there is
// no nautical or astronomical twilight; at the poles it stays up or down.
TEST(Events, SunAndItsTwilights)
{
    struct Case {
        const char* what;
        Row row;
        const char* state;
    };
    const Case cases[] = {
        {"60 N at midsummer", {2027, 6, 21, 12, 0, 1, 60, 10, 0, 0}, "rises"},
        {"50 N in winter", {2027, 12, 1, 12, 0, 1, 50, 10, 0, 0}, "rises"},
        {"north pole in summer", {2027, 6, 21, 0, 0, 0, 90, 0, 0, 0}, "always-up"},
        {"south pole in winter", {2027, 6, 21, 0, 0, 0, -90, 0, 0, 0}, "never-up"},
        {"north pole at the equinox's dusk", {2027, 10, 8, 0, 0, 0, 89.5, 0, 0, 0}, "never-up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        ASSERT_EQ(RunCommandInMemory({"--events", kAllSunColumns}, BodyText(c.row, "sun") + "\n", out, err), 0)
            << err;
        const std::vector<std::string> f = Split(out.substr(0, out.size() - 1), '\t');
        ASSERT_EQ(f.size(), 13u) << out;
        EXPECT_EQ(f[6], c.state);
        const Bisection bisection(c.row, tavik::Body::Sun);
        std::string events;
        for (std::size_t k = 0; k < 7; ++k)
            events += (k ? "\t" : "") + f[k];
        ExpectAgrees(events, bisection.Events(0, tavik::kStandardHorizon, true));
        const std::string* twilight = &f[7];  // civil, nautical, astronomical dusk; then the dawns
        const double depressions[] = {-6.0, -12.0, -18.0};
        for (int k = 0; k < 3; ++k) {
            const Reference ref = bisection.Events(0, depressions[k]);
            const std::string& dusk = twilight[k];
            const std::string& dawn = twilight[5 - k];
            ASSERT_EQ(dusk.empty(), ref.set < 0) << out;
            ASSERT_EQ(dawn.empty(), ref.rise < 0) << out;
            if (ref.set >= 0) {
                EXPECT_NEAR((TaiOfText(dusk) - ref.set) * 86400.0, 0.0, kTimeTolerance) << dusk;
            }
            if (ref.rise >= 0) {
                EXPECT_NEAR((TaiOfText(dawn) - ref.rise) * 86400.0, 0.0, kTimeTolerance) << dawn;
            }
        }
    }
    // No nautical darkness at 60 N at midsummer; civil twilight all night.
    std::string out, err;
    ASSERT_EQ(RunCommandInMemory({"--events", "--columns=civil_dusk,nautical_dusk,astro_dusk,astro_dawn,nautical_dawn,"
                                  "civil_dawn"},
                                 BodyText(cases[0].row, "sun") + "\n", out, err),
              0);
    EXPECT_EQ(out.substr(0, 11), "2027-06-21T");
    EXPECT_NE(out.find("\t\t\t\t2027-06-22T"), std::string::npos) << out;
}

// The Moon (upper limb, topocentric) on a night it rises and transits but
// does not set, and on one without a transit; Jupiter, a point.
TEST(Events, MoonAndPlanets)
{
    struct Case {
        const char* what;
        Row row;
        const char* body;
    };
    const Case cases[] = {
        {"the Moon does not set", {2027, 6, 26, 12, 0, 1, 50, 10, 0, 0}, "moon"},
        {"the Moon does not transit", {2027, 6, 4, 12, 0, 1, 50, 10, 0, 0}, "moon"},
        {"the Moon at 65 S", {2027, 3, 2, 18, 0, -3, -65, -60, 0, 0}, "moon"},
        {"Jupiter", {2027, 6, 21, 12, 0, 1, 50, 10, 0, 0}, "jupiter"},
        {"Venus", {2027, 6, 21, 12, 0, 1, 50, 10, 0, 0}, "venus"},
        {"Mars across the leap second of 1998", {1999, 1, 1, 2, 42, 8, 79.3779, 50.3587, 0, 0}, "mars"},
    };
    for (const bool de405 : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (de405 ? ", DE405" : ", ERFA's theories"));
            std::string out, err;
            ASSERT_EQ(RunCommandInMemory({"--events", kAllStarColumns, de405 ? "--ephemeris=de405" : "--ephemeris=erfa"},
                                         BodyText(c.row, c.body) + "\n", out, err),
                      0)
                << err;
            const tavik::Body body = *tavik::BodyFromName(c.body);
            ExpectAgrees(out.substr(0, out.size() - 1),
                         Bisection(c.row, body, de405 ? InstalledDe405() : nullptr)
                             .Events(0, tavik::kStandardHorizon, body == tavik::Body::Moon));
        }
    }
    std::string out, err;
    ASSERT_EQ(RunCommandInMemory({"--events", "--columns=rise,transit,set"}, BodyText(cases[0].row, "moon") + "\n",
                                 out, err),
              0);
    EXPECT_EQ(out.substr(out.size() - 2), "\t\n") << out;  // no set
    ASSERT_EQ(RunCommandInMemory({"--events", "--columns=rise,transit,set"}, BodyText(cases[1].row, "moon") + "\n",
                                 out, err),
              0);
    EXPECT_NE(out.find("\t\t"), std::string::npos) << out;  // no transit
}

// The local clock time's text: rounding to the second, the zone's offset
// (fractions of an hour, west of Greenwich), the date carried, a leap
// second.
TEST(Events, LocalTimeText)
{
    struct Case {
        double jd0, seconds, zone;
        bool leap;
        const char* text;
    };
    const Case cases[] = {
        {2461478.5, 18 * 3600 + 2 * 60 + 11.4, 1, false, "2027-03-14T18:02:11+01:00"},
        {2461478.5, 18 * 3600 + 2 * 60 + 59.5, 1, false, "2027-03-14T18:03:00+01:00"},
        {2461478.5, 86399.6, 5.5, false, "2027-03-15T00:00:00+05:30"},
        {2461478.5, -0.4, -8, false, "2027-03-14T00:00:00-08:00"},
        {2461478.5, -1.0, -3.5, false, "2027-03-13T23:59:59-03:30"},
        {2461478.5, 3 * 86400 + 5, 0, false, "2027-03-17T00:00:05+00:00"},
        {2457753.5, 23 * 3600 + 59 * 60 + 59, 0, true, "2016-12-31T23:59:60+00:00"},
        {2457753.5, 24 * 3600 + 59 * 60 + 59, 1, true, "2017-01-01T00:59:60+01:00"},
        {2451544.5, 0, 1.01, false, "2000-01-01T00:00:00+01:00:36"},
    };
    for (const Case& c : cases) {
        std::string text;
        tavik::AppendLocalTime(c.jd0, c.seconds, c.zone, c.leap, text);
        EXPECT_EQ(text, c.text);
    }
}


// --each: every event of a window on a line of its own, in time order, with
// the kinds and values of the columns' first events; near the pole the
// Moon's set at 86.93 N on 2010-01-04 is the exact model's (ERFA's
// theories: 14:25:58.6 local by a bisection; it used to come 223 s late),
// and windows without a rise or set say their state.
TEST(Events, EachGivesEveryEvent)
{
    const std::string moon = "2010\t1\t4\t0\t0\t-9\t86.9309\t-133.7203\tmoon\n";
    std::string each, columns, err;
    // ERFA's theories, the model the bisection above was made on.
    ASSERT_EQ(RunCommandInMemory({"--events", "--ephemeris", "erfa", "--each", "--nights", "30"}, moon, each, err), 0)
        << err;
    ASSERT_EQ(RunCommandInMemory({"--events", "--ephemeris", "erfa", "--nights", "30", kAllStarColumns}, moon, columns,
                                 err),
              0)
        << err;
    const std::vector<std::string> lines = Split(each.substr(0, each.size() - 1), '\n');
    const std::vector<std::string> nights = Split(columns.substr(0, columns.size() - 1), '\n');
    ASSERT_EQ(nights.size(), 30u);
    EXPECT_NE(nights[0].find("\t2010-01-04T14:25:59-09:00\t"), std::string::npos) << nights[0];
    std::string lastTime;
    int states = 0, rises = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Split(line, '\t');
        ASSERT_EQ(f.size(), 3u) << line;
        EXPECT_GE(f[1], lastTime) << line;  // ISO texts of one zone sort as times
        lastTime = f[1];
        if (f[0] == "always-up" || f[0] == "never-up") {
            ++states;
            EXPECT_TRUE(f[2].empty()) << line;
            continue;
        }
        ASSERT_TRUE(f[0] == "rise" || f[0] == "set" || f[0] == "transit" || f[0] == "lower_transit") << line;
        rises += f[0] == "rise";
        EXPECT_FALSE(f[2].empty()) << line;
    }
    // Each night's first rise, transit and set (with azimuth or altitude)
    // is among the lines.
    for (const std::string& night : nights) {
        const std::vector<std::string> f = Split(night, '\t');
        ASSERT_EQ(f.size(), 7u) << night;
        const std::pair<const char*, int> kinds[] = {{"rise", 0}, {"transit", 2}, {"set", 4}};
        for (const auto& [kind, column] : kinds)
            if (!f[static_cast<std::size_t>(column)].empty()) {
                const std::string wanted = std::string(kind) + "\t" + f[static_cast<std::size_t>(column)] + "\t" +
                                           f[static_cast<std::size_t>(column) + 1];
                EXPECT_NE(each.find(wanted + "\n"), std::string::npos) << wanted;
            }
        if (f[6] != "rises") {
            EXPECT_NE(each.find(f[6] + "\t"), std::string::npos) << night;
        }
    }
    EXPECT_GT(rises, 0);
    EXPECT_GT(states, 0);  // a fortnight of the polar Moon stays down or up
}

// Bad options end the command (status 2); a bad row gives one error line
// for each night (status 1), and the rows after it their lines.
TEST(Events, Errors)
{
    const std::string good = "2027\t3\t14\t12\t0\t1\t50\t10\t5\t35\t17.3\t-5\t-23\t-28\n";
    struct UsageCase {
        std::vector<const char*> args;
        const char* message;
    };
    const UsageCase usage[] = {
        {{"--events", "--nights", "0"}, "option '--nights' needs a whole number from 1 to 36600, not '0'"},
        {{"--events", "--nights=36601"}, "option '--nights' needs a whole number from 1 to 36600, not '36601'"},
        {{"--events", "--nights", "2.5"}, "option '--nights' needs a whole number from 1 to 36600, not '2.5'"},
        {{"--events", "--nights"}, "option '--nights' needs a number"},
        {{"--events", "--horizon", "91"}, "option '--horizon' needs an altitude from -90 to 90 degrees, not '91'"},
        {{"--events", "--horizon", "low"}, "option '--horizon' needs an altitude from -90 to 90 degrees, not 'low'"},
        {{"--nights", "3"}, "option '--nights' needs --events"},
        {{"--precise", "--horizon", "3"}, "option '--horizon' needs --events"},
        {{"--events", "--precise"}, "options '--events' and '--precise' exclude each other"},
        {{"--events", "--columns", "rise,airmass"},
         "option '--columns': unknown column 'airmass' (the columns: rise, rise_az, transit, transit_alt, set, "
         "set_az, state, civil_dusk, nautical_dusk, astro_dusk, astro_dawn, nautical_dawn, civil_dawn, ephemeris)"},
    };
    for (const UsageCase& c : usage) {
        std::string out, err;
        EXPECT_EQ(RunCommandInMemory(c.args, good, out, err), 2) << c.message;
        EXPECT_EQ(err, std::string("tavik-calc: ") + c.message + "\nTry 'tavik-calc --help' for more information.\n");
        EXPECT_EQ(out, "");
    }

    struct RowCase {
        std::string row;
        const char* error;
    };
    const RowCase rows[] = {
        {"2027\t3\t14\t12\t0\t1\t50\t10\t5\t35\t17.3\t-5\t-23", "You must enter the numbers"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\t5\t35\tx17.3\t-5\t-23\t-28", "'x17.3' is not a valid floating point value."},
        {"2027\t2\t29\t12\t0\t1\t50\t10\t5\t35\t17.3\t-5\t-23\t-28", "day 29 is not a day of month 2 of 2027"},
        {"2027\t3\t14\t12\t0\t1\t95\t10\t5\t35\t17.3\t-5\t-23\t-28", "latitude 95 is not a latitude (-90 to 90 degrees)"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\t5\t35\t17.3\t-95\t0\t0",
         "declination -95 (its three parts added) is not a declination (-90 to 90 degrees)"},
        {"2027\t3\t14\t12\t0\t24\t50\t10\t5\t35\t17.3\t-5\t-23\t-28",
         "zone 24 is not a time zone (more than -24 and less than 24 hours)"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\t5\t35\t17.3\t-5\t-23\t-28\t1\t1\t1\t1\t1",
         "expected at most 18 fields, got 19"},
        {"2027 3 14 12 0 1 50 10 5 35 17.3 5 -23 28",
         "declination 5 -23 28: the sign of its minutes (field 13) is ambiguous; write the minus once, on its first "
         "part (-5 23 28 is south)"},
        {"2027 3 14 12 0 1 50 10 5 35 17.3 -5 -23 -28 0 0 -1 0", "parallax -1 is not one (0 mas or more)"},
        {"2027 3 14 12 0 0.58 50 10 sun",
         "zone 0.58 is not a whole number of minutes, which the times' offsets need"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\tpluto",
         "'pluto' is neither a right ascension, a body (sun, moon, mercury, venus, mars, jupiter, saturn, uranus, "
         "neptune) nor a star's name (tavik-calc --list-stars)"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\tmoon\t\t\t-5", "the fields after the body 'moon' must be empty, not '-5'"},
        {"2027 3 14 12 0 1 50 10 Vega 0 0 0 0 0 1", "the fields after the star 'Vega' must be empty, not '0'"},
        {"2027\t3\t14\t12\t0\t1\t50\t10\tsun\x1b[2J", "'sun\\x1b[2J' is neither a right ascension, a body (sun, "
         "moon, mercury, venus, mars, jupiter, saturn, uranus, neptune) nor a star's name (tavik-calc --list-stars)"},
        {"2027\t3\t14\t12\t1e308\t1\t50\t10\t5\t35\t17.3\t-5\t-23\t-28", "Floating point overflow."},
    };
    for (const RowCase& c : rows) {
        std::string out, err;
        EXPECT_EQ(RunCommandInMemory({"--events", "--nights", "2", "--columns=rise"}, c.row + "\n" + good, out, err), 1);
        const std::vector<std::string> lines = Split(out, '\n');
        ASSERT_EQ(lines.size(), 5u) << out;
        EXPECT_EQ(lines[0], std::string("error: ") + c.error);
        EXPECT_EQ(lines[1], lines[0]);
        EXPECT_EQ(lines[2].substr(0, 11), "2027-03-14T") << out;
        EXPECT_EQ(err, "");
    }

    // A comment and an empty line are written out once, whatever the nights.
    {
        std::string out, err;
        EXPECT_EQ(RunCommandInMemory({"--events", "--nights", "3", "--columns=rise"}, "# a catalogue\n\r\n", out,
                                     err),
                  0);
        EXPECT_EQ(out, "# a catalogue\n\n");
    }

    // Values ERFA takes but cannot make a place of.
    std::string out, err;
    EXPECT_EQ(RunCommandInMemory({"--events", "--height", "1e300"}, good, out, err), 1);
    EXPECT_EQ(out, "error: no observed place for these values\n");
}

}  // namespace
