// The row texts of --precise and --events (splitting, catalogue signs), the
// named stars and the time zones of --tz.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "batch/rowtext.h"
#include "batch/stars.h"
#include "batch/zone.h"

namespace {

using namespace tavik;

// Flattens SplitRow's result for comparison. The fields are read as string views, so they are
// copied into strings that outlive the locals here. A refused row and a blank row both come back
// as an empty vector, so a test for refusal has to check the error text too.
std::vector<std::string> Split(const std::string& line, std::string* error = nullptr)
{
    RowTexts fields;
    std::string scratch, out;
    const bool ok = SplitRow(line, fields, scratch, out);
    if (error != nullptr)
        *error = out;
    std::vector<std::string> texts;
    if (ok)
        for (std::string_view f : fields)
            texts.emplace_back(f);
    // Only trailing empty fields go, so the expected lists can stop at the last filled one:
    // "a\t\tb\t" gives a, an empty field and b.
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    return texts;
}

TEST(SplitRow, TabsOrRunsOfSpaces)
{
    using V = std::vector<std::string>;
    // One TAB anywhere makes TAB the only separator. The U+2212 literal is in two pieces because a
    // \x escape takes in every hex digit after it, and would swallow the 23.
    const struct {
        std::string line;
        V fields;
    } cases[] = {
        {"2024\t1\t\t3", {"2024", "1", "", "3"}},              // TABs: empty fields kept
        {"2024 1  3\t4", {"2024 1  3", "4"}},                  // a TAB: spaces are text
        {"  2024   1 15.5  ", {"2024", "1", "15.5"}},          // no TAB: runs of spaces
        {"2024 1 2\r", {"2024", "1", "2"}},                    // one final CR dropped
        {"-5 \xE2\x88\x92" "23 28", {"-5", "-23", "28"}},     // U+2212 read as "-"
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(SplitRow, EighteenFieldsAtMost)
{
    // Each number is followed by a space, so the row of 18 also shows that a trailing space opens
    // no further field; the added "x" is then the nineteenth.
    std::string line, error;
    for (int k = 0; k < 18; ++k)
        line += std::to_string(k) + " ";
    EXPECT_EQ(Split(line).size(), 18u);
    EXPECT_TRUE(Split(line + "x", &error).empty());
    EXPECT_EQ(error, "error: expected at most 18 fields, got 19");
    // Eighteen TABs separate nineteen empty fields: empty ones count towards the limit.
    std::string tabs(18, '\t');
    EXPECT_TRUE(Split(tabs, &error).empty());
    EXPECT_EQ(error, "error: expected at most 18 fields, got 19");
}

TEST(CatalogueDegrees, SignOnTheWholeAngle)
{
    // Negative zero equals 0 in comparisons and differs only in its sign bit, which is all that
    // "-0 30 0" has to make the angle south.
    const double z = -0.0;
    const double d = 5 + 23 / 60.0 + 28 / 3600.0;
    const struct {
        double deg, min, sec;
        double degrees;   // when not ambiguous
        // Index of the part whose sign makes the angle unclear, 1 for minutes and 2 for seconds;
        // -1 when the angle is readable.
        int ambiguous;
    } cases[] = {
        {5, 23, 28, d, -1},
        {-5, 23, 28, -d, -1},        // the catalogue's form
        {-5, -23, -28, -d, -1},      // every part signed, as before
        {-5, -23, 0, -(5 + 23 / 60.0), -1},
        {0, -30, 0, -0.5, -1},
        {z, 30, 0, -0.5, -1},        // "-0 30 0"
        {0, 0, -36, -0.01, -1},
        {z, 0, 0, 0.0, -1},
        {5, -23, 28, 0, 1},          // a minus after an unsigned part
        {5, 0, -28, 0, 2},
        {0, 30, -15, 0, 2},
        {-5, -23, 28, 0, 2},         // signed and unsigned later parts
        {-5, 23, -28, 0, 2},
    };
    for (const auto& c : cases) {
        const CatalogueAngle a = CatalogueDegrees(c.deg, c.min, c.sec);
        EXPECT_EQ(a.ambiguousPart, c.ambiguous) << c.deg << " " << c.min << " " << c.sec;
        if (c.ambiguous < 0) {
            EXPECT_NEAR(a.degrees, c.degrees, 1e-12) << c.deg << " " << c.min << " " << c.sec;
            // EXPECT_NEAR takes 0.0 and -0.0 as equal, so the sign is checked apart. For the row
            // {z, 0, 0} the expected 0.0 has no sign bit, and the one on c.deg demands a negative
            // zero.
            EXPECT_EQ(std::signbit(a.degrees), std::signbit(c.degrees) || std::signbit(c.deg));
        }
    }
}

TEST(NamedStars, FoundByNameOrAliasAnyCase)
{
    // An underscore or a run of spaces stands for one space, and outer spaces are ignored. The
    // match is on the whole name: "Rigil Kent" is found as an alias, but "Rigil" alone is not.
    const struct {
        const char* typed;
        const char* name;  // null: none
    } cases[] = {
        {"Sirius", "Sirius"},
        {"sirius", "Sirius"},
        {" SIRIUS ", "Sirius"},
        {"Rigil_Kentaurus", "Rigil Kentaurus"},
        {"rigil  kentaurus", "Rigil Kentaurus"},
        {"Rigil Kent", "Rigil Kentaurus"},
        {"Agena", "Hadar"},
        {"Sirrah", "Alpheratz"},
        {"Kaus_Australis", "Kaus Australis"},
        {"Rigil", nullptr},
        {"RigilKentaurus", nullptr},
        {"Siriuss", nullptr},
        {"", nullptr},
        {"moon", nullptr},
    };
    for (const auto& c : cases) {
        const NamedStar* star = FindStar(c.typed);
        if (c.name == nullptr)
            EXPECT_EQ(star, nullptr) << c.typed;
        else
            EXPECT_TRUE(star != nullptr && star->name == c.name) << c.typed;
    }
}

TEST(NamedStars, TheTableHoldsTheNavigationalStars)
{
    // The 57 navigational stars of the almanacs, and Polaris.
    const char* const navigational[] = {
        "Acamar", "Achernar", "Acrux", "Adhara", "Aldebaran", "Alioth", "Alkaid", "Alnair", "Alnilam", "Alphard",
        "Alphecca", "Alpheratz", "Altair", "Ankaa", "Antares", "Arcturus", "Atria", "Avior", "Bellatrix",
        "Betelgeuse", "Canopus", "Capella", "Deneb", "Denebola", "Diphda", "Dubhe", "Elnath", "Eltanin", "Enif",
        "Fomalhaut", "Gacrux", "Gienah", "Hadar", "Hamal", "Kaus Australis", "Kochab", "Markab", "Menkar",
        "Menkent", "Miaplacidus", "Mirfak", "Nunki", "Peacock", "Pollux", "Procyon", "Rasalhague", "Regulus",
        "Rigel", "Rigil Kentaurus", "Sabik", "Schedar", "Shaula", "Sirius", "Spica", "Suhail", "Vega",
        "Zubenelgenubi", "Polaris"};
    for (const char* name : navigational)
        EXPECT_NE(FindStar(name), nullptr) << name;
    // A lower bound, so stars can be added without changing the test.
    EXPECT_GE(NamedStars().size(), 100u);
    // Spot values (ICRS J2000.0, Hipparcos 2007): Sirius and Barnard-fast
    // Rigil Kentaurus.
    const NamedStar& sirius = *FindStar("Sirius");
    EXPECT_NEAR(sirius.raDeg, 101.28715533, 1e-6);
    EXPECT_NEAR(sirius.decDeg, -16.71611586, 1e-6);
    EXPECT_NEAR(sirius.parallax, 379.21, 0.01);
    EXPECT_NEAR(sirius.pmRaCosDec, -546.01, 0.05);
    const std::string list = StarListText();
    EXPECT_EQ(list.substr(0, list.find('\n')),
              "name\tra_deg\tdec_deg\tpm_ra_cosdec_mas_yr\tpm_dec_mas_yr\tparallax_mas\trv_km_s\tv_mag\thip\tbayer\t"
              "aliases");
    // One newline for the header and one for each star, so the last row must end in a newline as
    // well.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), static_cast<long>(NamedStars().size()) + 1);
}

// Local clock seconds since 1970 of a date and time.
double Clock(int y, unsigned m, unsigned d, int h, int min)
{
    // Counts years from March, which puts the leap day last. For 2024-03-31: era 5, yoe 24, doy
    // 30, doe 8796, and 5 * 146097 + 8796 - 719468 = 19813 days.
    const long long days = [&] {
        // days_from_civil
        const int yy = y - (m <= 2);
        // Division truncates towards zero; taking off 399 first rounds negative years down, so yoe
        // stays within 0 to 399.
        const int era = (yy >= 0 ? yy : yy - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(yy - era * 400);
        // March becomes month 0 and February month 11. With m unsigned, adding -3 wraps round to
        // the right value.
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097LL + static_cast<long long>(doe) - 719468;
    }();
    // No zone is applied, so the same function also gives true UTC instants for OffsetAt below.
    return static_cast<double>(days) * 86400.0 + h * 3600.0 + min * 60.0;
}

TEST(ClockZone, SummerTimeSkippedAndRepeatedHours)
{
    ClockZone berlin;
    std::string error;
    ASSERT_TRUE(berlin.Open("Europe/Berlin", error)) << error;
    // In 2024 the clocks go from 02:00 to 03:00 on 31 March and back from 03:00 to 02:00 on 27
    // October. Earlier and Later refer to the resulting instant: 02:30 at 7200 is 00:30 UTC, at
    // 3600 it is 01:30 UTC, so Earlier goes with the larger offset in both the gap and the
    // repeated hour.
    const struct {
        double clock;
        ZoneChoice choice;
        int offset;  // seconds; 0: refused
    } cases[] = {
        {Clock(2024, 1, 15, 12, 0), ZoneChoice::Refuse, 3600},
        {Clock(2024, 7, 15, 12, 0), ZoneChoice::Refuse, 7200},
        {Clock(2024, 3, 31, 1, 59), ZoneChoice::Refuse, 3600},
        {Clock(2024, 3, 31, 2, 30), ZoneChoice::Refuse, 0},  // skipped
        {Clock(2024, 3, 31, 2, 30), ZoneChoice::Earlier, 7200},
        {Clock(2024, 3, 31, 2, 30), ZoneChoice::Later, 3600},
        {Clock(2024, 3, 31, 3, 0), ZoneChoice::Refuse, 7200},
        {Clock(2024, 10, 27, 2, 30), ZoneChoice::Refuse, 0},  // repeated
        {Clock(2024, 10, 27, 2, 30), ZoneChoice::Earlier, 7200},
        {Clock(2024, 10, 27, 2, 30), ZoneChoice::Later, 3600},
        {Clock(2024, 10, 27, 3, 0), ZoneChoice::Refuse, 3600},
        {Clock(1850, 1, 1, 0, 0), ZoneChoice::Refuse, 3208},  // local mean time, +00:53:28
        {1e13, ZoneChoice::Refuse, 0},
    };
    for (const auto& c : cases) {
        int offset = 0;
        // Cleared so that the message of an earlier refusal cannot pass for this one's.
        error.clear();
        const bool ok = berlin.OffsetForClock(c.clock, c.choice, offset, error);
        EXPECT_EQ(ok, c.offset != 0) << c.clock;
        if (ok)
            EXPECT_EQ(offset, c.offset) << c.clock;
        else
            EXPECT_FALSE(error.empty());
    }
    std::string skipped;
    int offset = 0;
    // The refusal itself is covered by the table above; only the wording matters here.
    berlin.OffsetForClock(Clock(2024, 3, 31, 2, 30), ZoneChoice::Refuse, offset, skipped);
    EXPECT_EQ(skipped, "the clock time 2024-03-31 02:30:00 does not occur in Europe/Berlin (skipped when the "
                       "clocks go forward); --tz-earlier or --tz-later picks one");
    // The offset at an instant: 01:00 UTC is when the clocks change.
    ASSERT_TRUE(berlin.OffsetAt(Clock(2024, 3, 31, 0, 59), offset));
    // One minute apart, the local clock goes from 01:59 to 03:00.
    EXPECT_EQ(offset, 3600);
    ASSERT_TRUE(berlin.OffsetAt(Clock(2024, 3, 31, 1, 0), offset));
    EXPECT_EQ(offset, 7200);
    EXPECT_FALSE(berlin.Open("Europe/Nowhere", error));
    EXPECT_EQ(error, "unknown time zone 'Europe/Nowhere' (a name of the tz database, as in /usr/share/zoneinfo)");
}

TEST(ClockZone, OffsetText)
{
    // Seconds appear only when they are not zero: 3208 is 53 * 60 + 28. The sign covers the whole
    // offset, so -12600 is 3 h 30 min behind, and zero takes a plus.
    EXPECT_EQ(OffsetText(3600), "+01:00");
    EXPECT_EQ(OffsetText(-12600), "-03:30");
    EXPECT_EQ(OffsetText(3208), "+00:53:28");
    EXPECT_EQ(OffsetText(0), "+00:00");
}

}  // namespace
