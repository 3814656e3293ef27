// The observed-place model with its slow terms from the table against the
// same model with them from ERFA at every instant (eraApco13's way): stars,
// the Sun, the Moon and a planet, and the sidereal time, at both sides of
// every edge of the table's intervals, inside them, on leap-second days,
// and at the poles and the horizon.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "sky/bodies.h"
#include "sky/observed.h"
#include "tables/slow_terms_layout.h"

namespace {

using tavik::ObservedDirection;
using tavik::ObservedPlace;

constexpr double kMasPerRadian = ERFA_DR2AS * 1e3;

// The bound the model states against ERFA: 1e-4 mas, 1e-10 h; for the
// bodies of the solar system 1.5e-4 mas from 1900 to 2100 and 3e-4 mas
// beyond, set by eraEpv00's own rounding of the Earth's position, which
// grows away from 2000 to 3e-13 au (two evaluations 0.1 s apart differ by
// as much less the motion): it moves the Sun by 0.06 microarcsecond and a
// planet at 0.4 au by 2.5 times that.
constexpr double kPlaceLimitMas = 1e-4;
constexpr double kInnerBodyLimitMas = 1.5e-4;
constexpr double kOuterBodyLimitMas = 3e-4;
constexpr double kSiderealLimitHours = 1e-10;
constexpr double kInnerDays = 36525.0;  // 1900 to 2100: J2000.0 +- a century

struct Pair {
    ObservedPlace table{tavik::PreciseSettings{}};
    ObservedPlace erfa{tavik::PreciseSettings{}};
    // The largest differences: stars, bodies from 1900 to 2100 and beyond
    // (mas), sidereal time (h).
    double star = 0.0, body = 0.0, outerBody = 0.0, sidereal = 0.0;
    long instants = 0;

    Pair() { erfa.SetTabulated(false); }

    static double Separation(const ObservedDirection& a, const ObservedDirection& b)
    {
        // Altitude and azimuth as a direction, then the declination and right
        // ascension: the angle between each pair of directions.
        double p[3], q[3];
        eraS2c(a.azimuth * ERFA_DD2R, a.altitude * ERFA_DD2R, p);
        eraS2c(b.azimuth * ERFA_DD2R, b.altitude * ERFA_DD2R, q);
        double worst = eraSepp(p, q);
        eraS2c(a.rightAscension, a.declination, p);
        eraS2c(b.rightAscension, b.declination, q);
        worst = std::max(worst, eraSepp(p, q));
        eraS2c(a.hourAngle, a.declination, p);
        eraS2c(b.hourAngle, b.declination, q);
        return std::max(worst, eraSepp(p, q)) * kMasPerRadian;
    }

    // One instant and site: a few stars, the Sun, the Moon and Mars.
    void At(double utc1, double utc2, double elong, double phi, std::mt19937_64& random)
    {
        const int a = table.Prepare(utc1, utc2, elong, phi);
        const int b = erfa.Prepare(utc1, utc2, elong, phi);
        ASSERT_EQ(a, b);
        ASSERT_GE(a, 0);
        ++instants;
        double d = std::fabs(table.SiderealHours() - erfa.SiderealHours());
        sidereal = std::max(sidereal, std::min(d, 24.0 - d));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int k = 0; k < 4; ++k) {
            // The last one at the site's zenith (the azimuth turns fastest).
            const double rc = k < 3 ? 2 * ERFA_DPI * u(random) : eraAnp(erfa.Prepared().eral);
            const double dc = k < 3 ? std::asin(2 * u(random) - 1) : phi;
            ObservedDirection x, y;
            table.ObserveEquatorial(rc, dc, x);
            erfa.ObserveEquatorial(rc, dc, y);
            star = std::max(star, Separation(x, y));
        }
        double tt1, tt2;
        table.PreparedTT(tt1, tt2);
        const bool inner = std::fabs((tt1 - ERFA_DJ00) + tt2) <= kInnerDays;
        for (tavik::Body which : {tavik::Body::Sun, tavik::Body::Moon, tavik::Body::Mars}) {
            const tavik::BodyDirection p = tavik::ObserveBody(which, table);
            const tavik::BodyDirection q = tavik::ObserveBody(which, erfa);
            ObservedDirection x, y;
            table.ObserveEquatorial(p.rc, p.dc, x);
            erfa.ObserveEquatorial(q.rc, q.dc, y);
            double& worst = inner ? body : outerBody;
            worst = std::max(worst, Separation(x, y));
        }
    }

    void Expect(const char* name) const
    {
        std::printf("%s: %ld instants, worst: stars %.3g mas, bodies %.3g mas (1900-2100) %.3g mas (beyond), "
                    "sidereal time %.3g h\n",
                    name, instants, star, body, outerBody, sidereal);
        EXPECT_LE(star, kPlaceLimitMas);
        EXPECT_LE(body, kInnerBodyLimitMas);
        EXPECT_LE(outerBody, kOuterBodyLimitMas);
        EXPECT_LE(sidereal, kSiderealLimitHours);
    }
};

// UTC of a TT a little before or after a given one (the offset is some 30
// to 70 s over the table's span; an edge is met within it).
void UtcNearTT(double ttDays, double& utc1, double& utc2)
{
    double tai1, tai2;
    eraTttai(ERFA_DJ00, ttDays, &tai1, &tai2);
    ASSERT_GE(eraTaiutc(tai1, tai2, &utc1, &utc2), 0);
}

TEST(ObservedTable, AgreesWithErfaAtEveryIntervalEdgeAndInside)
{
    using namespace tavik::slowtable;
    Pair pair;
    std::mt19937_64 random(28);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int n = 0; n < kIntervals; ++n) {
        const double start = kStartDay + n * kIntervalDays;
        for (const double at : {start - 1e-7, start + 1e-7, start + kIntervalDays * u(random)}) {
            if (at < kStartDay)
                continue;
            // Sites from pole to pole, every tenth at a pole.
            const double phi = n % 10 == 0 ? (n % 20 == 0 ? 1 : -1) * ERFA_DPI / 2 : std::asin(2 * u(random) - 1);
            double utc1, utc2;
            UtcNearTT(at, utc1, utc2);
            pair.At(utc1, utc2, 2 * ERFA_DPI * u(random) - ERFA_DPI, phi, random);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    pair.Expect("interval edges");
}

TEST(ObservedTable, AgreesWithErfaAcrossLeapSeconds)
{
    Pair pair;
    std::mt19937_64 random(60);
    // The last seconds of leap-second days and the first of the day after.
    const int days[][3] = {{1972, 6, 30}, {1982, 6, 30}, {1998, 12, 31}, {2016, 12, 31}};
    for (const auto& d : days) {
        for (const double sec : {58.5, 59.999, 60.0, 60.25, 60.999}) {
            double utc1, utc2;
            ASSERT_EQ(eraDtf2d("UTC", d[0], d[1], d[2], 23, 59, sec, &utc1, &utc2), 0);
            for (const double phi : {0.7, -ERFA_DPI / 2, ERFA_DPI / 2})
                pair.At(utc1, utc2, -1.2, phi, random);
        }
        int y, m, day;
        double f;
        double next1, next2, utc1, utc2;
        ASSERT_EQ(eraDtf2d("UTC", d[0], d[1], d[2], 12, 0, 0.0, &utc1, &utc2), 0);
        ASSERT_EQ(eraJd2cal(utc1, utc2 + 1.0, &y, &m, &day, &f), 0);
        ASSERT_EQ(eraDtf2d("UTC", y, m, day, 0, 0, 0.001, &next1, &next2), 0);
        pair.At(next1, next2, 2.9, 0.3, random);
    }
    pair.Expect("leap seconds");
}

// Beyond the table the model is ERFA's, to the bit.
TEST(ObservedTable, BeyondTheSpanIsErfaItself)
{
    Pair pair;
    for (const int year : {1650, 1799, 2200, 2400}) {
        double utc1, utc2;
        ASSERT_EQ(eraDtf2d("UTC", year, year == 1799 ? 1 : 6, 1, 3, 0, 0.0, &utc1, &utc2), 1);  // dubious year
        ASSERT_EQ(pair.table.Prepare(utc1, utc2, 0.4, 0.6), pair.erfa.Prepare(utc1, utc2, 0.4, 0.6));
        EXPECT_EQ(pair.table.SiderealHours(), pair.erfa.SiderealHours()) << year;
        ObservedDirection x, y;
        pair.table.ObserveEquatorial(1.0, 0.5, x);
        pair.erfa.ObserveEquatorial(1.0, 0.5, y);
        EXPECT_EQ(x.altitude, y.altitude) << year;
        EXPECT_EQ(x.azimuth, y.azimuth) << year;
        EXPECT_EQ(pair.table.Counters().tabulated, 0u);
    }
}

}  // namespace
