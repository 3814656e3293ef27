// tavik-calc --precise: rows against a direct eraAtco13 call, the date and
// option errors, the separator of the locale, and the reuse of what rows
// share (one instant for many objects, nearby instants of a track).
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "batch/command.h"
#include "batch/lines.h"
#include "calc/numtext.h"
#include "batch/precise.h"
#include "testsupport/batchcommand.h"
#include "testsupport/tempfolder.h"

using tavik::BatchMode;
using tavik::LineCalculator;
using tavik::PreciseSettings;

namespace {

constexpr const char* kWorked = "2002\t12\t2\t21\t30\t-5\t40\t-75\t5\t35\t17.3\t-5\t-23\t-28";

// One row's numbers, as the fields give them.
struct Row {
    int year, month;
    double day, hours, minutes, zone, latitude, longitude;
    double raH, raM, raS, decD, decM, decS;
};

std::string Text(double value)
{
    std::ostringstream s;
    s.precision(17);
    s << value;
    return s.str();
}

std::string Line(const Row& r)
{
    const double values[] = {r.day, r.hours, r.minutes, r.zone, r.latitude, r.longitude,
                             r.raH, r.raM,   r.raS,     r.decD, r.decM,     r.decS};
    std::string line = std::to_string(r.year) + "\t" + std::to_string(r.month);
    for (double v : values)
        line += "\t" + Text(v);
    return line;
}

// The results by ERFA: eraDtf2d for the instant, one eraAtco13 call for the
// place.
struct Expected {
    double jd, days, last, alt, az;
    double ha, dec, ra, pa;  // radians
    int status;
};

// The row's UTC as ERFA counts it: the UTC calendar date and clock time,
// then eraDtf2d.
void UtcOf(const Row& r, double& utc1, double& utc2)
{
    double djm0, djm;
    EXPECT_EQ(eraCal2jd(r.year, r.month, static_cast<int>(std::floor(r.day)), &djm0, &djm), 0);
    const double hours = (r.day - std::floor(r.day)) * 24.0 + r.hours + r.minutes / 60.0 - r.zone;
    const double days = std::floor(hours / 24.0);
    int year, month, day;
    double fraction;
    EXPECT_EQ(eraJd2cal(djm0 + djm + days, 0.0, &year, &month, &day, &fraction), 0);
    double clock = (hours - 24.0 * days) * 3600.0;
    const int h = static_cast<int>(clock / 3600.0);
    clock -= 3600.0 * h;
    const int m = static_cast<int>(clock / 60.0);
    EXPECT_GE(eraDtf2d("UTC", year, month, day, h, m, clock - 60.0 * m, &utc1, &utc2), 0);
}

Expected Direct(const Row& r, const PreciseSettings& s = {})
{
    double utc1, utc2;
    UtcOf(r, utc1, utc2);
    const double elong = r.longitude * ERFA_DD2R, phi = r.latitude * ERFA_DD2R;
    const double rc = (r.raH + r.raM / 60.0 + r.raS / 3600.0) * 15.0 * ERFA_DD2R;
    const double dc = (r.decD + r.decM / 60.0 + r.decS / 3600.0) * ERFA_DD2R;
    double aob, zob, hob, dob, rob, eo;
    Expected e{};
    e.status = eraAtco13(rc, dc, 0, 0, 0, 0, utc1, utc2, s.dut1, elong, phi, s.height, 0, 0, s.pressure,
                         s.temperature, s.humidity, s.wavelength, &aob, &zob, &hob, &dob, &rob, &eo);
    double u1, u2;
    eraUtcut1(utc1, utc2, s.dut1, &u1, &u2);
    e.jd = utc1 + utc2;
    e.days = (utc1 - 2447891.5) + utc2;
    e.last = eraAnp(eraEra00(u1, u2) - eo + elong) * 12.0 / ERFA_DPI;
    e.alt = 90.0 - zob * ERFA_DR2D;
    e.az = aob * ERFA_DR2D;
    e.ha = hob;
    e.dec = dob;
    e.ra = rob;
    e.pa = eraHd2pa(hob, dob, phi);
    return e;
}

std::vector<double> Numbers(const std::string& out)
{
    std::vector<double> values;
    std::istringstream s(out);
    std::string field;
    while (std::getline(s, field, '\t'))
        values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

// Largest differences seen: sidereal time (h), altitude and azimuth along
// the sky (milliarcseconds).
struct Worst {
    double last = 0, alt = 0, az = 0;
    void Add(const std::string& out, const Expected& e)
    {
        const std::vector<double> v = Numbers(out);
        ASSERT_EQ(v.size(), 5u) << out;
        EXPECT_NEAR(v[0], e.jd, 1e-8);
        EXPECT_NEAR(v[1], e.days, 1e-8);
        double dlast = std::fabs(v[2] - e.last);
        dlast = std::min(dlast, 24.0 - dlast);
        double daz = std::fabs(v[4] - e.az);
        daz = std::min(daz, 360.0 - daz) * std::cos(e.alt * ERFA_DD2R);
        last = std::max(last, dlast);
        alt = std::max(alt, std::fabs(v[3] - e.alt) * 3.6e6);
        az = std::max(az, daz * 3.6e6);
        EXPECT_GE(v[2], 0.0);
        EXPECT_LT(v[2], 24.0);
        EXPECT_GE(v[4], 0.0);
        EXPECT_LT(v[4], 360.0);
    }
    void ExpectWithin(double lastHours, double mas) const
    {
        EXPECT_LE(last, lastHours);
        EXPECT_LE(alt, mas);
        EXPECT_LE(az, mas);
    }
};

std::string Calc(LineCalculator& calc, const std::string& line, bool* completed = nullptr)
{
    std::string out;
    const bool ok = calc.Process(line, out);
    if (completed != nullptr)
        *completed = ok;
    return out;
}

// A line's fourteen fields (the line has all of them).
std::array<std::string_view, 14> Fields(const std::string& line)
{
    std::array<std::string_view, 14> fields;
    std::size_t start = 0;
    for (std::size_t f = 0; f < 14; ++f) {
        const std::size_t tab = line.find('\t', start);
        fields[f] = std::string_view(line).substr(start, tab - start);
        start = tab + 1;
    }
    return fields;
}

BatchMode Precise(const PreciseSettings& s = {})
{
    BatchMode mode;
    mode.precise = true;
    mode.settings = s;
    return mode;
}

const Row kWorkedRow{2002, 12, 2, 21, 30, -5, 40, -75, 5, 35, 17.3, -5, -23, -28};

}  // namespace

// The worked row: 21:30 in zone -5 is 2:30 UTC on 3 December; the longitude
// is read east positive, so -75 is 75 degrees west.
TEST(Precise, WorkedRowAgreesWithERFA)
{
    LineCalculator calc(Precise());
    bool completed = false;
    const std::string out = Calc(calc, kWorked, &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(out.substr(0, out.find('\t', out.find('\t') + 1)), "2452611.60416667\t4720.10416666667");
    const Expected e = Direct(kWorkedRow);
    EXPECT_EQ(e.status, 0);
    Worst w;
    w.Add(out, e);
    // The slow terms come from the table, within some 1e-5 mas of ERFA; the
    // texts' 15 digits are 3.6e-6 mas (1e-12 deg).
    w.ExpectWithin(1e-11, 1e-4);
}

// Refraction only with a pressure: it lifts the object (about 2 arcmin at
// 25 degrees) and leaves the azimuth.
TEST(Precise, PressureSwitchesRefractionOn)
{
    PreciseSettings weather;
    weather.pressure = 1013.25;
    weather.temperature = -5;
    weather.humidity = 0.8;
    weather.height = 2400;
    weather.dut1 = -0.2;
    LineCalculator dry(Precise()), wet(Precise(weather));
    const std::vector<double> a = Numbers(Calc(dry, kWorked)), b = Numbers(Calc(wet, kWorked));
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_GT((b[3] - a[3]) * 60, 1.5);
    EXPECT_LT((b[3] - a[3]) * 60, 3.0);
    Worst w;
    w.Add(Calc(wet, kWorked), Direct(kWorkedRow, weather));
    w.ExpectWithin(1e-11, 1e-4);
}

// The date must be one; the message names the field.
TEST(Precise, DateErrorsNameTheField)
{
    struct Case {
        const char* date;
        const char* message;
    };
    const Case cases[] = {
        {"2023\t2\t30", "error: day 30 is not a day of month 2 of 2023"},
        // 29 February only in leap years; 1900 was not one, 2000 was.
        {"1900\t2\t29", "error: day 29 is not a day of month 2 of 1900"},
        {"2023\t4\t31.5", "error: day 31.5 is not a day of month 4 of 2023"},
        {"2023\t1\t0.5", "error: day 0.5 is not a day of month 1 of 2023"},
        {"2023\t1\t-1", "error: day -1 is not a day of month 1 of 2023"},
        {"2023\t13\t1", "error: month 13 is not a month (1 to 12)"},
        {"2023\t0\t1", "error: month 0 is not a month (1 to 12)"},
        {"2023\t2.5\t1", "error: month 2.5 is not a whole number"},
        {"2023.5\t2\t1", "error: year 2023.5 is not a whole number"},
        // Before ERFA's calendar, and beyond any integer year.
        {"-4800\t1\t1", "error: year -4800 is before -4799, the first year ERFA accepts"},
        {"1e12\t1\t1", "error: year 1000000000000 is beyond the years ERFA accepts"},
        // A valid date whose instant ERFA refuses (its calendar ends at JD 1e9).
        {"3000000\t1\t1", "error: the instant (Julian day 1097448559.5) is outside the dates ERFA accepts"},
        // Reading comes first, as in the window.
        {"2023\t2\t\t0", "error: You must enter the numbers"},
        {"2023\tx\t30", "error: 'x' is not a valid floating point value."},
    };
    LineCalculator calc(Precise());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        std::string line = c.date;
        for (auto k = std::count(line.begin(), line.end(), '\t') + 1; k < 14; ++k)
            line += "\t0";
        bool completed = true;
        EXPECT_EQ(Calc(calc, line, &completed), c.message);
        EXPECT_FALSE(completed);
        // The good row after it still comes out right.
        EXPECT_EQ(Calc(calc, kWorked).substr(0, 16), "2452611.60416667");
    }
}

// UTC as ERFA counts it: on a day with a leap second ERFA's quasi Julian
// Date counts the day's seconds over 86,401 s; 23:59 UTC on 2016 December 31
// is 86,340 / 86,401 of the day (not 86,340 / 86,400, which is 0.5 s of time
// and some 15 arcsec later).  The zone may move the date across the year's
// end onto that day; a minute of 60 rolls over into the next day.
TEST(Precise, LeapSecondDayAsERFACountsIt)
{
    const Row leap{2016, 12, 31, 23, 59, 0, 40, 0, 5, 35, 17.3, -5, -23, -28};
    Row minuteLater = leap;
    minuteLater.minutes = 60;
    Row eastOfGreenwich = leap;  // 2017-01-01 00:59 in zone +1
    eastOfGreenwich.year = 2017;
    eastOfGreenwich.month = 1;
    eastOfGreenwich.day = 1;
    eastOfGreenwich.hours = 0;
    eastOfGreenwich.zone = 1;
    Row westOfGreenwich = leap;  // 18:59 in zone -5
    westOfGreenwich.hours = 18;
    westOfGreenwich.zone = -5;
    Row noon = leap;
    noon.hours = 12;
    noon.minutes = 0;
    // Before 1972 TAI - UTC stepped by 0.1 s at the end of 1968 January 31.
    const Row step1968{1968, 1, 31, 22, 30, 0, -33.9, 18.5, 12, 0, 0, -60, 0, 0};
    const Row dayBefore{2016, 12, 30, 23, 59, 0, 40, 0, 5, 35, 17.3, -5, -23, -28};

    LineCalculator calc(Precise());
    const std::string out = Calc(calc, Line(leap));
    EXPECT_EQ(out.substr(0, 17), "2457754.49929399\t") << out;
    const std::vector<double> v = Numbers(out);
    ASSERT_EQ(v.size(), 5u);
    // The figures a direct ERFA call and Astropy give for this row (the
    // sidereal time to the 1e-9 h asked of it; its reference was formed
    // another way, from the Greenwich apparent sidereal time).
    EXPECT_NEAR(v[2], 6.705707404653, 1e-9);
    EXPECT_NEAR(v[3], 42.125025685464, 1e-11);
    EXPECT_NEAR(v[4], 202.481133402113, 1e-11);
    for (const Row& r : {leap, minuteLater, eastOfGreenwich, westOfGreenwich, noon, step1968, dayBefore}) {
        SCOPED_TRACE(Line(r));
        Worst w;
        w.Add(Calc(calc, Line(r)), Direct(r));
        w.ExpectWithin(1e-11, 1e-4);
    }
    EXPECT_EQ(Calc(calc, Line(minuteLater)).substr(0, 10), "2457754.5\t");
    EXPECT_EQ(Calc(calc, Line(noon)).substr(0, 17), "2457753.99999421\t");
    EXPECT_EQ(Calc(calc, Line(dayBefore)).substr(0, 17), "2457753.49930556\t");
    // The same instant from three zones: the same texts, but for the last
    // digits the different sums of the clock and the zone may leave.
    const std::vector<double> east = Numbers(Calc(calc, Line(eastOfGreenwich)));
    const std::vector<double> west = Numbers(Calc(calc, Line(westOfGreenwich)));
    ASSERT_EQ(east.size(), 5u);
    ASSERT_EQ(west.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(east[k], v[k], 1e-9) << k;
        EXPECT_NEAR(west[k], v[k], 1e-9) << k;
    }
}

// Impossible values stop the row with a message naming the field; right
// ascension and longitude wrap as ERFA's angles do.
TEST(Precise, RangeErrorsNameTheField)
{
    struct Case {
        int field;  // 1-based
        const char* text;
        const char* message;  // nullptr: a result
    };
    const Case cases[] = {
        {7, "91", "error: latitude 91 is not a latitude (-90 to 90 degrees)"},
        {7, "-1000", "error: latitude -1000 is not a latitude (-90 to 90 degrees)"},
        {7, "90", nullptr},
        {7, "-90", nullptr},
        {12, "-100",
         "error: declination -100.391111111111 (its three parts added) is not a declination (-90 to 90 degrees)"},
        {12, "100",
         "error: declination 100 -23 -28: the sign of its minutes (field 13) is ambiguous; write the minus once, on "
         "its first part (-5 23 28 is south)"},
        {6, "100", "error: zone 100 is not a time zone (more than -24 and less than 24 hours)"},
        {6, "24", "error: zone 24 is not a time zone (more than -24 and less than 24 hours)"},
        {6, "-24", "error: zone -24 is not a time zone (more than -24 and less than 24 hours)"},
        {6, "23.99", nullptr},
        {6, "-23.99", nullptr},
    };
    LineCalculator calc(Precise());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + ": " + c.text);
        std::vector<std::string> fields;
        std::istringstream s(kWorked);
        for (std::string f; std::getline(s, f, '\t');)
            fields.push_back(f);
        fields[static_cast<std::size_t>(c.field - 1)] = c.text;
        std::string line;
        for (const std::string& f : fields)
            line += (line.empty() ? "" : "\t") + f;
        bool completed = false;
        const std::string out = Calc(calc, line, &completed);
        if (c.message != nullptr) {
            EXPECT_EQ(out, c.message);
            EXPECT_FALSE(completed);
        } else {
            EXPECT_TRUE(completed) << out;
        }
    }
    const auto declination = [&](const char* d, const char* m, const char* sec) {
        std::string line = kWorked;
        line.replace(line.find("-5\t-23\t-28"), 11, std::string(d) + "\t" + m + "\t" + sec);
        return Calc(calc, line);
    };
    EXPECT_EQ(declination("89", "59", "120"),
              "error: declination 90.0166666666667 (its three parts added) is not a declination (-90 to 90 degrees)");
    EXPECT_EQ(declination("-89", "-59", "-120"),
              "error: declination -90.0166666666667 (its three parts added) is not a declination (-90 to 90 degrees)");
    EXPECT_EQ(Numbers(declination("89", "59", "60")), Numbers(declination("90", "0", "0")));

    // Wrapping: 25 h is 1 h, longitude 370 is 10; the angles agree to
    // rounding.
    Row plain = kWorkedRow, wrapped = kWorkedRow;
    plain.raH = 1;
    wrapped.raH = 25;
    plain.longitude = 10;
    wrapped.longitude = 370;
    const std::vector<double> a = Numbers(Calc(calc, Line(plain))), b = Numbers(Calc(calc, Line(wrapped)));
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-9) << k;
}

// Fractions of the day, the clock and the zone are kept; ERFA's dubious
// years (here 1900, before UTC) still give results; the window's rules for
// fields, overflow and surplus fields hold.
TEST(Precise, RowsLikeTheWindowsWithTheirOwnMeaning)
{
    LineCalculator calc(Precise());
    const Row india{2024, 3, 20.25, 5.5, 30.5, 5.5, 28.6, 77.2, 12, 0, 0, 10, 0, 0};
    const Row old{1900, 1, 1, 0, 0, 0, 51.5, -0.1, 6, 45, 9, -16, -42, -58};
    for (const Row& r : {india, old}) {
        const Expected e = Direct(r);
        Worst w;
        bool completed = false;
        w.Add(Calc(calc, Line(r), &completed), e);
        EXPECT_TRUE(completed);
        w.ExpectWithin(1e-11, 1e-4);
    }
    EXPECT_EQ(Direct(old).status, 1);
    EXPECT_EQ(Calc(calc, std::string(kWorked) + "\t0\t0\t0\t0\t1"), "error: expected at most 18 fields, got 19");
    std::string big = kWorked;
    big.replace(big.find("17.3"), 4, "1e400");
    EXPECT_EQ(Calc(calc, big), "error: Floating point overflow.");
    // Minutes whose seconds overflow (the UTC's days would not): the same
    // overflow as with --tz, which needs the seconds.
    EXPECT_EQ(Calc(calc, "2027\t3\t14\t12\t1e308\t1\t50\t10\t5\t35\t17.3\t-5\t-23\t-28"),
              "error: Floating point overflow.");
    // An echoed field is shown safe to print, as in the window's mode.
    std::string nul = kWorked;
    nul.replace(nul.find("17.3"), 4, std::string("17\0003", 4));
    EXPECT_EQ(Calc(calc, nul), "error: '17\\x003' is not a valid floating point value.");

    // A height ERFA takes but cannot make a place of: an error, not NaNs.
    PreciseSettings far;
    far.height = 1e300;
    LineCalculator beyond(Precise(far));
    EXPECT_EQ(Calc(beyond, kWorked), "error: no observed place for these values");

    // Appending keeps what is there; a stop leaves no part of the results.
    tavik::PreciseRows rows{PreciseSettings{}, tavik::NumberFormat{}};
    std::string out = "before\t";
    const std::string worked = kWorked;
    EXPECT_TRUE(rows.Append(Fields(worked), out));
    EXPECT_EQ(out, "before\t" + Calc(calc, kWorked));
    out = "before\t";
    EXPECT_FALSE(rows.Append(Fields(big), out));
    EXPECT_EQ(out, "before\terror: Floating point overflow.");
}

namespace {

int Command(std::vector<const char*> args, std::string& errText)
{
    std::string out;
    return tavik::testing::RunCommandInMemory(std::move(args), "", out, errText);
}

}  // namespace

TEST(Precise, OptionErrorsGiveUsageAndStatus2)
{
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--precise", "--pressure", "high"}, "option '--pressure' needs a number, not 'high'"},
        {{"--precise", "--dut1"}, "option '--dut1' needs a number"},
        {{"--precise", "--height="}, "option '--height' needs a number, not ''"},
        {{"--precise", "--humidity", "1.5"}, "option '--humidity' needs a relative humidity from 0 to 1, not '1.5'"},
        {{"--precise", "--humidity=-0.1"}, "option '--humidity' needs a relative humidity from 0 to 1, not '-0.1'"},
        {{"--precise", "--temperature", "1e400"}, "option '--temperature' needs a number, not '1e400'"},
        // What ERFA's refraction model would clamp without a word.
        {{"--precise", "--pressure", "-5"}, "option '--pressure' needs an air pressure from 0 to 10000 hPa, not '-5'"},
        {{"--precise", "--pressure=10001"},
         "option '--pressure' needs an air pressure from 0 to 10000 hPa, not '10001'"},
        {{"--precise", "--temperature", "-300"},
         "option '--temperature' needs an air temperature from -150 to 200 degrees C, not '-300'"},
        {{"--precise", "--wavelength", "0"},
         "option '--wavelength' needs a wavelength from 0.1 to 1000000 micrometres, not '0'"},
        {{"--precise", "--wavelength=1.1e6"},
         "option '--wavelength' needs a wavelength from 0.1 to 1000000 micrometres, not '1.1e6'"},
        {{"--precise", "--columns", "jd,alt,azimuth"},
         "option '--columns': unknown column 'azimuth' (the columns: jd, days, lst, alt, az, ha, ra, dec, pa, "
         "airmass)"},
        {{"--precise", "--columns="}, "option '--columns': unknown column '' (the columns: jd, days, lst, alt, az, "
                                      "ha, ra, dec, pa, airmass)"},
        {{"--precise", "--columns", "jd,,az"}, "option '--columns': unknown column '' (the columns: jd, days, lst, "
                                               "alt, az, ha, ra, dec, pa, airmass)"},
        {{"--precise", "--columns"}, "option '--columns' needs a list of columns"},
        {{"--columns", "jd"}, "option '--columns' needs --precise or --events"},
        {{"--precise", "--height", "1\x1b[2J"}, "option '--height' needs a number, not '1\\x1b[2J'"},
        {{"--precise", "--refraction"}, "unknown option '--refraction'"},
        // The settings mean nothing to the window's calculation.
        {{"--wavelength", "0.8"}, "option '--wavelength' needs --precise or --events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string err;
        EXPECT_EQ(Command(c.args, err), 2);
        EXPECT_EQ(err, std::string("tavik-calc: ") + c.message +
                           "\nTry 'tavik-calc --help' for more information.\n");
    }
    std::string err;
    // The ends of the ranges are in them.
    EXPECT_EQ(Command({"--precise", "--humidity=1", "--dut1", "-0.3", "--pressure=0", "--temperature=-150",
                       "--wavelength", "0.1", "--columns", "airmass,jd"},
                      err),
              0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Command({"--precise", "--humidity=0", "--pressure=10000", "--temperature=200", "--wavelength=1e6"}, err),
              0);
    EXPECT_EQ(err, "");
}

// The real program under a German locale: commas in rows, results and
// option values; "." is taken in fields and option values too; a
// byte-order mark at the start, comments and empty lines (with CRLF ends)
// as an observer's file has them.
TEST(Precise, GermanLocaleProgramReadsAnObserversFile)
{
    tavik::testing::TempFolder folder;
    ASSERT_TRUE(folder.Ok()) << folder.Error();
    const std::string input = folder.File("de.tsv");
    std::string row = kWorked;
    row.replace(row.find("17.3"), 4, "17,3");
    ASSERT_TRUE(folder.Write("de.tsv", "\xEF\xBB\xBF# Orion, night 1\r\n" + row + "\n\r\n" + kWorked + "\n\n#\tend\n"))
        << folder.Error();
    const auto run = [&](const std::string& options) {
        const std::string command = "LC_ALL=de_DE.UTF-8 '" TAVIK_CALC_EXE "' --precise " + options + " '" + input + "'";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        std::size_t n;
        while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "FAIL: exit status " << status;
        return out;
    };
    const std::string dry = run("");
    std::vector<std::string> lines;
    std::istringstream stream(dry);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << dry;
    EXPECT_EQ(lines[0], "# Orion, night 1");
    EXPECT_EQ(lines[1].substr(0, 34), "2452611,60416667\t4720,10416666667\t");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "#\tend");
    EXPECT_EQ(run("--pressure 1013,25"), run("--pressure=1013.25"));
    EXPECT_NE(run("--pressure 1013,25"), dry);
}

// --columns: the observed hour angle, right ascension and declination as
// eraAtco13 returns them, the parallactic angle as eraHd2pa gives it of
// them, and Pickering's air mass of the observed altitude, empty below the
// horizon; in the order given, the instant's columns anywhere.
TEST(Precise, ColumnsAgreeWithERFA)
{
    tavik::PreciseColumns columns;
    std::string unknown;
    ASSERT_TRUE(tavik::ReadPreciseColumns("ha,ra,dec,pa,airmass,alt,jd,az,lst,days", columns, unknown));
    PreciseSettings weather;
    weather.pressure = 990;
    BatchMode mode = Precise(weather);
    mode.columns = columns;
    LineCalculator calc(mode), plain(Precise(weather));
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(0, 1);
    double worst = 0.0;  // mas, along the sky
    int below = 0;
    for (int k = 0; k < 400; ++k) {
        const Row r{static_cast<int>(1960 + 80 * u(random)), static_cast<int>(1 + 12 * u(random)),
                    std::floor(1 + 28 * u(random)), std::floor(24 * u(random)), 60 * u(random),
                    std::round(-12 + 24 * u(random)), -89 + 178 * u(random), -180 + 360 * u(random),
                    24 * u(random), 0, 0, std::asin(2 * u(random) - 1) * ERFA_DR2D, 0, 0};
        const Expected e = Direct(r, weather);
        const std::string out = Calc(calc, Line(r));
        const std::vector<double> v = Numbers(out);
        // The default columns' texts, in their new places.
        std::vector<std::string> texts, defaults;
        std::istringstream a(out), b(Calc(plain, Line(r)));
        for (std::string t; std::getline(a, t, '\t');)
            texts.push_back(t);
        for (std::string t; std::getline(b, t, '\t');)
            defaults.push_back(t);
        ASSERT_EQ(texts.size(), 10u) << out;
        ASSERT_EQ(defaults.size(), 5u);
        EXPECT_EQ(texts[6], defaults[0]);
        EXPECT_EQ(texts[9], defaults[1]);
        EXPECT_EQ(texts[8], defaults[2]);
        EXPECT_EQ(texts[5], defaults[3]);
        EXPECT_EQ(texts[7], defaults[4]);

        const double dha = std::remainder(v[0] - e.ha * 12.0 / ERFA_DPI, 24.0) * 15.0;  // degrees
        const double dra = std::remainder(v[1] - e.ra * 12.0 / ERFA_DPI, 24.0) * 15.0;
        EXPECT_GE(v[0], -12.0);
        EXPECT_LT(v[0], 12.0);
        EXPECT_GE(v[1], 0.0);
        EXPECT_LT(v[1], 24.0);
        const double cosDec = std::cos(e.dec);
        worst = std::max({worst, std::fabs(dha) * cosDec * 3.6e6, std::fabs(dra) * cosDec * 3.6e6,
                          std::fabs(v[2] - e.dec * ERFA_DR2D) * 3.6e6});
        EXPECT_NEAR(std::remainder(v[3] - e.pa * ERFA_DR2D, 360.0), 0.0, 1e-6) << out;
        if (e.alt < 0.0) {
            ++below;
            EXPECT_EQ(texts[4], "") << out;
        } else {
            const double h = e.alt;
            EXPECT_NEAR(v[4], 1.0 / std::sin((h + 244.0 / (165.0 + 47.0 * std::pow(h, 1.1))) * ERFA_DD2R),
                        1e-9 * v[4])
                << out;
            EXPECT_GE(v[4], 0.99999);
        }
    }
    EXPECT_GT(below, 100);
    EXPECT_LE(worst, 1e-4);
    // The air mass's ends: about 1 at the zenith, 38.8 at the horizon.
    EXPECT_NEAR(tavik::sky::PickeringAirmass(90.0), 1.0, 1e-6);
    EXPECT_NEAR(tavik::sky::PickeringAirmass(0.0), 38.75, 0.01);
}

// A night plan: 40 objects at each of 30 instants 6 min apart, rows grouped
// by instant, against the same rows shuffled: the same texts, row for row.
// Each row's texts depend on the row alone, never on the rows before it.
TEST(Precise, PlanReusingInstantsGivesTheTextsOfShuffledRows)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<std::string> rows;
    for (int instant = 0; instant < 30; ++instant) {
        for (int object = 0; object < 40; ++object) {
            const Row r{2026, 1, 10, 22, 6.0 * instant, 1, 48.2, 16.37,
                        std::floor(24 * uniform(random)), std::floor(60 * uniform(random)), 60 * uniform(random),
                        std::floor(-60 + 150 * uniform(random)), -30, 12.5};
            rows.push_back(Line(r));
        }
    }
    std::vector<std::string> shuffled = rows;
    std::shuffle(shuffled.begin(), shuffled.end(), random);

    LineCalculator grouped(Precise()), mixed(Precise());
    std::vector<std::pair<std::string, std::string>> a, b;
    for (const std::string& row : rows)
        a.emplace_back(row, Calc(grouped, row));
    for (const std::string& row : shuffled)
        b.emplace_back(row, Calc(mixed, row));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // And a row on its own, with nothing before it.
    LineCalculator alone(Precise());
    EXPECT_EQ(Calc(alone, rows[777]), Calc(grouped, rows[777]));

    // Lines that nearly repeat the row before them (its instant's texts,
    // an object met before): each as a calculator that never saw a row
    // gives it.
    const std::string& row = rows[777];
    const std::size_t objectStart = row.find('\t', row.find("16.37")) + 1;
    const std::string instant = row.substr(0, objectStart);
    const std::string object = row.substr(objectStart);
    const std::string nearly[] = {
        row,
        row + "\r",
        row + "\r\r",
        row + "\t",
        row + "\t1",
        row + "0",
        instant + rows[776].substr(objectStart),
        instant + rows[700].substr(objectStart),
        instant + object.substr(0, object.rfind('\t')),
        instant + "\t" + object,
        row.substr(0, objectStart - 1) + "0\t" + object,
        "#" + row,
        " " + row,
    };
    for (const std::string& line : nearly) {
        (void)Calc(grouped, rows[776]);
        (void)Calc(grouped, row);
        LineCalculator fresh(Precise());
        EXPECT_EQ(Calc(grouped, line), Calc(fresh, line)) << line;
    }
}

// A track: one object every 30 s for two days, each row its own instant.
// The slow terms come from the table; every row must still agree with a
// direct eraAtco13 call.
TEST(Precise, TrackAgreesWithERFAOnEveryRow)
{
    PreciseSettings weather;
    weather.pressure = 780;
    tavik::PreciseRows rows(weather, tavik::NumberFormat{});
    Worst w;
    const Row start{2031, 7, 14, 18, 0, 2, -24.6, -70.4, 17, 45, 40, -29, -0, -28};
    for (int k = 0; k < 2 * 2880; ++k) {
        Row r = start;
        r.minutes = 0.5 * k;
        const std::string line = Line(r);
        std::string out;
        ASSERT_TRUE(rows.Process(Fields(line), out)) << out;
        w.Add(out, Direct(r, weather));
    }
    const tavik::ObservedCounters& c = rows.Place().Counters();
    EXPECT_EQ(c.tabulated, 2u * 2880u);
    w.ExpectWithin(1e-11, 1e-4);
    std::printf("track: %llu rows tabulated; worst LAST %.3g h, alt %.3g mas, az %.3g mas\n",
                static_cast<unsigned long long>(c.tabulated), w.last, w.alt, w.az);
}

// Rows in no particular order over four centuries, anywhere on Earth, any
// object (many below or near the horizon, where refraction is held at its
// 3-degree value), with and without refraction: every row against a direct
// eraAtco13 call.
TEST(Precise, RandomRowsAgreeWithERFA)
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (const double pressure : {0.0, 1000.0}) {
        PreciseSettings weather;
        weather.pressure = pressure;
        weather.dut1 = 0.4;
        weather.height = 3000;
        LineCalculator calc(Precise(weather));
        Worst w;
        for (int k = 0; k < 1500; ++k) {
            const Row r{static_cast<int>(1800 + 400 * u(random)), static_cast<int>(1 + 12 * u(random)),
                        std::floor(1 + 28 * u(random)) + (k % 3 == 0 ? u(random) : 0.0), std::floor(24 * u(random)),
                        60 * u(random), std::round(-12 + 26 * u(random)) / (k % 5 == 0 ? 2 : 1),
                        -90 + 180 * u(random), -180 + 360 * u(random), 24 * u(random), 0, 0,
                        std::asin(2 * u(random) - 1) * ERFA_DR2D, 0, 0};
            const Expected e = Direct(r, weather);
            ASSERT_GE(e.status, 0);
            w.Add(Calc(calc, Line(r)), e);
        }
        w.ExpectWithin(1e-11, 1e-4);
        std::printf("random rows, pressure %g: worst LAST %.3g h, alt %.3g mas, az %.3g mas\n", pressure, w.last,
                    w.alt, w.az);
    }
}

// Several jobs: each worker has its own caches and sees only some blocks,
// yet the output is the one-job output, row for row (a night plan, a track
// through block boundaries, and stops in between).
TEST(Precise, JobsGiveTheOneJobOutput)
{
    std::string input;
    for (int k = 0; k < 600; ++k) {
        Row r{2027, 3, 14, 21, 0.25 * k, -4, 31.96, -111.6, 0.5 * (k % 23), 7, 1.5, -20.0 + k % 70, 30, 0};
        if (k % 5 == 0)
            r.minutes = 30;  // rows sharing an instant
        input += Line(r) + (k % 97 == 0 ? "\tx\n" : "\n");
    }
    const auto run = [&](unsigned jobs, std::size_t blockBytes) {
        std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        tavik::StreamOptions options;
        options.jobs = jobs;
        options.blockBytes = blockBytes;
        bool readFailed = false;
        tavik::ProcessStream(in, out, readFailed, Precise(), options);
        std::fclose(in);
        std::fclose(out);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    };
    const std::string one = run(1, std::size_t{1} << 18);
    ASSERT_EQ(std::count(one.begin(), one.end(), '\n'), 600);
    std::size_t stops = 0;
    const std::string stop = "error: 'x' is not";
    for (std::size_t at = one.find(stop); at != std::string::npos; at = one.find(stop, at + 1))
        ++stops;
    EXPECT_EQ(stops, 7u);
    for (const unsigned jobs : {2u, 3u})
        for (const std::size_t blockBytes : {std::size_t{300}, std::size_t{5000}})
            EXPECT_EQ(run(jobs, blockBytes), one) << "jobs " << jobs << ", block " << blockBytes;
}
