// Earth orientation from IERS files (tavik-calc --precise --eop): the two
// layouts against astropy's IERS tables, the files refused, and rows with
// the table against a direct eraAtco13 call.
//
// The fixtures are five real days of the EOP 14 C04 series around the leap
// second of 2016 December 31 (copied from eopc04_IAU2000.62-now as astropy
// ships it) and the same days in the finals2000A layout, with a prediction
// for the day after and a day still without values.  In the finals file the
// first three days carry Bulletin B values (the C04 ones) beside Bulletin A
// values set 1 mas and 0.1 ms off, so that taking A where B is given shows.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "batch/command.h"
#include "testsupport/batchcommand.h"
#include "sky/eop.h"
#include "testsupport/tempfolder.h"

using tavik::EarthOrientation;
using tavik::EarthOrientationValues;

namespace {

const std::string kC04 = TAVIK_TEST_DATA "/eopc04-2016-leap.txt";
const std::string kFinals = TAVIK_TEST_DATA "/finals2000A-2016-leap.txt";

EarthOrientation Load(const std::string& path)
{
    EarthOrientation table;
    std::string error;
    EXPECT_TRUE(EarthOrientation::Read(path, table, error)) << error;
    return table;
}

// Runs tavik-calc with `input` on standard input; returns the exit status.
int Command(std::vector<const char*> args, const std::string& input, std::string& out, std::string& err)
{
    return tavik::testing::RunCommandInMemory(std::move(args), input, out, err);
}

}  // namespace

// Instants as astropy's Time gives them (its two-part UTC, a quasi Julian
// Date) and what astropy.utils.iers interpolates there from the same file
// (IERS_B for the C04 file, IERS_A for the finals file; astropy 5.2.1).
// 23:59:60.5 on the leap-second day: UT1 - UTC runs on from the day's
// values without the jump of a second that the file's next day holds.
TEST(EarthOrientation, InterpolatesAsAstropy)
{
    struct Case {
        const char* instant;
        double jd1, jd2;
        double dut1, x, y;  // s, arcsec
        bool inC04;         // the C04 excerpt ends a day before the prediction
    };
    const Case cases[] = {
        {"2016-12-29 00:00", 2457752.0, -0.5, -0.4060978, 0.084557, 0.264197, true},
        {"2016-12-31 18:00", 2457754.0, 0.24999131954491272, -0.4084640167266583, 0.08062550762143957,
         0.2630857491579959, true},
        {"2016-12-31 23:59:60.5", 2457754.0, 0.49999421302994174, -0.40870229448443884, 0.08040600508095971,
         0.2631099994386639, true},
        {"2017-01-01 00:00", 2457754.0, 0.5, 0.5912977, 0.080406, 0.26311, true},
        {"2017-01-01 06:00", 2457755.0, -0.25, 0.591022775, 0.080363, 0.2632355, true},
        {"2017-01-02 23:59:59", 2457756.0, 0.49998842592592596, 0.5891000127083333, 0.08010000155092593,
         0.26409999435185183, false},
    };
    const EarthOrientation c04 = Load(kC04), finals = Load(kFinals);
    EXPECT_EQ(c04.DayCount(), 5u);
    EXPECT_EQ(finals.DayCount(), 6u);
    for (const EarthOrientation* table : {&c04, &finals}) {
        std::size_t day = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(table->Name() + " at " + c.instant);
            EarthOrientationValues v;
            const bool covered = table == &finals || c.inC04;
            ASSERT_EQ(table->At(c.jd1, c.jd2, day, v), covered);
            if (!covered)
                continue;
            EXPECT_NEAR(v.dut1, c.dut1, 1e-12);
            EXPECT_NEAR(v.xp / ERFA_DAS2R, c.x, 1e-12);
            EXPECT_NEAR(v.yp / ERFA_DAS2R, c.y, 1e-12);
            // The same whatever day the caller met before.
            std::size_t farDay = 3;
            EarthOrientationValues again;
            ASSERT_TRUE(table->At(c.jd1, c.jd2, farDay, again));
            EXPECT_EQ(again.dut1, v.dut1);
            EXPECT_EQ(again.xp, v.xp);
        }
    }
}

// Covered from the first day's 0 h to the end of the day before the last.
TEST(EarthOrientation, OutsideTheFilesDays)
{
    const EarthOrientation c04 = Load(kC04);
    std::size_t day = 0;
    EarthOrientationValues v;
    EXPECT_TRUE(c04.At(2400000.5, 57751.0, day, v));
    EXPECT_FALSE(c04.At(2400000.5, 57751.0 - 1e-9, day, v));
    EXPECT_TRUE(c04.At(2400000.5, 57755.0 - 1e-9, day, v));
    EXPECT_FALSE(c04.At(2400000.5, 57755.0, day, v));
    EXPECT_FALSE(c04.At(2400000.5, NAN, day, v));
    EXPECT_FALSE(c04.At(2400000.5, 1e300, day, v));
    EXPECT_EQ(c04.MissingMessage(2457750.5, 0.25), "no Earth orientation for 2016-12-28 in " + kC04);
}

// A file that is not one of the two layouts is refused with its name and
// the line at fault.
TEST(EarthOrientation, MalformedFilesNameTheLine)
{
    const std::string c04Header = "     EOP (IERS) 14 C04 TIME SERIES\n  Date MJD x y UT1-UTC\n";
    const std::string day1 = "2016  12  29  57751   0.084557   0.264197  -0.4060978   0.0008055\n";
    const std::string day2 = "2016  12  30  57752   0.082873   0.263556  -0.4069175   0.0008525\n";
    const std::string finals1 = "161229 57751.00 I  0.085557 0.000091  0.263197 0.000091  I-0.4059978 0.0000105\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "f: no Earth orientation values (an IERS EOP C04 or finals2000A file)"},
        {c04Header, "f: no Earth orientation values (an IERS EOP C04 or finals2000A file)"},
        {c04Header + day1, "f: one day of values, two needed (an IERS EOP C04 or finals2000A file)"},
        {c04Header + day1 + "2016  12  30  57752   0.082873   abc  -0.4069175\n", "f:4: column 6 is not a number"},
        {c04Header + day1 + day2 + "end of data\n", "f:5: not a line of the EOP C04 series"},
        {c04Header + day1 + "2016  12  30  57752   0.082873\n",
         "f:4: not a line of the EOP C04 series (year, month, day, MJD, x, y, UT1-UTC)"},
        {c04Header + "2016  12  29  57752   0.084557   0.264197  -0.4060978\n", "f:3: the date is not MJD 57752"},
        {c04Header + day2 + day1, "f:4: MJD 57751 does not follow MJD 57752"},
        // UT1-UTC read from the LOD column of a file with a column missing.
        {c04Header + "2016  12  29  57751   0.264197  -0.4060978   1.0008055   0.0\n", "f:3: UT1-UTC beyond 1 s"},
        {c04Header + "2016  12  29  57751   4.084557   0.264197  -0.4060978\n", "f:3: polar motion beyond 2 arcsec"},
        {finals1 + "161230 57752.00 I  0.083873 0.000091  0.262556 0.000091  I-0.40x8175 0.0000105\n",
         "f:2: columns 59-68 (UT1-UTC) hold no number"},
        {finals1 + "161230 57752.50 I  0.083873 0.000091  0.262556 0.000091  I-0.4068175 0.0000105\n",
         "f:2: not a line of the finals2000A layout (a whole MJD in columns 8-15)"},
        {finals1 + "1612 57752.00 I  0.083873 0.000091  0.262556 0.000091  I-0.4068175 0.0000105\n",
         "f:2: not a line of the finals2000A layout (a whole MJD in columns 8-15)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EarthOrientation table;
        std::string error;
        EXPECT_FALSE(EarthOrientation::Parse(c.text, "f", table, error));
        EXPECT_EQ(error, c.error);
    }
    // CR LF line ends and an EOP 20 C04 line (hour before the MJD) are read.
    EarthOrientation table;
    std::string error;
    const std::string c20 = "# EOP 20 C04\r\n"
                            "2016  12  29  00  57751.00   0.084557   0.264197  -0.4060978   0.0\r\n"
                            "2016  12  30  00  57752.00   0.082873   0.263556  -0.4069175   0.0\r\n";
    ASSERT_TRUE(EarthOrientation::Parse(c20, "f", table, error)) << error;
    std::size_t day = 0;
    EarthOrientationValues v;
    ASSERT_TRUE(table.At(2400000.5, 57751.5, day, v));
    EXPECT_NEAR(v.dut1, (-0.4060978 - 0.4069175) / 2, 1e-12);
    EXPECT_NEAR(v.yp / ERFA_DAS2R, (0.264197 + 0.263556) / 2, 1e-12);
}

// Rows with --eop against eraAtco13 given the UT1 - UTC and polar motion
// that astropy interpolates from the same file at the same instant; a row
// outside the file's days; the option's errors, each before any row.
TEST(EarthOrientation, RowsWithTheFile)
{
    // 2016-12-30 06:00 and 2017-01-01 06:00 UTC, a star 20 degrees from the
    // pole seen from 70 degrees north; a star 10 h west of the meridian seen
    // from near the equator, where polar motion taken to first order only
    // is off by 1e-4 mas.
    struct Case {
        const char* row;
        double utc1, utc2, dut1, x, y;
        double latitude, longitude, raHours, decDegrees;
    };
    const Case cases[] = {
        {"2016\t12\t30\t6\t0\t0\t70\t-20\t5\t35\t17.3\t70\t0\t0", 2457752.5, 0.25, -0.407125425, 0.08247575,
         0.26342025, 70, -20, 5 + 35 / 60.0 + 17.3 / 3600.0, 70},
        {"2017\t1\t1\t7\t0\t1\t70\t-20\t5\t35\t17.3\t70\t0\t0", 2457754.5, 0.25, 0.591022775, 0.080363,
         0.2632355, 70, -20, 5 + 35 / 60.0 + 17.3 / 3600.0, 70},
        {"2016\t12\t30\t6\t0\t0\t-4.2894\t118.8577\t10.7\t0\t0\t8.647527\t0\t0", 2457752.5, 0.25, -0.407125425,
         0.08247575, 0.26342025, -4.2894, 118.8577, 10.7, 8.647527},
    };
    std::string input;
    for (const Case& c : cases)
        input += std::string(c.row) + "\n";
    std::string out, err;
    for (const std::string& file : {kC04, kFinals}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(Command({"--precise", "--eop", file.c_str(), "--jobs", "2"}, input, out, err), 0) << err;
        EXPECT_EQ(err, "");
        std::size_t at = 0;
        for (const Case& c : cases) {
            const std::size_t end = out.find('\n', at);
            std::vector<double> v;
            for (std::size_t p = at; p < end;) {
                const std::size_t tab = std::min(out.find('\t', p), end);
                v.push_back(std::strtod(out.substr(p, tab - p).c_str(), nullptr));
                p = tab + 1;
            }
            at = end + 1;
            ASSERT_EQ(v.size(), 5u) << out;
            const double rc = c.raHours * 15.0 * ERFA_DD2R, dc = c.decDegrees * ERFA_DD2R;
            const double elong = c.longitude * ERFA_DD2R, phi = c.latitude * ERFA_DD2R;
            double aob, zob, hob, dob, rob, eo, u1, u2;
            ASSERT_EQ(eraAtco13(rc, dc, 0, 0, 0, 0, c.utc1, c.utc2, c.dut1, elong, phi, 0, c.x * ERFA_DAS2R,
                                c.y * ERFA_DAS2R, 0, 15, 0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo),
                      0);
            eraUtcut1(c.utc1, c.utc2, c.dut1, &u1, &u2);
            const double last = eraAnp(eraEra00(u1, u2) - eo + elong) * 12.0 / ERFA_DPI;
            const double alt = 90.0 - zob * ERFA_DR2D;
            EXPECT_NEAR(v[2], last, 1e-11);
            EXPECT_NEAR(v[3], alt, 2e-5 / 3.6e6);
            EXPECT_NEAR(v[4], aob * ERFA_DR2D, 2e-5 / 3.6e6 / std::cos(alt * ERFA_DD2R));
            // Without polar motion the place is off by a few hundredths of
            // an arcsecond or more.
            ASSERT_EQ(eraAtco13(rc, dc, 0, 0, 0, 0, c.utc1, c.utc2, c.dut1, elong, phi, 0, 0, 0, 0, 15, 0.5, 0.55,
                                &aob, &zob, &hob, &dob, &rob, &eo),
                      0);
            const double altOff = v[3] - (90.0 - zob * ERFA_DR2D);
            const double azOff = (v[4] - aob * ERFA_DR2D) * std::cos(alt * ERFA_DD2R);
            EXPECT_GT(std::hypot(altOff, azOff) * 3600, 0.02);
        }
    }

    // A row outside the file's days stops; the rows around it do not.
    const std::string outside = "2016\t12\t28\t23\t0\t0\t70\t-20\t5\t35\t17.3\t70\t0\t0\n";
    const std::string option = "--eop=" + kC04;
    EXPECT_EQ(Command({"--precise", option.c_str()}, input + outside + input, out, err), 1);
    EXPECT_EQ(err, "");
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < out.size();) {
        const std::size_t end = out.find('\n', p);
        lines.push_back(out.substr(p, end - p));
        p = end + 1;
    }
    const std::size_t n = std::size(cases);
    ASSERT_EQ(lines.size(), 2 * n + 1);
    EXPECT_EQ(lines[n], "error: no Earth orientation for 2016-12-28 in " + kC04);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_EQ(lines[k], lines[n + 1 + k]);
}

TEST(EarthOrientation, FileAndOptionErrorsBeforeAnyRow)
{
    tavik::testing::TempFolder folder;
    ASSERT_TRUE(folder.Ok()) << folder.Error();
    const std::string missing = folder.File("no_such_eop_file");
    const std::string bad = folder.File("bad_eop_file");
    ASSERT_TRUE(folder.Write("bad_eop_file", "header\n2016 12 29 57751 0.08 0.26 -0.40\n2016 12 30 57752 0.08 0.26 x\n"))
        << folder.Error();
    const std::string usage = "\nTry 'tavik-calc --help' for more information.\n";
    struct Case {
        std::vector<const char*> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--precise", "--eop", missing.c_str()}, "tavik-calc: cannot open '" + missing + "': No such file or directory\n"},
        {{"--precise", "--eop", bad.c_str()}, "tavik-calc: " + bad + ":3: column 7 is not a number\n"},
        {{"--precise", "--eop", TAVIK_TEST_DATA}, "tavik-calc: cannot read '" TAVIK_TEST_DATA "': Is a directory\n"},
        {{"--precise", "--eop"}, "tavik-calc: option '--eop' needs a file" + usage},
        {{"--eop", kC04.c_str()}, "tavik-calc: option '--eop' needs --precise or --events" + usage},
        {{"--precise", "--dut1", "0.1", "--eop", kC04.c_str()},
         "tavik-calc: options '--eop' and '--dut1' exclude each other (the file gives UT1 - UTC)" + usage},
    };
    const std::string row = "2016\t12\t30\t6\t0\t0\t70\t-20\t5\t35\t17.3\t70\t0\t0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::string out, err;
        EXPECT_EQ(Command(c.args, row, out, err), 2);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
    }
}
