// The table of slow terms against ERFA: every term at both sides of every
// interval edge and inside every interval, over the whole span.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "tables/slow_terms.h"
#include "tables/slow_terms_layout.h"

namespace {

using tavik::SlowTerms;

// The largest difference of each kind of term, as a fraction of its limit.
struct Worst {
    const char* name;
    double limit;
    double worst = 0.0;
    // Holds what the caller passes as `tt`: here the second part of the split date, which Expect
    // prints as an MJD.
    double at = 0.0;
    void Add(double difference, double tt)
    {
        // A ratio puts quantities with different units on one scale: 1e-13 rad against a limit of
        // 2e-13 gives 0.5, and 1.0 is exactly at the limit.
        const double ratio = std::fabs(difference) / limit;
        if (!(ratio <= worst)) {
            worst = ratio;
            at = tt;
        }
    }
};

// One object has to live through the whole sweep: At only raises the running worst of each kind,
// and Expect judges them once at the end.
struct Comparison {
    // The limits slow_terms.h states.
    Worst angles{"X, Y, s (rad)", 2e-13};
    Worst eo{"EO (rad)", 2e-12};
    Worst heliocentric{"Earth heliocentric (au)", 7e-13};
    Worst sun{"Sun barycentric (au)", 1e-13};
    Worst heliocentricVelocity{"Earth heliocentric velocity (au/d)", 3e-11};
    Worst sunVelocity{"Sun barycentric velocity (au/d)", 1e-12};
    Worst tdb{"TDB - TT (s)", 1e-9};

    // TT as eraUtctai and eraTaitt split it (MJD zero point and fraction).
    void At(double days)
    {
        // `days` counts from J2000.0 and ERFA_DJ00 is 2451545.0, so days = 0 gives tt2 = 51544.5.
        const double tt1 = 2400000.5, tt2 = (ERFA_DJ00 - 2400000.5) + days;
        SlowTerms table, erfa;
        // A failed ASSERT leaves only At, not the test that called it, so the caller has to look
        // for the fatal failure itself.
        ASSERT_TRUE(tavik::TabulatedSlowTerms(tt1, tt2, table)) << days;
        tavik::ErfaSlowTerms(tt1, tt2, erfa);
        angles.Add(table.x - erfa.x, tt2);
        angles.Add(table.y - erfa.y, tt2);
        angles.Add(table.s - erfa.s, tt2);
        eo.Add(table.eo - erfa.eo, tt2);
        tdb.Add(table.tdbMinusTt - erfa.tdbMinusTt, tt2);
        for (int i = 0; i < 3; ++i) {
            heliocentric.Add(table.earthHeliocentric[i] - erfa.earthHeliocentric[i], tt2);
            // Earth from the barycentre minus Earth from the Sun is the Sun from the barycentre,
            // so the Sun's part is held to its own, tighter limit.
            sun.Add((table.earthBarycentric[i] - table.earthHeliocentric[i]) -
                        (erfa.earthBarycentric[i] - erfa.earthHeliocentric[i]),
                    tt2);
            heliocentricVelocity.Add(table.earthHeliocentricVelocity[i] - erfa.earthHeliocentricVelocity[i], tt2);
            sunVelocity.Add((table.earthBarycentricVelocity[i] - table.earthHeliocentricVelocity[i]) -
                                (erfa.earthBarycentricVelocity[i] - erfa.earthHeliocentricVelocity[i]),
                            tt2);
        }
    }

    void Expect() const
    {
        // EXPECT_LE does not stop the loop, so each kind is printed even when an earlier one is
        // over its limit.
        for (const Worst* w : {&angles, &eo, &heliocentric, &sun, &heliocentricVelocity, &sunVelocity, &tdb}) {
            std::printf("%-36s worst %.3f of %.1e (MJD %.6f)\n", w->name, w->worst, w->limit, w->at);
            EXPECT_LE(w->worst, 1.0) << w->name << " at MJD " << w->at;
        }
    }
};

TEST(SlowTerms, TableIsWholeAndRead)
{
    EXPECT_EQ(tavik::TabulatedSlowTermsBytes(), tavik::slowtable::kTableBytes);
}

TEST(SlowTerms, WithinLimitsOfErfaOverTheWholeSpan)
{
    using namespace tavik::slowtable;
    Comparison c;
    // The fixed seed makes a rerun with the same library visit the same days.
    std::mt19937_64 random(28);
    std::uniform_real_distribution<double> inside(0.0, 1.0);
    const double edge = 1e-7;  // days (about 9 ms) either side of an edge
    for (int n = 0; n < kIntervals; ++n) {
        const double start = kStartDay + n * kIntervalDays;
        // Just before the first interval lies outside the span, where the lookup returns false and
        // At would fail.
        if (n > 0)
            c.At(start - edge);
        c.At(start);
        c.At(start + edge);
        for (int k = 0; k < 3; ++k)
            c.At(start + kIntervalDays * inside(random));
        // Ends the sweep at the first date the table refuses.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Stops short of the end because the span is half-open: the next test expects `last` itself to
    // be refused.
    c.At(kEndDay - edge);
    c.Expect();
}

TEST(SlowTerms, OutsideTheSpanIsLeftToErfa)
{
    double first, last;
    tavik::TabulatedSlowTermsSpan(first, last);
    EXPECT_LE(first, 2378496.5);  // 1800 January 1
    EXPECT_GE(last, 2524593.5);   // 2200 January 1
    SlowTerms out{};
    out.x = 7.0;
    EXPECT_TRUE(tavik::TabulatedSlowTerms(first, 0.0, out));
    // The successful call overwrote x, so the marker is set again to show that a refused date
    // leaves `out` untouched.
    out.x = 7.0;
    for (double tt : {first - 1e-6, last, last + 1.0, 0.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(tavik::TabulatedSlowTerms(tt, 0.0, out)) << tt;
        EXPECT_EQ(out.x, 7.0);
    }
    // The split of the date does not matter.
    SlowTerms a, b;
    // Both calls name 2452779.25, which a double holds exactly, so the tolerances cover only
    // rounding inside the lookup.
    ASSERT_TRUE(tavik::TabulatedSlowTerms(ERFA_DJ00, 1234.25, a));
    ASSERT_TRUE(tavik::TabulatedSlowTerms(ERFA_DJ00 + 1234.25, 0.0, b));
    EXPECT_NEAR(a.x, b.x, 1e-15);
    EXPECT_NEAR(a.earthHeliocentric[0], b.earthHeliocentric[0], 1e-13);
}

}  // namespace
