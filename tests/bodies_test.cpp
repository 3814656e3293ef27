// The Sun, the Moon and the planets (ObserveBody) through the observed-place
// model (ObservedPlace::Observe) against Astropy 5.2's get_body(...,
// ephemeris='builtin') in AltAz without refraction, UT1 = UTC and no polar
// motion on both sides; the names the RA field takes.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "sky/bodies.h"
#include "sky/observed.h"

namespace {

using tavik::Body;

struct Expected {
    Body body;
    double utc1, utc2;   // UTC, two-part quasi Julian Date
    double elong, phi;   // degrees
    double height;       // m
    double alt, az;      // Astropy's (degrees)
};

// Made by tests/bodies_astropy.py --fixture (Debian python3-astropy 5.2.1,
// offline): four instants and sites for every body, then Venus in transit
// and near inferior conjunction (where the light deflection of a near body
// differs most from a star's), the Moon at the north pole and the Sun at
// the south pole.
constexpr Expected kAstropy[] = {
    {Body::Sun, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 4.0708372251, 240.9116471831},
    {Body::Sun, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, -20.7193353757, 306.8383494091},
    {Body::Sun, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, 14.3897081074, 223.3192952468},
    {Body::Sun, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 64.0244132208, 49.6772600060},
    {Body::Moon, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, -39.0507663854, 277.8497348566},
    {Body::Moon, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, 51.1500186769, 219.2754283132},
    {Body::Moon, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, -14.2502513889, 8.0865747687},
    {Body::Moon, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, -45.0774873520, 143.4423483613},
    {Body::Mercury, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, -3.7194873526, 244.0721307485},
    {Body::Mercury, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, -39.7350806382, 330.2915123543},
    {Body::Mercury, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, 16.2150021385, 243.4446307790},
    {Body::Mercury, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 64.4620726417, 54.5629716107},
    {Body::Venus, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, -28.1981144367, 263.2936188232},
    {Body::Venus, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, -44.2582448528, 342.0827661344},
    {Body::Venus, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, 13.4757413848, 261.1675904109},
    {Body::Venus, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 48.5909877661, 85.9223443557},
    {Body::Mars, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 42.9834942218, 210.0848427121},
    {Body::Mars, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, 45.4609314740, 154.6565425818},
    {Body::Mars, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, -8.8123943269, 127.2024591761},
    {Body::Mars, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, -63.7658123819, 210.3263777918},
    {Body::Jupiter, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 54.5415788240, 118.4690970654},
    {Body::Jupiter, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, 45.2151094084, 162.0079732099},
    {Body::Jupiter, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, 15.4702070863, 250.4087991474},
    {Body::Jupiter, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 62.5867323128, 359.8764420030},
    {Body::Saturn, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 44.4174186388, 100.8972266947},
    {Body::Saturn, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, -7.9159356930, 292.1778103837},
    {Body::Saturn, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, -11.2125924484, 114.2940090955},
    {Body::Saturn, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 63.7262626788, 20.5870687319},
    {Body::Uranus, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 32.8892170999, 221.1930895018},
    {Body::Uranus, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, 28.7591844753, 261.1200554050},
    {Body::Uranus, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, -13.9113526641, 35.3067023907},
    {Body::Uranus, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, -65.3121402365, 200.6766080447},
    {Body::Neptune, 2451545.0, 0.25, -17.8816, 28.7606, 2396.0, 23.7171143917, 229.3744449509},
    {Body::Neptune, 2461480.5, 0.802, 24.9384, 60.1699, 15.0, -15.8304278174, 300.2740183107},
    {Body::Neptune, 2433282.5, 0.411, 166.6681, -77.8463, 10.0, -4.2077421949, 141.4941455681},
    {Body::Neptune, 2488000.5, 0.63, -70.7345, -30.2407, 2700.0, 48.1652692734, 326.9159082536},
    {Body::Venus, 2456084.5, 0.062, -155.4681, 19.8207, 4205.0, 46.0800650116, 282.7182088138},
    {Body::Venus, 2459003.5, 0.738, 151.2093, -33.8688, 0.0, -39.0012086814, 86.5672131731},
    {Body::Moon, 2460000.5, 0.5, 0.0, 90.0, 0.0, 16.2803319315, 112.6065402708},
    {Body::Sun, 2460846.5, 0.5, 45.0, -90.0, 2835.0, -23.4392344383, 315.4096176550},
};

// Arcsec.  The two agree to a milliarcsecond, except that Astropy deflects
// the Sun's own light as if the Sun were a body seen past the Sun where it
// was at reception (eraLd with the direction of the Sun's light-time
// displacement, some 6 km), and tavik does not deflect it: a few
// milliarcseconds at these instants, up to 0.4 arcsec at others.
double Tolerance(Body body)
{
    return body == Body::Sun ? 0.02 : 0.005;
}

TEST(Bodies, ObservedPlacesAgreeWithAstropy)
{
    for (const Expected& e : kAstropy) {
        SCOPED_TRACE(std::string(tavik::BodyName(e.body)) + " at " + std::to_string(e.utc1 + e.utc2) +
                     ", latitude " + std::to_string(e.phi));
        tavik::PreciseSettings settings;
        settings.height = e.height;
        tavik::ObservedPlace place(settings);
        ASSERT_GE(place.Prepare(e.utc1, e.utc2, e.elong * ERFA_DD2R, e.phi * ERFA_DD2R), 0);  // +1: a dubious year
        double tt1, tt2;
        place.PreparedTT(tt1, tt2);
        const tavik::BodyDirection d = tavik::ObserveBody(e.body, tt1, tt2, place.ObserverBarycentric());
        double alt, az;
        place.Observe(d.rc, d.dc, alt, az);
        const double dalt = (alt - e.alt) * 3600.0;
        const double daz = std::remainder(az - e.az, 360.0) * 3600.0 * std::cos(e.alt * ERFA_DD2R);
        EXPECT_LT(std::fabs(dalt), Tolerance(e.body)) << "altitude (arcsec)";
        EXPECT_LT(std::fabs(daz), Tolerance(e.body)) << "azimuth times cos(altitude) (arcsec)";
    }
}

// The overload that takes the Earth from the prepared model (interpolated)
// gives the direction of the one that evaluates eraEpv00, to 1e-4 arcsec.
TEST(Bodies, PreparedPlaceGivesTheSameDirection)
{
    tavik::ObservedPlace place(tavik::PreciseSettings{});
    for (const Expected& e : kAstropy) {
        ASSERT_GE(place.Prepare(e.utc1, e.utc2, e.elong * ERFA_DD2R, e.phi * ERFA_DD2R), 0);
        double tt1, tt2;
        place.PreparedTT(tt1, tt2);
        const tavik::BodyDirection exact = tavik::ObserveBody(e.body, tt1, tt2, place.ObserverBarycentric());
        const tavik::BodyDirection fast = tavik::ObserveBody(e.body, place);
        double a[3], b[3];
        eraS2c(exact.rc, exact.dc, a);
        eraS2c(fast.rc, fast.dc, b);
        EXPECT_LT(eraSepp(a, b) * ERFA_DR2AS, 1e-4) << tavik::BodyName(e.body) << " at " << e.utc1 + e.utc2;
        EXPECT_NEAR(fast.distance, exact.distance, 1e-9 * exact.distance);
        EXPECT_NEAR(fast.semidiameter, exact.semidiameter, 1e-9 * exact.semidiameter);
    }
}

// Semidiameters over a year from a site at the equator: the Sun's between
// perihelion's and aphelion's (15.73' to 16.27'), the Moon's between apogee's
// and perigee's seen from the Earth's centre (14.7' to 16.8') made up to
// 1.7 % larger overhead and smaller at the horizon; planets none.
TEST(Bodies, Semidiameters)
{
    tavik::ObservedPlace place(tavik::PreciseSettings{});
    double sunMin = 1e9, sunMax = 0, moonMin = 1e9, moonMax = 0;
    for (int hour = 0; hour < 366 * 24; hour += 5) {
        ASSERT_GE(place.Prepare(2461041.5, hour / 24.0, 0.0, 0.0), 0);
        const double sun = tavik::ObserveBody(Body::Sun, place).semidiameter * ERFA_DR2D * 60.0;
        const double moon = tavik::ObserveBody(Body::Moon, place).semidiameter * ERFA_DR2D * 60.0;
        sunMin = std::min(sunMin, sun);
        sunMax = std::max(sunMax, sun);
        moonMin = std::min(moonMin, moon);
        moonMax = std::max(moonMax, moon);
        EXPECT_EQ(tavik::ObserveBody(Body::Jupiter, place).semidiameter, 0.0);
    }
    EXPECT_NEAR(sunMin, 15.73, 0.01);
    EXPECT_NEAR(sunMax, 16.26, 0.01);
    EXPECT_GT(moonMin, 14.4);
    EXPECT_LT(moonMin, 14.7);
    EXPECT_GT(moonMax, 16.6);
    EXPECT_LT(moonMax, 17.1);
}

// Far from the ephemerides' years every body still has a finite direction,
// and an instant that is not a number gives one that is not either (in
// bounded time: the light-time and Kepler iterations have their limits).
TEST(Bodies, AnyInstantEndsWithoutFault)
{
    const double observer[3] = {-0.18, 0.89, 0.39};
    for (double jd : {0.0, 1e6, ERFA_DJ00, 5373484.0 /* 9999 AD */}) {
        for (int i = 0; i < 9; ++i) {
            const tavik::BodyDirection d = tavik::ObserveBody(static_cast<Body>(i), jd, 0.0, observer);
            EXPECT_TRUE(std::isfinite(d.rc) && std::isfinite(d.dc) && d.distance > 0.0)
                << tavik::BodyName(static_cast<Body>(i)) << " at JD " << jd;
        }
    }
    const double nan = std::nan("");
    const tavik::BodyDirection d = tavik::ObserveBody(Body::Mars, ERFA_DJ00, nan, observer);
    EXPECT_TRUE(std::isnan(d.rc) || std::isnan(d.dc));
}

// The RA field's names: in any case, nothing around them.
TEST(Bodies, Names)
{
    const char* names[] = {"sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"};
    for (int i = 0; i < 9; ++i) {
        const auto body = tavik::BodyFromName(names[i]);
        ASSERT_TRUE(body.has_value()) << names[i];
        EXPECT_EQ(static_cast<int>(*body), i);
        EXPECT_STREQ(tavik::BodyName(*body), names[i]);
    }
    using namespace std::string_view_literals;
    EXPECT_EQ(tavik::BodyFromName("Sun"), tavik::Body::Sun);
    EXPECT_EQ(tavik::BodyFromName("MOON"), tavik::Body::Moon);
    EXPECT_EQ(tavik::BodyFromName("Jupiter"), tavik::Body::Jupiter);
    for (std::string_view other : {""sv, " sun"sv, "sun "sv, "su"sv, "suns"sv, "earth"sv, "pluto"sv,
                                   "moon\0"sv, "12"sv, "luna"sv}) {
        EXPECT_FALSE(tavik::BodyFromName(other).has_value()) << "\"" << other << "\"";
    }
}

}  // namespace
