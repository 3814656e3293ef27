// The sky library through its typed interface (sky/sky.h), no text: the
// observed place against ERFA's own chain, the Moon's phase, events that
// land on their threshold, the chart against the observed place, and the
// errors.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "sky/sky.h"

namespace {

using namespace tavik::sky;
using tavik::Body;

constexpr double kMas = ERFA_DAS2R / 1000.0;

Site SiteAt(double latitudeDeg, double longitudeDeg, double height = 0.0)
{
    Site site;
    site.latitude = latitudeDeg * ERFA_DD2R;
    site.longitude = longitudeDeg * ERFA_DD2R;
    site.height = height;
    return site;
}

Instant At(int year, int month, int day, int hour, int minute, double second)
{
    const Result<Instant> instant = Instant::FromCalendar(year, month, day, hour, minute, second);
    EXPECT_TRUE(instant.ok());
    return instant.ok() ? *instant : Instant{};
}

double AngleBetween(double a, double b)
{
    return std::fabs(std::remainder(a - b, ERFA_D2PI));
}

// A star with space motion, with and without weather, against eraAtco13 of
// the same arguments: every angle of the place within 1 mas.
TEST(Sky, ObservedPlaceOfAStarIsErfas)
{
    const Star star{1.7678, -0.2917, -3.8e-9, -5.9e-9, 0.379, -5.5};  // a nearby star with large motion
    struct Case {
        const char* what;
        Site site;
        Instant at;
    };
    Site weather = SiteAt(-24.6, -70.4, 2635.0);
    weather.weather = Weather{743.0, 5.0, 0.2, 0.6};
    const Case cases[] = {
        {"sea level, no weather", SiteAt(52.2, 0.1), At(2027, 3, 14, 21, 30, 0.0)},
        {"high site with weather", weather, At(2027, 3, 14, 3, 0, 0.0)},
        {"a leap second", SiteAt(-33.9, 151.2), At(2016, 12, 31, 23, 59, 60.5)},
    };
    Sky sky;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<Place> place = sky.Observe(c.site, star, c.at);
        ASSERT_TRUE(place.ok()) << place.error().message;
        double aob, zob, hob, dob, rob, eo;
        ASSERT_GE(eraAtco13(star.ra, star.dec, star.pmRa, star.pmDec, star.parallax, star.radialVelocity, c.at.utc1,
                            c.at.utc2, 0.0, c.site.longitude, c.site.latitude, c.site.height, 0.0, 0.0,
                            c.site.weather.pressure, c.site.weather.temperature, c.site.weather.humidity,
                            c.site.weather.wavelength, &aob, &zob, &hob, &dob, &rob, &eo),
                  0);
        EXPECT_LT(AngleBetween(place->altitude, ERFA_DPI / 2 - zob), kMas);
        EXPECT_LT(AngleBetween(place->azimuth, aob) * std::cos(place->altitude), kMas);
        EXPECT_LT(AngleBetween(place->hourAngle, hob) * std::cos(dob), kMas);
        EXPECT_LT(AngleBetween(place->declination, dob), kMas);
        EXPECT_LT(AngleBetween(place->rightAscension, rob) * std::cos(dob), kMas);
        EXPECT_NEAR(place->parallacticAngle, eraHd2pa(hob, dob, c.site.latitude), 1e-6);
        EXPECT_EQ(place->semidiameter, 0.0);
        EXPECT_TRUE(std::isnan(place->phaseAngle));
        EXPECT_EQ(std::isnan(place->airmass), place->altitude < 0.0);
    }
}

// The Moon's illuminated fraction at the full and new moons of January 2024
// (25th 17:54 UTC, 11th 11:57 UTC) and at first quarter (18th 03:53 UTC),
// its semidiameter 14.7' to 16.8'.
TEST(Sky, TheMoonsPhase)
{
    Sky sky;
    const Site site = SiteAt(0.0, 0.0);
    struct Case {
        Instant at;
        double fraction, tolerance;
    };
    // (the Moon's ecliptic latitude, up to 5 degrees, keeps it off the
    // Sun's line at full and new moon)
    const Case cases[] = {{At(2024, 1, 25, 17, 54, 0.0), 1.0, 0.005},
                          {At(2024, 1, 11, 11, 57, 0.0), 0.0, 0.005},
                          {At(2024, 1, 18, 3, 53, 0.0), 0.5, 0.02}};
    for (const Case& c : cases) {
        const Result<Place> moon = sky.Observe(site, Body::Moon, c.at);
        ASSERT_TRUE(moon.ok());
        EXPECT_NEAR(moon->illuminatedFraction, c.fraction, c.tolerance);
        EXPECT_NEAR(moon->illuminatedFraction, 0.5 * (1.0 + std::cos(moon->phaseAngle)), 1e-12);
        EXPECT_GT(moon->semidiameter * ERFA_DR2D * 60.0, 14.6);
        EXPECT_LT(moon->semidiameter * ERFA_DR2D * 60.0, 16.9);
        EXPECT_LT(moon->distance, 0.0028);
    }
}

// Each event lands where it says: at a rise or set the upper limb (the
// centre for a star) is at the horizon's altitude on the exact model, at a
// transit the hour angle is 0 or pi, within 0.01 s of motion; events come
// in time order; twilights are the Sun's centre at their altitudes.
TEST(Sky, EventsLandOnTheirThresholds)
{
    Sky sky;
    struct Case {
        const char* what;
        Site site;
        Target target;
    };
    const Case cases[] = {
        {"Sun at 50 N", SiteAt(50.0, 10.0), Body::Sun},
        {"Moon at 40 S", SiteAt(-40.0, -70.0), Body::Moon},
        {"Venus at the equator", SiteAt(0.0, 100.0), Body::Venus},
        {"a star at 60 N", SiteAt(60.0, 25.0), Star{1.5, 0.3}},
    };
    EventOptions options;
    options.thresholds = {kCivilTwilight, kNauticalTwilight, kAstronomicalTwilight};
    const Days days{2461480.5, 0.3, 3};  // 2027-03-15 at 07:12 UTC, three windows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<std::vector<WindowEvents>> windows = sky.Events(c.site, c.target, days, options);
        ASSERT_TRUE(windows.ok()) << windows.error().message;
        ASSERT_EQ(windows->size(), 3u);
        const bool disc = std::holds_alternative<Body>(c.target) &&
                          (std::get<Body>(c.target) == Body::Sun || std::get<Body>(c.target) == Body::Moon);
        int crossings = 0;
        for (const WindowEvents& window : *windows) {
            for (std::size_t k = 0; k < window.events.size(); ++k) {
                const Event& event = window.events[k];
                if (k > 0) {
                    EXPECT_LE(window.events[k - 1].offset, event.offset);
                }
                EXPECT_GE(event.offset, 0.0);
                EXPECT_LT(event.offset, window.length);
                const Result<Place> place = sky.Observe(c.site, c.target, event.utc);
                ASSERT_TRUE(place.ok());
                // 0.01 s of the fastest motion here (the Moon: 15.5" per s).
                const double slack = 0.01 * 16.0 * ERFA_DAS2R + 2.0 * kMas;
                if (event.kind == EventKind::UpperTransit || event.kind == EventKind::LowerTransit) {
                    const double target = event.kind == EventKind::UpperTransit ? 0.0 : ERFA_DPI;
                    EXPECT_LT(AngleBetween(place->hourAngle, target), slack * 2.0);
                    EXPECT_LT(AngleBetween(place->altitude, event.altitude), 1e3 * kMas);
                    continue;
                }
                ++crossings;
                const double threshold =
                    event.threshold < 0 ? options.horizon.altitude : options.thresholds[static_cast<std::size_t>(event.threshold)];
                const double limb = event.threshold < 0 && disc ? place->semidiameter : 0.0;
                EXPECT_LT(std::fabs(place->altitude + limb - threshold), slack) << static_cast<int>(event.kind);
                EXPECT_LT(AngleBetween(place->azimuth, event.azimuth), 1e3 * kMas);
            }
            EXPECT_EQ(window.state, Visibility::Rises);
        }
        EXPECT_GE(crossings, 6);
    }
}

// The chart: 50 objects over a night at 2-minute steps, each sample the
// observed place within 1 mas.
TEST(Sky, TrackIsTheObservedPlace)
{
    Sky sky;
    Site site = SiteAt(28.76, -17.88, 2396.0);
    site.weather = Weather{780.0, 8.0, 0.3, 0.55};
    std::vector<Target> targets = {Body::Sun, Body::Moon, Body::Jupiter};
    for (int k = 0; k < 47; ++k)
        targets.emplace_back(Star{k * 0.13, -1.2 + k * 0.05});
    const Instant start = At(2027, 1, 2, 19, 0, 0.0);
    const int count = 361;
    const double step = 2.0 / 1440.0;
    std::vector<Sky::AltAz> chart;
    ASSERT_TRUE(sky.Track(site, targets, start, step, count, chart).ok());
    ASSERT_EQ(chart.size(), targets.size() * count);
    for (std::size_t j = 0; j < targets.size(); j += 7)
        for (int i = 0; i < count; i += 60) {
            const Sky::AltAz& sample = chart[j * count + static_cast<std::size_t>(i)];
            const Result<Place> place = sky.Observe(site, targets[j], Instant{start.utc1, start.utc2 + i * step});
            ASSERT_TRUE(place.ok());
            EXPECT_LT(AngleBetween(sample.altitude, place->altitude), 1.0 * kMas) << j << " " << i;
            EXPECT_LT(AngleBetween(sample.azimuth, place->azimuth) * std::cos(place->altitude), 1.0 * kMas)
                << j << " " << i;
        }
}

// Bennett's refraction as almanacs scale it: 34.4' at the horizon at
// 1010 hPa and 10 deg C, the same at -1 degree and below, none without air,
// and never negative up to the zenith.
TEST(Sky, HorizonRefraction)
{
    const Weather air{1010.0, 10.0, 0.5, 0.55};
    const double arcmin = ERFA_DD2R / 60.0;
    EXPECT_NEAR(HorizonRefraction(0.0, air) / arcmin, 34.47, 0.01);
    EXPECT_NEAR(HorizonRefraction(0.0, Weather{1013.25, 15.0, 0.5, 0.55}) / arcmin, 34.0, 0.1);
    EXPECT_EQ(HorizonRefraction(-5.0 * ERFA_DD2R, air), HorizonRefraction(-1.0 * ERFA_DD2R, air));
    EXPECT_EQ(HorizonRefraction(0.0, Weather{}), 0.0);
    for (double degrees = 0.0; degrees <= 90.0; degrees += 0.5)
        EXPECT_GE(HorizonRefraction(degrees * ERFA_DD2R, air), 0.0) << degrees;
    EXPECT_NEAR(HorizonRefraction(45.0 * ERFA_DD2R, air) / arcmin, 0.99, 0.02);
}

// One error style: a Result with its code, for arguments and for dates.
TEST(Sky, Errors)
{
    Sky sky;
    const Result<Place> farSouth = sky.Observe(SiteAt(-91.0, 0.0), Body::Sun, At(2027, 1, 1, 0, 0, 0.0));
    ASSERT_FALSE(farSouth.ok());
    EXPECT_EQ(farSouth.error().code, ErrorCode::InvalidArgument);

    const Result<Instant> notADate = Instant::FromCalendar(2027, 2, 30, 0, 0, 0.0);
    ASSERT_FALSE(notADate.ok());
    EXPECT_EQ(notADate.error().code, ErrorCode::InvalidArgument);
    EXPECT_FALSE(Instant::FromCalendar(2027, 1, 1, 23, 59, 60.5).ok());  // no leap second then

    const Result<Place> tooEarly = sky.Observe(SiteAt(0, 0), Body::Sun, Instant{-1e9, 0.0});
    ASSERT_FALSE(tooEarly.ok());
    EXPECT_EQ(tooEarly.error().code, ErrorCode::DateOutsideModel);

    // A table of Earth orientation that ends: the windows past it fail on
    // their own, the others are searched.
    auto table = std::make_shared<tavik::EarthOrientation>();
    std::string text, error;
    // A C04 table of eleven days; each line's date must be its MJD's.
    for (int mjd = 61400; mjd <= 61410; ++mjd) {
        int y, m, d;
        double f;
        ASSERT_EQ(eraJd2cal(2400000.5, mjd, &y, &m, &d, &f), 0);
        text += std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d) + " " + std::to_string(mjd) +
                " 0.1 0.3 -0.05 0 0 0 0 0 0 0\n";
    }
    ASSERT_TRUE(tavik::EarthOrientation::Parse(text, "table", *table, error)) << error;
    Sky withTable(Orientation{table, {}});
    std::vector<int> failed;
    const Status status = withTable.Events(
        SiteAt(50, 10), Body::Sun, Days{2400000.5 + 61401, 0.0, 8}, {},
        [&](int window, const Result<const WindowEvents*>& events) {
            if (!events.ok()) {
                EXPECT_EQ(events.error().code, ErrorCode::NoEarthOrientation);
                failed.push_back(window);
            }
        });
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(failed, (std::vector<int>{7}));  // its frames reach the day after the window after it
    EXPECT_FALSE(withTable.Events(SiteAt(50, 10), Body::Sun, Days{2461480.5, 0.0, 0}).ok());
}

}  // namespace

namespace {

// The upper limb's height above the standard horizon on the exact model
// (Observe at the instant; a planet's semidiameter is 0).
double LimbAboveHorizon(Sky& sky, const Site& site, Body body, Instant at)
{
    const Result<Place> place = sky.Observe(site, body, at);
    EXPECT_TRUE(place.ok());
    return place->altitude + place->semidiameter - Horizon{}.altitude;
}

struct Crossing {
    double utc;  // utc1 + utc2 (days)
    bool rising;
};

// A year of the Moon's rises and sets near the poles (75 to 89 degrees,
// north and south, and the row 86.93 N that set 223 s late; and Venus at
// 88.6 S, whose set came 135 s late once in 864 windows), where its own
// motion is as fast as the sky's turning and its lowest and highest points
// lie hours from the meridian: every crossing a bisection of the exact
// model finds (sampled every 4 minutes, bisected to 1 ms) is found within
// 1 s, and every crossing found is one (the limb on either side of the
// horizon half a second before and after it).  The events do not depend on
// where the windows start.
TEST(Sky, AYearOfRisesAndSetsNearThePoles)
{
    const std::pair<double, Body> cases[] = {{75.0, Body::Moon},    {80.0, Body::Moon},  {83.0, Body::Moon},
                                             {86.0, Body::Moon},    {86.9309, Body::Moon}, {88.0, Body::Moon},
                                             {-84.0, Body::Moon},   {-87.0, Body::Moon}, {-89.0, Body::Moon},
                                             {-88.6, Body::Venus}};
    const double date = 2455197.5;  // 2010-01-01
    const int windows = 365;
    for (const auto& [latitude, body] : cases) {
        SCOPED_TRACE(latitude);
        Sky sky;
        const Site site = SiteAt(latitude, -133.7203);
        std::vector<Crossing> reference;
        const double step = 4.0 / 1440.0;
        double before = LimbAboveHorizon(sky, site, body, Instant{date, 0.0});
        for (double t = step; t < windows; t += step) {
            const double now = LimbAboveHorizon(sky, site, body, Instant{date, t});
            if ((now > 0.0) != (before > 0.0)) {
                double low = t - step, high = t;
                while ((high - low) * 86400.0 > 0.001) {
                    const double mid = 0.5 * (low + high);
                    ((LimbAboveHorizon(sky, site, body, Instant{date, mid}) > 0.0) == (now > 0.0) ? high : low) = mid;
                }
                reference.push_back({date + 0.5 * (low + high), now > 0.0});
            }
            before = now;
        }
        std::vector<Crossing> found[2];
        const double clocks[2] = {0.0, 0.37};
        for (int run = 0; run < 2; ++run) {
            const Status status = sky.Events(site, body, Days{date, clocks[run], windows}, {},
                                             [&](int, const Result<const WindowEvents*>& events) {
                                                 ASSERT_TRUE(events.ok());
                                                 for (const Event& event : (*events)->events)
                                                     if (event.kind == EventKind::Rise || event.kind == EventKind::Set)
                                                         found[run].push_back({event.utc.utc1 + event.utc.utc2,
                                                                               event.kind == EventKind::Rise});
                                             });
            ASSERT_TRUE(status.ok());
        }
        // Every reference crossing found, within 1 s, the same way.
        std::size_t matched = 0;
        for (const Crossing& r : reference) {
            const Crossing* nearest = nullptr;
            for (const Crossing& f : found[0])
                if (nearest == nullptr || std::fabs(f.utc - r.utc) < std::fabs(nearest->utc - r.utc))
                    nearest = &f;
            ASSERT_NE(nearest, nullptr);
            if (r.utc > date + clocks[1] && r.utc < date + windows - 1.0) {
                EXPECT_LT(std::fabs(nearest->utc - r.utc) * 86400.0, 1.0) << "reference at " << r.utc;
                EXPECT_EQ(nearest->rising, r.rising) << r.utc;
                ++matched;
            }
        }
        EXPECT_GT(matched, 0u);
        // Every crossing found is one; the two runs agree (but at their ends).
        for (const Crossing& f : found[0]) {
            const double low = LimbAboveHorizon(sky, site, body, Instant{f.utc - 0.5 / 86400.0, 0.0});
            const double high = LimbAboveHorizon(sky, site, body, Instant{f.utc + 0.5 / 86400.0, 0.0});
            EXPECT_EQ(low < 0.0 && high > 0.0, f.rising) << f.utc;
            EXPECT_EQ(low > 0.0 && high < 0.0, !f.rising) << f.utc;
        }
        std::size_t shared = 0;
        for (const Crossing& f : found[0]) {
            if (!(f.utc > date + clocks[1] && f.utc < date + windows))
                continue;
            ++shared;
            bool same = false;
            for (const Crossing& g : found[1])
                same = same || (std::fabs(g.utc - f.utc) * 86400.0 < 0.01 && g.rising == f.rising);
            EXPECT_TRUE(same) << f.utc;
        }
        EXPECT_GT(shared, 0u);
        std::printf("%s at latitude %g: %zu reference crossings, %zu found\n", tavik::BodyName(body), latitude,
                    reference.size(), found[0].size());
    }
}

}  // namespace
