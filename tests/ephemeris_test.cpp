// The DE405 reader (Ephemeris): its file's checks, the series' continuity
// across records and sub-intervals, velocities against the positions, and
// the Earth against ERFA's eraEpv00 over the span (a wrong item, record or
// time origin would be far off).  The places it gives observers are
// compared with skyfield in bodies_skyfield.py and events_skyfield.py.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sky/ephemeris.h"

namespace {

using tavik::Ephemeris;
using tavik::EphemerisItem;

std::shared_ptr<const Ephemeris> Installed()
{
    std::string error;
    auto ephemeris = Ephemeris::Open(TAVIK_DE405_FILE, error);
    EXPECT_NE(ephemeris, nullptr) << error;
    return ephemeris;
}

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

constexpr double kKmPerAu = ERFA_DAU / 1000.0;

TEST(Ephemeris, SpanIsDebiansTable)
{
    const auto ephemeris = Installed();
    ASSERT_NE(ephemeris, nullptr);
    EXPECT_EQ(ephemeris->FirstJd(), 2436912.5);  // 1959-12-10
    EXPECT_EQ(ephemeris->LastJd(), 2473488.5);   // 2060-01-30
    EXPECT_FALSE(ephemeris->Covers(2436912.5, 0.5));
    EXPECT_TRUE(ephemeris->Covers(2436912.5, 1.0));
    EXPECT_TRUE(ephemeris->Covers(2473488.5, -1.0));
    EXPECT_FALSE(ephemeris->Covers(2473488.5, -0.5));
    EXPECT_FALSE(ephemeris->Covers(std::nan(""), 0.0));
}

// Every item continuous in position and velocity where one series hands
// over to the next (JPL fits them so: well below a metre and a mm/s), at
// record ends and at the sub-interval boundaries inside records (the Moon's
// every 4 days, the Sun's every 16); a sub-interval taken from the wrong
// place would jump by thousands of km.
TEST(Ephemeris, SeriesJoinAtBoundaries)
{
    const auto ephemeris = Installed();
    ASSERT_NE(ephemeris, nullptr);
    const double first = ephemeris->FirstJd();
    for (int item = 0; item <= static_cast<int>(EphemerisItem::Sun); ++item) {
        for (const double days : {32.0, 36.0, 40.0, 48.0, 64.0, 18000.0 + 4.0, 36512.0, 36544.0 - 8.0}) {
            double before[2][3], after[2][3];
            ephemeris->Item(static_cast<EphemerisItem>(item), first, days - 1e-9, before);
            ephemeris->Item(static_cast<EphemerisItem>(item), first, days + 1e-9, after);
            double moved[3];  // `before` carried over the 2e-9 d between them
            for (int i = 0; i < 3; ++i)
                moved[i] = before[0][i] + before[1][i] * 2e-9;
            EXPECT_LT(Distance(moved, after[0]) * kKmPerAu, 1e-3) << "item " << item << " day " << days;
            EXPECT_LT(Distance(before[1], after[1]) * kKmPerAu, 1e-3) << "item " << item << " day " << days;
        }
    }
}

// The velocity is the derivative of the position (a central difference
// over 10 minutes).
TEST(Ephemeris, VelocityIsPositionsRate)
{
    const auto ephemeris = Installed();
    ASSERT_NE(ephemeris, nullptr);
    const double h = 600.0 / ERFA_DAYSEC;
    for (int item = 0; item <= static_cast<int>(EphemerisItem::Sun); ++item) {
        for (const double days : {3.3, 1001.7, 22222.2}) {
            double pv[2][3], early[2][3], late[2][3];
            const auto which = static_cast<EphemerisItem>(item);
            ephemeris->Item(which, ephemeris->FirstJd(), days, pv);
            ephemeris->Item(which, ephemeris->FirstJd(), days - h, early);
            ephemeris->Item(which, ephemeris->FirstJd(), days + h, late);
            double rate[3];
            for (int i = 0; i < 3; ++i)
                rate[i] = (late[0][i] - early[0][i]) / (2 * h);
            const double speed = std::sqrt(pv[1][0] * pv[1][0] + pv[1][1] * pv[1][1] + pv[1][2] * pv[1][2]);
            EXPECT_LT(Distance(rate, pv[1]), 1e-6 * speed + 1e-12) << "item " << item << " day " << days;
        }
    }
}

// The Earth (heliocentric and barycentric) within eraEpv00's own accuracy
// of DE405 (a few km; its documentation gives 4.6 km for 1900-2100), at
// instants across the span; a record off by one would be some 1.5 million
// km away.
TEST(Ephemeris, EarthAgreesWithEpv00)
{
    const auto ephemeris = Installed();
    ASSERT_NE(ephemeris, nullptr);
    double worst = 0.0;
    for (double days = 1.5; days < 36575.0; days += 97.31) {
        double h[2][3], b[2][3], eh[2][3], eb[2][3];
        ephemeris->Earth(ephemeris->FirstJd(), days + Ephemeris::TdbMinusTt(ephemeris->FirstJd(), days), h, b);
        (void)eraEpv00(ephemeris->FirstJd(), days, eh, eb);
        worst = std::max({worst, Distance(h[0], eh[0]), Distance(b[0], eb[0])});
        EXPECT_LT(Distance(b[1], eb[1]) * kKmPerAu, 1e-3 * ERFA_DAYSEC) << days;  // 1 m/s
    }
    EXPECT_LT(worst * kKmPerAu, 15.0);
    EXPECT_GT(worst * kKmPerAu, 0.01);  // truly another ephemeris
}

// TDB - TT: the 1.7 ms annual term, as ERFA gives it.
TEST(Ephemeris, TdbMinusTt)
{
    double most = 0.0;
    for (double d = 0.0; d < 366.0; d += 1.0)
        most = std::max(most, std::fabs(Ephemeris::TdbMinusTt(2451545.0, d)) * ERFA_DAYSEC);
    EXPECT_GT(most, 1.6e-3);
    EXPECT_LT(most, 1.7e-3);
}

// Files that are not the ephemeris are refused with a message naming them,
// never read beyond their end.
TEST(Ephemeris, RefusesOtherFiles)
{
    const std::filesystem::path folder = testing::TempDir() + "/ephemeris_test";
    std::filesystem::create_directories(folder);
    std::ifstream good(TAVIK_DE405_FILE, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 256u);

    struct Case {
        const char* name;
        std::size_t size;          // bytes of the good file kept
        std::size_t at;            // a byte changed there (or none: SIZE_MAX)
        char value;
        const char* message;
    };
    const Case cases[] = {
        {"empty", 0, SIZE_MAX, 0, "is not an ephemeris file"},
        {"header only", 200, SIZE_MAX, 0, "is not an ephemeris file"},
        {"truncated", 256 + 8 * 100, SIZE_MAX, 0, "size does not match"},
        {"one byte short", bytes.size() - 1, SIZE_MAX, 0, "size does not match"},
        {"magic", bytes.size(), 0, 'X', "no TAVIKEPH header"},
        {"version", bytes.size(), 8, 2, "format version"},
        {"records", bytes.size(), 35, 1, "size does not match"},
        {"coefficients", bytes.size(), 60, 100, "item layout"},
        {"layout beyond the record", bytes.size(), 57, 9, "item layout"},
        {"au", bytes.size(), 47, 0, "header out of range"},
    };
    for (const Case& c : cases) {
        std::vector<char> changed(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (c.at != SIZE_MAX)
            changed[c.at] = c.value;
        const std::string path = (folder / "de405.eph").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(changed.data(),
                                                                       static_cast<std::streamsize>(changed.size()));
        std::string error;
        EXPECT_EQ(Ephemeris::Open(path, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_EQ(Ephemeris::Open((folder / "none").string(), error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_EQ(Ephemeris::Open(folder.string(), error), nullptr);  // a folder
    std::filesystem::remove_all(folder);
}

}  // namespace
