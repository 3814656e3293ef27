// The calculation from fourteen texts to five: worked values of every stage,
// the failure road, and the mended singular cases.
#include <gtest/gtest.h>

#include "calc/numtext.h"
#include "testsupport/calc_fixture.h"

using namespace tavik;
using tavik::testing::RecordingIO;
using tavik::testing::RunCalculation;
using tavik::testing::WorkedExample;

namespace {

struct Calc {
    RecordingIO io;
    WorkingRecord record;
    std::string error;

    explicit Calc(std::array<std::string, kInputCount> inputs)
    {
        io.inputs = std::move(inputs);
        error = RunCalculation(io, record);
    }
};

std::array<std::string, kInputCount> With(std::initializer_list<std::pair<int, const char*>> changes)
{
    auto inputs = WorkedExample();
    for (const auto& [field, text] : changes)
        inputs[static_cast<std::size_t>(field - 1)] = text;  // Edit numbers
    return inputs;
}

}  // namespace

TEST(Calculation, WorkedExampleGivesTheFiveTexts)
{
    Calc c(WorkedExample());
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.io.results[0], "2452611.39583333");
    EXPECT_EQ(c.io.results[1], "4719.89583333349");
    EXPECT_EQ(c.io.results[2], "2.2769022956494");
    EXPECT_EQ(c.io.results[3], "25.671121536764");
    EXPECT_EQ(c.io.results[4], "122.642358270162");
    EXPECT_TRUE(c.io.boxes.empty());
}

// The steps stored on the way reach the user only through the five results
// (the window shows them; the data file and the printout carry them), so the
// tables here pin those.  One step needs cases of its own: the 0.0001 of
// 30.6001 days per month changes no whole month's result, as 30.6 x (month
// + 1) never falls just under a whole number there.  A month typed with a
// fraction just under a whole one shows it: 30.6 would truncate
// 30.6 x 4.99999 = 152.9997 to a day less than the whole month gives.
TEST(Calculation, MonthJustUnderAWholeOneGivesTheWholeMonthsDay)
{
    const struct {
        const char* month;
        const char* julianDay;
    } cases[] = {
        {"4", "2452367.39583333"},  // 2 April 2002
        {"3.99999", "2452367.39583333"},
        {"9", "2452520.39583333"},
        {"9.99999", "2452550.39583333"},  // 2 October 2002, as month 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("month ") + c.month);
        const Calc calc(With({{2, c.month}}));
        ASSERT_EQ(calc.error, "");
        EXPECT_EQ(calc.io.results[0], c.julianDay);
    }
}

// Dates, clock times and zones of the time reduction and Julian day.
struct JulianCase {
    std::array<const char*, 6> dateTimeZone;  // year, month, day, h, min, zone
    double utHours;
    double julianDay;
    const char* daysSinceEpochText;
};

TEST(Calculation, TimeReductionAndJulianDay)
{
    const JulianCase cases[] = {
        {{"2002", "12", "2", "3", "0", "5"}, 22, 2452610.625, "4719.125"},      // utRaw -2
        {{"2002", "12", "2", "5", "0", "5"}, 24, 2452610.7083333335, nullptr},  // utRaw 0 -> 24
        {{"2002", "12", "2", "19", "0", "-5"}, 24, 2452611.2916666665, nullptr}, // exact 24 stays 24
        {{"2003", "1", "15", "18", "0", "-5"}, 23, 2452655.25, "4763.75"},
        {{"2003", "2", "15", "18", "0", "-5"}, 23, 2452686.25, nullptr},
        {{"2003", "3", "15", "18", "0", "-5"}, 23, 2452714.25, nullptr},
        {{"2000", "3", "1", "0", "0", "0"}, 24, 2451604.5, nullptr},
        {{"150", "6", "1", "0", "0", "0"}, 24, 1775996.5, "-671895"},
        {{"-100", "6", "1", "12", "0", "0"}, 12, 1684688, nullptr},
        {{"2002", "12", "2.25", "0", "0", "0"}, 24, 2452610.75, nullptr},
        {{"2002", "12", "2", "21", "30", "5.9"}, 16.5, 2452611.3958333335, nullptr},
    };
    for (const auto& jc : cases) {
        auto inputs = WorkedExample();
        for (std::size_t k = 0; k < 6; ++k)
            inputs[k] = jc.dateTimeZone[k];
        Calc c(inputs);
        SCOPED_TRACE(std::string(jc.dateTimeZone[0]) + "-" + jc.dateTimeZone[1] + "-" + jc.dateTimeZone[2] + " " +
                     jc.dateTimeZone[3] + ":" + jc.dateTimeZone[4] + " zone " + jc.dateTimeZone[5]);
        ASSERT_EQ(c.error, "");
        EXPECT_EQ(c.record.utHours, jc.utHours);
        EXPECT_EQ(c.record.julianDay, jc.julianDay);
        if (jc.daysSinceEpochText) {
            EXPECT_EQ(c.io.results[1], jc.daysSinceEpochText);
        }
    }
}

TEST(Calculation, CalendarCorrectionDetails)
{
    const WorkingRecord jan = Calc(With({{1, "2003"}, {2, "1"}, {3, "15"}})).record;
    EXPECT_EQ(jan.yearValue, 2002);
    EXPECT_EQ(jan.monthValue, 13);
    EXPECT_EQ(Calc(With({{2, "1.5"}})).record.monthValue, 1.5);
    const WorkingRecord r150 = Calc(With({{1, "150"}, {2, "6"}, {3, "1"}})).record;
    EXPECT_EQ(r150.gregorianInt, 0);
    const WorkingRecord r100 = Calc(With({{1, "-100"}, {2, "6"}, {3, "1"}})).record;
    EXPECT_EQ(r100.centuryInt, -1);
    EXPECT_EQ(r100.leapInt, 0);
    EXPECT_EQ(r100.gregorianInt, 3);
    EXPECT_EQ(r100.yearDaysInt, -36525);
    EXPECT_EQ(Calc(With({{6, "5.5"}})).record.zoneHours, 5);
    EXPECT_EQ(Calc(With({{6, "-3.7"}})).record.zoneHours, -3);
}

TEST(Calculation, SiderealTime)
{
    // Before about September 1999 the polynomial is negative: five steps up.
    const WorkingRecord r1995 =
        Calc(With({{1, "1995"}, {2, "6"}, {3, "10"}, {4, "22"}, {5, "0"}})).record;
    EXPECT_EQ(r1995.siderealAtZero, 17.252186264445257);
    EXPECT_EQ(r1995.utHours, 3);
    EXPECT_EQ(r1995.greenwichSidereal, 20.260399991445258);
    EXPECT_EQ(r1995.localSidereal, 15.260399991445258);

    Calc greenwich(With({{6, "0"}, {8, "0"}}));
    EXPECT_EQ(greenwich.record.localSidereal, 2.3289225666494033);
    EXPECT_EQ(greenwich.io.results[2], "2.3289225666494");

    const WorkingRecord east = Calc(With({{6, "1"}, {8, "10"}})).record;
    EXPECT_EQ(east.greenwichSidereal, 1.326184657649403);
    EXPECT_EQ(east.longitudeHours, 0.6666666666666666);
    EXPECT_EQ(east.directionCode, 2);
    EXPECT_EQ(east.localSidereal, 1.9928513243160695);

    // A negative longitude is used with its sign in the formula the zone picks.
    const WorkingRecord minus75 = Calc(With({{8, "-75"}})).record;
    EXPECT_EQ(minus75.localSidereal, 12.276902295649404);

    // Zone -5 with the Greenwich time below the longitude: one step up.
    const WorkingRecord wrapped = Calc(With({{8, "150"}})).record;
    EXPECT_EQ(wrapped.localSidereal, 7.276902295649404 - 10 + 24);
}

// Zone 0 gives no direction, so the longitude is read east-positive.
TEST(Calculation, ZoneZeroReadsLongitudeEastPositive)
{
    const WorkingRecord east = Calc(With({{6, "0"}, {8, "15"}})).record;
    EXPECT_EQ(east.directionCode, 0);
    EXPECT_EQ(east.localSidereal, 2.3289225666494033 + 1);
    const WorkingRecord west = Calc(With({{6, "0"}, {8, "-75"}})).record;
    EXPECT_EQ(west.localSidereal, 2.3289225666494033 - 5 + 24);
}

TEST(Calculation, HugeDatesReduceAtOnce)
{
    // Stepping by 24 would take billions of steps here, or never end.  Each
    // row says how the calculation ends ("" when it completes) and the Julian
    // day it shows either way.
    const struct {
        const char* day;
        const char* error;
        const char* julianDay;
    } rows[] = {
        // About 10^12 hours from the day: billions of steps down, or up.
        {"1e12", "", "1000002452609.4"},
        {"-1e12", "", "-999997547390.604"},
        {"1e15", "", "1.00000000245261E15"},
        // The polynomial is about 2e21 hours: a step of 24 leaves it unchanged.
        {"3e17", "", "3.00000000002453E17"},
        // The polynomial's square term is beyond the double range: the stage
        // ends at its store, after the Julian day was shown.
        {"1e300", "Floating point overflow.", "1E300"},
    };
    for (const auto& row : rows) {
        Calc c(With({{3, row.day}}));
        SCOPED_TRACE(row.day);
        ASSERT_EQ(c.error, row.error);
        EXPECT_EQ(c.io.results[0], row.julianDay);
        if (*row.error != '\0') {
            EXPECT_EQ(c.io.results[1], "");
            EXPECT_EQ(c.io.results[4], "");
            continue;
        }
        EXPECT_NE(c.io.results[4], "");
        EXPECT_GE(c.record.siderealAtZero, 0.0);
        EXPECT_LE(c.record.siderealAtZero, 24.0);
        EXPECT_GE(c.record.greenwichSidereal, 0.0);
        EXPECT_LE(c.record.greenwichSidereal, 24.0);
    }
}

TEST(Calculation, HorizonCoordinates)
{
    const WorkingRecord south = Calc(With({{12, "-20"}, {13, "30"}, {14, "0"}})).record;
    EXPECT_EQ(south.decDecimal, -19.5);
    EXPECT_EQ(south.altitudeDeg, 14.642413245654486);
    EXPECT_EQ(south.azimuthDeg, 132.03747121304713);
    const WorkingRecord south2 = Calc(With({{12, "-20"}, {13, "-30"}, {14, "0"}})).record;
    EXPECT_EQ(south2.decDecimal, -20.5);
    EXPECT_EQ(south2.altitudeDeg, 13.844288987218661);
    EXPECT_EQ(south2.azimuthDeg, 132.65907862550756);

    // West of the meridian the azimuth is flipped to 180..360.
    const WorkingRecord west = Calc(With({{1, "1995"}, {2, "6"}, {3, "10"}, {4, "22"}, {5, "0"}, {9, "14"},
                                          {10, "0"}, {11, "0"}, {12, "20"}, {13, "0"}, {14, "0"}}))
                                   .record;
    EXPECT_EQ(west.hourAngle, 18.90599987167887);
    EXPECT_EQ(west.altitudeDeg, 64.27107036095087);
    EXPECT_EQ(west.azimuthDeg, 224.53706567598798);

    // Near the pole the azimuth comes from two tiny numbers but stays finite.
    const WorkingRecord pole = Calc(With({{7, "90"}, {12, "20"}, {13, "0"}, {14, "0"}})).record;
    EXPECT_EQ(pole.altitudeDeg, 19.99999999686642);

    // Below the horizon: a negative altitude.
    EXPECT_LT(Calc(With({{7, "-60"}, {12, "60"}})).record.altitudeDeg, 0.0);
}

// At the zenith and on the meridian the computed sine or cosine can come out
// as exactly +-1 or just beyond: the angle is then a right angle, with no
// division by zero and no square root of a negative number.
TEST(Calculation, MeridianAndZenithGiveLimits)
{
    Calc meridian(With({{9, "2.2769022956494043"}, {10, "0"}, {11, "0"}, {12, "-30"}, {13, "0"}, {14, "0"}}));
    EXPECT_EQ(meridian.record.hourAngle, 0.0);
    ASSERT_EQ(meridian.error, "");
    EXPECT_EQ(meridian.io.results[3], "19.9999999951583");
    EXPECT_EQ(meridian.io.results[4], "180.000210449466");

    Calc nearly(With({{7, "51.5"}, {9, "2.2769022956494043"}, {10, "0"}, {11, "0"}, {12, "-5"}, {13, "0"},
                      {14, "0"}}));
    ASSERT_EQ(nearly.error, "");
    EXPECT_EQ(nearly.io.results[4], "180.000209242048");

    for (const char* latitude : {"40", "52.2", "10", "-33.5", "89"}) {
        Calc zenith(With({{7, latitude}, {9, "2.2769022956494043"}, {10, "0"}, {11, "0"}, {12, latitude},
                          {13, "0"}, {14, "0"}}));
        SCOPED_TRACE(latitude);
        ASSERT_EQ(zenith.error, "");
        EXPECT_NEAR(zenith.record.altitudeDeg, 90.0, 1e-5);
        EXPECT_NE(zenith.io.results[4], "");
    }
}

TEST(Calculation, EmptyFieldStopsReading)
{
    Calc first(With({{1, ""}, {2, "abc"}, {3, "abc"}, {14, "abc"}}));
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.io.boxes, std::vector<std::string>{"Error|You must enter the numbers"});
    EXPECT_EQ(first.io.reads, std::vector<int>{0});

    Calc fifth(With({{5, ""}}));
    EXPECT_EQ(fifth.io.boxes.size(), 1u);
    EXPECT_EQ(fifth.io.reads, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(fifth.io.results, (std::array<std::string, kResultCount>{}));

    // A text of blanks is not empty: it goes on to the conversion.
    Calc blank(With({{4, "abc"}, {5, ""}}));
    EXPECT_EQ(blank.error, "'abc' is not a valid floating point value.");
    EXPECT_TRUE(blank.io.boxes.empty());
}

struct FailureCase {
    int field;
    const char* text;
    const char* shown;
    bool julianDayShown;
};

TEST(Calculation, FailuresEndAtTheFailingStep)
{
    const FailureCase cases[] = {
        {7, " ", "' ' is not a valid floating point value.", false},
        {1, "abc", "'abc' is not a valid floating point value.", false},
        {9, "1e400", "Floating point overflow.", false},
        {6, "1e19", "Invalid floating point operation.", false},
        {1, "1e18", "Invalid floating point operation.", false},  // year/100 beyond 2^63
        {3, "1.7e308", "Floating point overflow.", true},        // the polynomial
        {9, "1e20", "Invalid floating point operation.", true},   // angle lost: NaN compared
    };
    for (const auto& fc : cases) {
        RecordingIO io;
        io.inputs = With({{fc.field, fc.text}});
        io.results = {"old1", "old2", "old3", "old4", "old5"};
        WorkingRecord record;
        const std::string error = RunCalculation(io, record);
        SCOPED_TRACE(std::string("Edit") + std::to_string(fc.field) + " = " + fc.text);
        EXPECT_EQ(error, fc.shown);
        EXPECT_EQ(io.results[0] != "old1", fc.julianDayShown);
        EXPECT_EQ(io.results[4], "old5");
    }
}

// Every field in turn holds a text the conversion rejects, a value beyond
// the double range, 1e19 or 1e-400, the others the worked example.  Each case
// gives the error text ("" when the calculation completes) and the five
// result texts left behind ("" where nothing was written).
TEST(Calculation, EveryFieldWithRejectedHugeOrTinyValues)
{
    using Texts = std::array<std::string, kResultCount>;
    const Texts worked = {"2452611.39583333", "4719.89583333349", "2.2769022956494", "25.671121536764",
                          "122.642358270162"};
    const std::string overflow = "Floating point overflow.";
    const std::string invalid = "Invalid floating point operation.";
    const Texts none{};
    // Stopped inside a stage: the new Julian day is already on display.
    const Texts julianDayOnly = {worked[0], "", "", "", ""};
    constexpr int kZone = 5;

    // A blank is not empty: it goes to the conversion.  The decimal
    // separator is ".", so "1,5" is rejected; 1e4999 is beyond the extended
    // range, and 1e5000 has an exponent digit too many.
    const char* const rejected[] = {" ", "\t1", "+", "-", "1e5000", "1e4999", "1,5", "INF", "NAN", "abc", " 1 2"};

    // 1e19 in each field.  The year and month fail in their truncation
    // (365.25 or 30.6001 times it is beyond 2^63), the zone in its own.  As
    // longitude, RA hours or RA minutes it makes an hour angle of 2^53
    // radians or more: sine and cosine are NaN, which the sign test of the
    // hour angle's sine finds, after the Julian day was shown.  As RA seconds
    // (about 7.3e14 radians), declination minutes or seconds the angle is
    // still below 2^53 and the calculation completes with meaningless but
    // finite numbers.  As latitude or declination degrees only the altitude
    // and azimuth go NaN, silently, and the test of the hour angle's sine
    // still has a number.  As day, hours or minutes the sidereal times reduce
    // into the day at once.  An empty row ends with the error named.
    const std::array<Texts, kInputCount> e19 = {{
        {},  // Edit1: invalid
        {},  // Edit2: invalid
        {"1.00000000000025E19", "1E19", "5.5068447725", "44.5949900307405", "178.295215801619"},
        {"4.16666666669119E17", "4.16666666666671E17", "11", "3.24316296330024", "260.189185100404"},
        {"6.94444444689706E15", "6.94444444444916E15", "19", "-50.4924588775456", "34.4271296116454"},
        {},  // Edit6: invalid
        {worked[0], worked[1], worked[2], "NAN", "NAN"},
        {},  // Edit8: invalid after the Julian day
        {},  // Edit9: likewise
        {},  // Edit10: likewise
        // Edit11, Edit13, Edit14: angles of 1e13 to 1e15 radians.  fsin and
        // fcos reduce them by the x87 unit's pi of 66 bits, whose error of
        // about 2e-20 times the 2.3e14 half turns in 7.3e14 radians moves
        // the angle by some millionths of a radian: these digits are that
        // reduction's, not a correctly reduced sine's (the results move by
        // about 4e-5 degrees).  They pin that the functions are the x87's.
        {worked[0], worked[1], worked[2], "-17.6113256659751", "82.0865026834359"},
        {worked[0], worked[1], worked[2], "NAN", "NAN"},
        {worked[0], worked[1], worked[2], "-44.7777847801937", "171.584233282865"},
        {worked[0], worked[1], worked[2], "53.934847309786", "61.8448826556195"},
    }};

    // 1e-400 underflows to 0 without a message: each field gives what 0
    // gives there (zone 0 reads the longitude as east, positive).
    const std::array<Texts, kInputCount> zero = {{
        {"1721396.39583333", "-726495.104166667", "2.27799268168131", "25.6816710635795", "122.656121234964"},
        {"2452244.39583333", "4352.89583333349", "2.16139673039664", "24.5445901172341", "121.199763761299"},
        {"2452609.39583333", "4717.89583333349", "2.14548264677829", "24.3880123952986", "121.003342725063"},
        {"2452610.52083333", "4719.02083333349", "5.22761992626828", "44.3363385133041", "172.462405353073"},
        {"2452611.375", "4719.875", "1.77416438646346", "20.6486887147241", "116.569431565112"},
        {worked[0], worked[1], "7.3289225666494", "38.639980766843", "214.123699188515"},
        {worked[0], worked[1], worked[2], "40.1166163777807", "97.057292830113"},
        {worked[0], worked[1], "7.2769022956494", "38.9714072026083", "213.222076812944"},
        {worked[0], worked[1], worked[2], "38.9714072026083", "213.222076812944"},
        {worked[0], worked[1], worked[2], "31.057767196966", "130.429279499983"},
        {worked[0], worked[1], worked[2], "25.7176032717764", "122.703035150746"},
        {worked[0], worked[1], worked[2], "29.4320520566399", "118.924816690179"},
        {worked[0], worked[1], worked[2], "25.9628500353227", "122.366111116741"},
        {worked[0], worked[1], worked[2], "25.6770458405506", "122.636766747089"},
    }};

    const auto expect = [](int field, const std::string& text, const std::string& error, const Texts& results) {
        Calc c(With({{field + 1, text.c_str()}}));
        SCOPED_TRACE("Edit" + std::to_string(field + 1) + " = '" + text + "'");
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.io.results, results);
        EXPECT_TRUE(c.io.boxes.empty());
    };
    for (int field = 0; field < kInputCount; ++field) {
        const auto k = static_cast<std::size_t>(field);
        for (const char* text : rejected)
            expect(field, text, "'" + std::string(text) + "' is not a valid floating point value.", none);
        // Beyond the double range when stored; the zone is truncated straight
        // from the extended value, and 1e400 is beyond 2^63.
        expect(field, "1e400", field == kZone ? invalid : overflow, none);
        if (e19[k] != none)
            expect(field, "1e19", "", e19[k]);
        else
            expect(field, "1e19", invalid, field >= 7 ? julianDayOnly : none);
        expect(field, "1e-400", "", zero[k]);
    }
}

TEST(Calculation, TinyValuesUnderflowSilently)
{
    Calc c(With({{11, "1e-400"}}));
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.record.raSeconds, 0.0);
}

TEST(Calculation, SecondRunGivesTheSameTexts)
{
    RecordingIO io;
    io.inputs = WorkedExample();
    WorkingRecord record;
    RunCalculation(io, record);
    const auto first = io.results;
    io.results = {};
    RunCalculation(io, record);
    EXPECT_EQ(io.results, first);
}
