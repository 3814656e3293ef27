// tavik-calc --precise and --events on rows as observers paste them: the
// forms that mean the same row, bodies and named stars by name, the space
// motion of fields 15-18 against ERFA and Astropy, --tz with summer time,
// --utc and --header.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "batch/stars.h"
#include "sky/sky.h"
#include "testsupport/batchcommand.h"

namespace {

using tavik::testing::RunCommandInMemory;

// Returns standard output followed by the error stream, so a comparison with the full expected
// text also fails on an unexpected message. Text written to the error stream lands after all the
// output, whatever the order of writing. The exit status is stored when the caller passes a
// pointer for it.
std::string Calc(std::vector<const char*> args, const std::string& input, int* status = nullptr)
{
    std::string out, err;
    const int s = RunCommandInMemory(std::move(args), input, out, err);
    if (status != nullptr)
        *status = s;
    return out + err;
}

// Splits at tabs alone. The last field keeps its line break, which std::stod ignores after the
// digits. A field with no leading number, such as an error message, makes std::stod throw and so
// fails the test; empty output gives an empty vector, which the callers catch by checking the
// size.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> v;
    std::istringstream s(line);
    for (std::string f; std::getline(s, f, '\t');)
        v.push_back(std::stod(f));
    return v;
}

// The angle between two altitude/azimuth pairs (degrees), in mas.
double SeparationMas(double alt1, double az1, double alt2, double az2)
{
    // Both directions become unit vectors, so azimuths of 359.9 and 0.1 degrees count as close and
    // an azimuth difference shrinks with altitude: at altitude 60, 1 mas in azimuth is 0.5 mas on
    // the sky.
    double a[3], b[3];
    // eraS2c takes the longitude-like angle first, hence azimuth before altitude, the reverse of
    // this function's parameters.
    eraS2c(az1 * ERFA_DD2R, alt1 * ERFA_DD2R, a);
    eraS2c(az2 * ERFA_DD2R, alt2 * ERFA_DD2R, b);
    return eraSepp(a, b) * ERFA_DR2AS * 1000.0;
}

// Fields 1-8 with the tab that ends them, so that whatever is appended starts at field 9. The time
// is 22:30 in zone +2, which is 20:30 UTC.
const char* const kTab = "2024\t8\t1\t22\t30\t2\t52.5\t13.4\t";

// Compares output with output, so it shows that two spellings agree and not that their values are
// right; the tests against ERFA and Astropy do that.
TEST(CatalogueRows, FormsThatMeanTheSameRow)
{
    const std::string tab = kTab;
    const struct {
        // `same` is the tab-separated equivalent of `line`. A minus on the first declination part
        // covers the whole angle: -5 23 28 equals -5 -23 -28, or -5.39111 degrees. With zero
        // degrees the sign must survive on the zero or come from the later parts: 0 -30 -15 equals
        // -0 30 15, or -0.50417 degrees. The literal with hex escapes is split because its last
        // escape would otherwise swallow the digit 5.
        std::string line, same;
    } cases[] = {
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 38 47 1", tab + "18\t36\t56.3\t38\t47\t1"},
        {"  2024  8 1 22 30 2 52.5 13.4 18 36 56.3 38 47 1  \r", tab + "18\t36\t56.3\t38\t47\t1"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 -5 23 28", tab + "18\t36\t56.3\t-5\t-23\t-28"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 \xE2\x88\x92" "5 23 28", tab + "18\t36\t56.3\t-5\t-23\t-28"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 -0 30 0", tab + "18\t36\t56.3\t0\t-30\t0"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 0 -30 -15", tab + "18\t36\t56.3\t-0\t30\t15"},
        // Empty or zero space motion is today's row exactly.
        {tab + "18\t36\t56.3\t38\t47\t1\t\t\t\t", tab + "18\t36\t56.3\t38\t47\t1"},
        {tab + "18\t36\t56.3\t38\t47\t1\t0\t0\t0\t0", tab + "18\t36\t56.3\t38\t47\t1"},
        // Names: trimmed, any case, "_" for a space, aliases.
        {"2024 8 1 22 30 2 52.5 13.4 Rigil_Kentaurus", tab + " rigil kentaurus "},
        {"2024 8 1 22 30 2 52.5 13.4 Agena", tab + "Hadar\t\t\t\t\t"},
        {"2024 8 1 22 30 2 52.5 13.4 JUPITER", tab + " jupiter "},
    };
    for (const auto& c : cases) {
        const std::string a = Calc({"--precise", "--columns", "jd,alt,az,ra,dec"}, c.line + "\n");
        EXPECT_EQ(a, Calc({"--precise", "--columns", "jd,alt,az,ra,dec"}, c.same + "\n")) << c.line;
        // Two rows refused with the same message would also compare equal, so the output must be
        // free of errors as well.
        EXPECT_EQ(a.find("error"), std::string::npos) << a;
    }
}

// Fields 9-11 are right ascension, 12-14 declination and 15-18 space motion. In the
// space-separated form a two-word name falls into two fields, so Rigil is looked up alone; an
// underscore or tabs keep such a name whole. The pole case is refused because the rate in right
// ascension is the given motion divided by cos(declination), which is zero there.
TEST(CatalogueRows, ErrorsNameTheField)
{
    const std::string tab = kTab;
    const struct {
        std::string line;
        const char* error;
    } cases[] = {
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 5 -23 28",
         "error: declination 5 -23 28: the sign of its minutes (field 13) is ambiguous; write the minus once, on "
         "its first part (-5 23 28 is south)"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 -5 -23 28",
         "error: declination -5 -23 28: the sign of its seconds (field 14) is ambiguous; write the minus once, on "
         "its first part (-5 23 28 is south)"},
        {"2024 8 1 22 30 2 52.5 13.4 Sirius 0", "error: the fields after the star 'Sirius' must be empty, not '0'"},
        {tab + "moon\t\t\t\t\t\t1", "error: the fields after the body 'moon' must be empty, not '1'"},
        {"2024 8 1 22 30 2 52.5 13.4 Rigil Kentaurus", "error: 'Rigil' is neither a right ascension, a body (sun, "
         "moon, mercury, venus, mars, jupiter, saturn, uranus, neptune) nor a star's name (tavik-calc --list-stars)"},
        {"2024 8 1 22 30 2 52.5 13.4 0 0 0 90 0 0 10", "error: a proper motion in right ascension at a pole is not one"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 38 47 1 0 0 -0.5", "error: parallax -0.5 is not one (0 mas or more)"},
        {"2024 8 1 22 30 2 52.5 13.4 18 36 56.3 38 47 1 0 0 0 0 1", "error: expected at most 18 fields, got 19"},
    };
    for (const auto& c : cases) {
        int status = 0;
        // The message must be the entire output, so a refused row may not leave a partial result
        // line. Its status is 1, while wrong options give 2 in OptionsAndHeader.
        EXPECT_EQ(Calc({"--precise"}, c.line + "\n", &status), std::string(c.error) + "\n");
        EXPECT_EQ(status, 1);
    }
}

// A body in --precise is the sky library's observed place of it (ERFA's
// theories here; DE405 where installed by default).
TEST(CatalogueRows, BodiesInPreciseAreTheLibrarysPlaces)
{
    tavik::sky::Sky sky;
    tavik::sky::Site site;
    site.latitude = 52.5 * ERFA_DD2R;
    site.longitude = 13.4 * ERFA_DD2R;
    // The clock time of kTab, 22:30, less its zone of 2 hours.
    const auto instant = tavik::sky::Instant::FromCalendar(2024, 8, 1, 20, 30, 0.0);
    ASSERT_TRUE(instant);
    // std::pair deduces const char* for each name, so the elements share one type although the
    // literals differ in length; the braced list needs that.
    for (const auto& [name, body] : {std::pair{"sun", tavik::Body::Sun}, std::pair{"moon", tavik::Body::Moon},
                                     std::pair{"saturn", tavik::Body::Saturn}}) {
        const auto place = sky.Observe(site, body, *instant);
        ASSERT_TRUE(place);
        // The ephemeris is named explicitly so that the default, which depends on what is
        // installed, cannot change the result.
        const std::vector<double> v =
            Numbers(Calc({"--precise", "--ephemeris", "erfa", "--columns", "alt,az"}, std::string(kTab) + name + "\n"));
        ASSERT_EQ(v.size(), 2u) << name;
        // 1e-3 mas is about 2.8e-10 degrees, so this also fails if the command prints too few
        // decimals.
        EXPECT_LT(SeparationMas(v[0], v[1], place->altitude * ERFA_DR2D, place->azimuth * ERFA_DR2D), 1e-3) << name;
    }
}

struct MotionRow {
    const char* line;  // fields 1-8, the star in fields 9-18
    double alt, az;    // the reference's observed place (degrees)
};

// Barnard's star and 61 Cygni A as fields 15-18 (Hipparcos 2007).
#define BARNARD "17\t57\t48.4984\t4\t41\t36.1136\t-801.55\t10362.54\t548.31\t-110.51"
// These are macros, not constants, so that the compiler can join them to the literal before them
// in a row. That literal must end in a tab.
#define CYG61 "21\t6\t53.9396\t38\t44\t57.969\t4107.40\t3143.72\t286.82\t-65.74"

TEST(CatalogueRows, SpaceMotionAsAtco13)
{
    // eraAtco13 with the same inputs, far from J2000.0 (no refraction, DUT1
    // 0, no polar motion).
    const struct {
        int year, month, day, hour;
        double lat, lon;
        const char* star;
        // These repeat the last four fields of `star`, since the test reads back just the position
        // from the text. Change both together.
        double pmRa, pmDec, plx, rv;
    } cases[] = {
        {1900, 1, 1, 3, 30.0, -100.0, BARNARD, -801.55, 10362.54, 548.31, -110.51},
        {2100, 12, 31, 20, -20.0, 60.0, BARNARD, -801.55, 10362.54, 548.31, -110.51},
        {1900, 6, 15, 2, 50.0, 10.0, CYG61, 4107.40, 3143.72, 286.82, -65.74},
        {2100, 9, 15, 20, 35.0, 135.0, CYG61, 4107.40, 3143.72, 286.82, -65.74},
    };
    for (const auto& c : cases) {
        std::ostringstream line;
        // 17 significant digits bring a double back unchanged from text.
        line.precision(17);
        // Minute and zone are both 0, so the hour is UTC, as eraDtf2d receives it below.
        line << c.year << '\t' << c.month << '\t' << c.day << '\t' << c.hour << "\t0\t0\t" << c.lat << '\t' << c.lon
             << '\t' << c.star;
        const std::vector<double> v = Numbers(Calc({"--precise", "--columns", "alt,az"}, line.str() + "\n"));
        ASSERT_EQ(v.size(), 2u) << line.str();
        // The typed RA and Dec, read back as tavik-calc adds their parts.
        double rc = 0.0, dc = 0.0;
        {
            std::istringstream s(c.star);
            double h, m, sec, d, dm, ds;
            s >> h >> m >> sec >> d >> dm >> ds;
            rc = (h + m / 60.0 + sec / 3600.0) * 15.0 * ERFA_DD2R;
            // Adding the parts without regard to sign holds for northern stars, as both are: 4 41
            // 36.1136 gives 4.693365 degrees. A southern star with one leading minus would need
            // its minutes and seconds subtracted.
            dc = (d + dm / 60.0 + ds / 3600.0) * ERFA_DD2R;
        }
        double u1, u2, aob, zob, hob, dob, rob, eo;
        // ERFA returns a positive status for a dubious year, as for UTC in 1900 or 2100, and a
        // negative one for failure, so zero or more is accepted here and from eraAtco13.
        ASSERT_GE(eraDtf2d("UTC", c.year, c.month, c.day, c.hour, 0, 0.0, &u1, &u2), 0);
        const double mas = ERFA_DAS2R / 1000.0;
        // eraAtco13 wants the rate of right ascension itself, so the cos(declination) is divided
        // out: -801.55 mas/yr becomes about -804.25 for Barnard's star. Parallax goes in as
        // arcseconds. With zero pressure the temperature, humidity and wavelength after it have no
        // effect.
        ASSERT_GE(eraAtco13(rc, dc, c.pmRa * mas / std::cos(dc), c.pmDec * mas, c.plx / 1000.0, c.rv, u1, u2, 0.0,
                            c.lon * ERFA_DD2R, c.lat * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, 15.0, 0.5, 0.55, &aob, &zob,
                            &hob, &dob, &rob, &eo),
                  0);
        EXPECT_LT(SeparationMas(v[0], v[1], 90.0 - zob * ERFA_DR2D, aob * ERFA_DR2D), 1e-3) << line.str();
    }
}

TEST(CatalogueRows, SpaceMotionAsAstropy)
{
    // Astropy 5.2.1: SkyCoord(..., obstime J2000.0 TT).apply_space_motion(t)
    // .transform_to(AltAz(pressure 0)), with its bundled IERS C04 table;
    // tavik-calc with the same days of C04 (tests/data).  The star moved
    // 176" (Barnard's) and 88" (61 Cygni A) since J2000.0.
    const MotionRow rows[] = {
        {"2016\t12\t30\t10\t0\t0\t30\t-100\t" BARNARD, -23.27144189506624, 69.37482785565533},
        {"2016\t12\t30\t20\t0\t0\t-20\t60\t" BARNARD, -71.88502257995687, 146.05203206234236},
        {"2016\t12\t30\t2\t0\t0\t50\t10\t" CYG61, -1.1454622264881893, 1.5858764335614801},
        {"2016\t12\t31\t10\t0\t0\t35\t135\t" CYG61, 36.519517423559456, 295.72720074725294},
    };
    // Kept in a variable that outlives the loop because the argument list holds a bare pointer
    // into it. The last row lies on 31 December 2016, before a leap second: interpolating UT1-UTC
    // straight across that jump would be wrong by about 0.42 s at 10:00, some 6" of Earth
    // rotation.
    const std::string eop = std::string(TAVIK_TEST_DATA) + "/eopc04-2016-leap.txt";
    for (const MotionRow& r : rows) {
        const std::vector<double> v =
            Numbers(Calc({"--precise", "--eop", eop.c_str(), "--columns", "alt,az"}, std::string(r.line) + "\n"));
        ASSERT_EQ(v.size(), 2u) << r.line;
        // Looser than the ERFA comparison because Astropy is a separate computation, yet 2 mas is
        // still 1/88000 of the 176" that Barnard's star has moved.
        EXPECT_LT(SeparationMas(v[0], v[1], r.alt, r.az), 2.0) << r.line;
    }
}

TEST(CatalogueRows, NamedStarsAreTheirTableValues)
{
    // A star by name is its --list-stars values typed in fields 9-18.
    for (const char* name : {"Sirius", "Polaris", "Toliman", "Acrux"}) {
        const tavik::NamedStar& s = *tavik::FindStar(name);
        std::ostringstream typed;
        typed.precision(17);
        // Right ascension goes in as decimal hours and declination as decimal degrees, with zero
        // minutes and seconds, so a southern star carries its minus once, on the first part.
        typed << kTab << s.raDeg / 15.0 << "\t0\t0\t" << s.decDeg << "\t0\t0\t" << s.pmRaCosDec << '\t' << s.pmDec
              << '\t' << s.parallax << '\t' << s.radialVelocity;
        const std::vector<double> a = Numbers(Calc({"--precise", "--columns", "alt,az"}, std::string(kTab) + name + "\n"));
        const std::vector<double> b = Numbers(Calc({"--precise", "--columns", "alt,az"}, typed.str() + "\n"));
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 2u);
        // Leaves room for little more than the rounding of the division by 15.
        EXPECT_LT(SeparationMas(a[0], a[1], b[0], b[1]), 1e-5) << name;
    }
}

TEST(ZoneRows, SummerTimeAcrossNights)
{
    // Windows from the clock time to the same clock time the next date: 23 h
    // on the spring day, 25 h on the autumn one; each time with the offset
    // in force then.
    const struct {
        const char* zone;
        // The zone field is left out, since --tz supplies the offset.
        const char* row;
        // Each line covers one window, so its times need not ascend: a window from noon holds the
        // next morning's rise. The 25 h window in New York runs from 16:00 UTC on 2 November to
        // 17:00 UTC on 3 November and holds two transits, near 16:39 UTC on both dates; the first
        // is printed. The next window starts after the second, so it shows the transit of 4
        // November.
        const char* lines;
    } cases[] = {
        {"Europe/Berlin", "2024 3 30 12 0 52.52 13.40 sun",
         "2024-03-31T06:42:16+02:00\t2024-03-30T12:10:42+01:00\t2024-03-30T18:37:54+01:00\n"
         "2024-04-01T06:39:56+02:00\t2024-03-31T13:10:24+02:00\t2024-03-31T19:39:39+02:00\n"
         "2024-04-02T06:37:36+02:00\t2024-04-01T13:10:06+02:00\t2024-04-01T19:41:24+02:00\n"},
        {"America/New_York", "2024 11 2 12 0 40.71 -74.01 sun",
         "2024-11-03T06:29:21-05:00\t2024-11-02T12:39:35-04:00\t2024-11-02T17:50:30-04:00\n"
         "2024-11-04T06:30:31-05:00\t2024-11-04T11:39:37-05:00\t2024-11-03T16:49:20-05:00\n"
         "2024-11-05T06:31:42-05:00\t2024-11-05T11:39:39-05:00\t2024-11-04T16:48:12-05:00\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Calc({"--events", "--tz", c.zone, "--nights", "3", "--columns", "rise,transit,set"},
                      std::string(c.row) + "\n"),
                  c.lines);
    // The same instants as the numeric zones give.
    EXPECT_EQ(Calc({"--events", "--columns", "transit"}, "2024 3 31 12 0 2 52.52 13.40 sun\n"),
              "2024-03-31T13:10:24+02:00\n");
}

TEST(ZoneRows, SkippedAndRepeatedHours)
{
    const char* const skipped = "2024 3 10 2 30 40.71 -74.01 sun\n";   // New York, clocks forward
    const char* const repeated = "2024 11 3 1 30 40.71 -74.01 sun\n";  // and back
    const struct {
        std::vector<const char*> args;
        const char* row;
        // In the first case only the first night starts at a skipped time; the second night is
        // still printed after the error. The two Julian dates for the repeated hour differ by
        // 0.04166666, which is one hour.
        const char* out;
    } cases[] = {
        {{"--events", "--columns", "transit", "--nights", "2"}, skipped,
         "error: the clock time 2024-03-10 02:30:00 does not occur in America/New_York (skipped when the clocks go "
         "forward); --tz-earlier or --tz-later picks one\n2024-03-11T13:05:50-04:00\n"},
        {{"--events", "--columns", "transit", "--tz-earlier"}, skipped, "2024-03-10T13:06:06-04:00\n"},
        {{"--events", "--columns", "transit", "--tz-later", "--utc"}, skipped, "2024-03-10T17:06:06Z\n"},
        {{"--events", "--columns", "transit"}, repeated,
         "error: the clock time 2024-11-03 01:30:00 occurs twice in America/New_York (repeated when the clocks go "
         "back); --tz-earlier or --tz-later picks one\n"},
        {{"--precise", "--columns", "jd", "--tz-earlier"}, repeated, "2460617.72916667\n"},  // 05:30 UTC
        {{"--precise", "--columns", "jd", "--tz-later"}, repeated, "2460617.77083333\n"},    // 06:30 UTC
        {{"--precise", "--columns", "jd"}, "2024\t11\t3\t1\t30\t-4\t40.71\t-74.01\tsun\n",
         "error: with --tz America/New_York the zone field must be empty, not '-4'\n"},
    };
    for (const auto& c : cases) {
        // A copy, because the cases are const and --tz is added to each.
        std::vector<const char*> args = c.args;
        args.push_back("--tz");
        args.push_back("America/New_York");
        EXPECT_EQ(Calc(args, c.row), c.out) << c.row;
    }
}

TEST(ZoneRows, OptionsAndHeader)
{
    const char* const row = "2024 8 1 22 30 2 52.5 13.4 vega\n";
    // Seven characters are exactly this header line, so whatever follows is not compared. The next
    // two checks compare the whole output and so require that empty input adds nothing to the
    // header.
    EXPECT_EQ(Calc({"--precise", "--header", "--columns", "alt,az"}, "").substr(0, 7), "alt\taz\n");
    EXPECT_EQ(Calc({"--events", "--header"}, ""), "rise\trise_az\ttransit\ttransit_alt\tset\tset_az\n");
    EXPECT_EQ(Calc({"--events", "--each", "--header"}, ""), "event\ttime\tdegrees\n");
    const struct {
        std::vector<const char*> args;
        const char* message;
    } usage[] = {
        {{"--precise", "--tz", "Mars/Olympus"},
         "option '--tz': unknown time zone 'Mars/Olympus' (a name of the tz database, as in /usr/share/zoneinfo)"},
        {{"--precise", "--tz-earlier"}, "option '--tz-earlier' needs --tz"},
        {{"--precise", "--tz", "UTC", "--tz-earlier", "--tz-later"},
         "options '--tz-earlier' and '--tz-later' exclude each other"},
        {{"--precise", "--utc"}, "option '--utc' needs --events"},
        {{"--header"}, "option '--header' needs --precise or --events"},
        {{"--tz", "UTC"}, "option '--tz' needs --precise or --events"},
    };
    for (const auto& c : usage) {
        int status = 0;
        // The row itself is valid, so the refusal comes from the options, and the exact match
        // shows that no result was printed for it.
        EXPECT_EQ(Calc(c.args, row, &status),
                  std::string("tavik-calc: ") + c.message + "\nTry 'tavik-calc --help' for more information.\n");
        EXPECT_EQ(status, 2);
    }
}

}  // namespace
