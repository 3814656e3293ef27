// Number texts: the exact texts written and accepted, and truncation.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "calc/exceptions.h"
#include "calc/numtext.h"

using tavik::ext;
using tavik::FloatToStr;
using tavik::StrToFloat;
using tavik::TruncToInt;

namespace {

constexpr tavik::NumberFormat kFullStop{'.'};

std::string ConvertMessage(const std::string& text, tavik::NumberFormat format = kFullStop)
{
    try {
        StrToFloat(text, format);
    } catch (const tavik::EConvertError& e) {
        return e.Message();
    }
    return "(accepted)";
}

}  // namespace

struct FloatCase {
    ext value;
    const char* text;
};

TEST(FloatToStr, GeneralFormatFifteenDigits)
{
    const double pi = 3.14159265358979311599796346854;
    const FloatCase cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {100.0L, "100"},
        {-12.5L, "-12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {pi, "3.14159265358979"},
        {359.99999999999994, "360"},
        {2451545.25L, "2451545.25"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00009999, "9.999E-5"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {999999999999999.0L, "999999999999999"},
        {99999999999999.98, "100000000000000"},
        {999999999999999.9, "1E15"},
        {1e15L, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-2.5e20L, "-2.5E20"},
        {1e308, "1E308"},
        // 18 digits give ...944500, whose 16th digit then rounds up; one
        // rounding straight to 15 digits would give ...944.
        {2.421072493769445, "2.42107249376945"},
        {std::numeric_limits<ext>::infinity(), "INF"},
        {-std::numeric_limits<ext>::infinity(), "INF"},
        {std::numeric_limits<ext>::quiet_NaN(), "NAN"},
        {std::numeric_limits<ext>::denorm_min(), "0"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, kFullStop), c.text) << "value " << static_cast<double>(c.value);
}

// Doubles go through an exact integer route from about 0.01 up to below
// 10^18 and through the general conversion elsewhere; these sit on the
// route's edges and on the roundings it must reproduce.
TEST(FloatToStr, ExactRouteEdgesAndRoundings)
{
    const FloatCase cases[] = {
        // The lower edge: 0.01 and its neighbours (the exact route takes
        // 10^19 as its largest scale).
        {0.01, "0.01"},
        {0.009999999999999998, "0.01"},
        {0.010000000000000002, "0.01"},
        {0.007, "0.007"},
        // The upper edge: the largest double below 10^18, and 10^18.
        {999999999999999872.0, "1E18"},
        {1e18, "1E18"},
        {1e17, "1E17"},
        {99999999999999984.0, "1E17"},
        // Around a power of ten the estimate of the exponent is one short.
        {0.09999999999999999, "0.1"},
        {0.1, "0.1"},
        {9.999999999999998, "10"},
        // An exact tie at the 18th digit (262145 / 2^18 =
        // 1.000003814697265625): to even keeps ...562, then half up.
        {1.000003814697265625, "1.00000381469727"},
        // Exact integers above 2^53 and results of every stage.
        {9007199254740993.0 * 2, "1.8014398509482E16"},
        {123456.78901234567, "123456.789012346"},
        {2452611.3958333335, "2452611.39583333"},
        {-4719.895833333489, "-4719.89583333349"},
        // The general route: tiny and huge doubles.
        {2.2250738585072014e-308, "2.2250738585072E-308"},
        {1.7976931348623157e308, "1.79769313486232E308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, kFullStop), c.text) << "value " << static_cast<double>(c.value);
}

// The text written into a buffer is FloatToStr's, for every form, from an
// extended value and from a double (which reads the bits directly: a NaN
// with its sign bit set, a double denormal, -0).
TEST(FloatToStr, IntoABufferGivesTheSameText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double value : {0.0, -0.0, -12.5, 1.5e-7, 2451545.25, 1e300, -1e-300, 0.1, nan, -nan, inf, -inf,
                               std::numeric_limits<double>::denorm_min(), -2.2250738585072009e-308}) {
        char buffer[tavik::kMaxNumberText];
        const std::string text = FloatToStr(static_cast<ext>(value), kFullStop);
        EXPECT_EQ(std::string(buffer, tavik::FloatToChars(static_cast<ext>(value), buffer, kFullStop)), text);
        EXPECT_EQ(std::string(buffer, tavik::FloatToChars(value, buffer, kFullStop)), text);
    }
}

TEST(NumberFormat, CommaSeparatorReadsAndWritesComma)
{
    const tavik::NumberFormat comma = tavik::NumberFormatForLocale(",");
    EXPECT_EQ(comma.decimalSeparator, ',');
    EXPECT_EQ(FloatToStr(-12.5L, comma), "-12,5");
    EXPECT_EQ(FloatToStr(1.5e-7L, comma), "1,5E-7");
    EXPECT_EQ(StrToFloat("12,5", comma), 12.5L);
    EXPECT_EQ(ConvertMessage("12.5", comma), "'12.5' is not a valid floating point value");
}

TEST(NumberFormat, SeparatorLongerThanOneCharacterFallsBackToFullStop)
{
    EXPECT_EQ(tavik::NumberFormatForLocale("\xd9\xab").decimalSeparator, '.');  // U+066B in UTF-8
    EXPECT_EQ(tavik::NumberFormatForLocale("").decimalSeparator, '.');
}

// The C library's numeric locale must not matter: a Qt program runs with the
// user's LC_NUMERIC, where printf and strtod use a comma.
TEST(NumberFormat, IndependentOfTheCLibraryLocale)
{
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if ((found = std::setlocale(LC_ALL, name)) != nullptr)
            break;
    if (found == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed (Debian package locales-all)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FloatToStr(2451545.25L, kFullStop), "2451545.25");
    EXPECT_EQ(FloatToStr(1.5e-7L, kFullStop), "1.5E-7");
    EXPECT_EQ(StrToFloat("-12.5", kFullStop), -12.5L);
    EXPECT_EQ(StrToFloat("2.421072493769445", kFullStop), static_cast<ext>(2.421072493769445L));
    EXPECT_EQ(ConvertMessage("1,5"), "'1,5' is not a valid floating point value");
    std::setlocale(LC_ALL, "C");
}

struct ParseCase {
    const char* text;
    ext value;
};

TEST(StrToFloat, AcceptedTexts)
{
    const ParseCase cases[] = {
        {"  -12.5  ", -12.5L},
        {".", 0.0L},
        {"5.", 5.0L},
        {".5", 0.5L},
        {"1e", 1.0L},
        {"1e+", 1.0L},
        {"1E-2", 0.01L},
        {"+7", 7.0L},
        {"007.250", 7.25L},
        {"1e-4999", 0.0L},
        {"2.5e-3", 0.0025L},
        {"12345678901234567890", 12345678901234567890.0L},
        {"0.1", 0.1L},
        {"1e0500", 1e500L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloat(c.text, kFullStop), c.value) << '"' << c.text << '"';
    EXPECT_EQ(StrToFloat("1e500", kFullStop), 1e500L);
    EXPECT_TRUE(std::signbit(StrToFloat("-0", kFullStop)));
}

TEST(StrToFloat, RejectedTextsKeepTheTextInTheMessage)
{
    for (const char* text : {"\t1", "+", "-", "", " ", "abc", "1e5000", "1e4999", "1,5", "INF", "NAN", "1.2.3",
                             "1 2", "e5", "1e5x", "1_000", "0x10", "1e--5"})
        EXPECT_EQ(ConvertMessage(text), std::string("'") + text + "' is not a valid floating point value")
            << '"' << text << '"';
    EXPECT_EQ(ConvertMessage(" 1 2"), "' 1 2' is not a valid floating point value");
}

TEST(StrToFloat, LongTextsFinishAndScaleCorrectly)
{
    const std::string zeros(100000, '0');
    EXPECT_EQ(StrToFloat("0." + zeros + "1", kFullStop), 0.0L);
    EXPECT_EQ(StrToFloat("1" + zeros.substr(0, 20) + "e-20", kFullStop), 1.0L);
    EXPECT_EQ(ConvertMessage("1" + zeros), "'1" + zeros + "' is not a valid floating point value");
}

TEST(TruncToInt, TowardZeroKeepingLow32Bits)
{
    EXPECT_EQ(TruncToInt(2.9L), 2);
    EXPECT_EQ(TruncToInt(-2.9L), -2);
    EXPECT_EQ(TruncToInt(5.5L), 5);
    EXPECT_EQ(TruncToInt(-3.7L), -3);
    EXPECT_EQ(TruncToInt(3000000000.0L), -1294967296);
    EXPECT_EQ(TruncToInt(9223372036854775807.0L), -1);
    EXPECT_THROW(TruncToInt(1e19L), tavik::EInvalidOp);
    EXPECT_THROW(TruncToInt(-9223372036854775808.0L), tavik::EInvalidOp);
    EXPECT_THROW(TruncToInt(std::numeric_limits<ext>::quiet_NaN()), tavik::EInvalidOp);
    EXPECT_THROW(TruncToInt(std::numeric_limits<ext>::infinity()), tavik::EInvalidOp);
}

TEST(ErrorBoxText, FullStopAfterCharactersAboveFullStop)
{
    EXPECT_EQ(tavik::ErrorBoxText("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(tavik::ErrorBoxText("Cannot create file tavik.dat"), "Cannot create file tavik.dat.");
    EXPECT_EQ(tavik::ErrorBoxText("ends here."), "ends here.");
    EXPECT_EQ(tavik::ErrorBoxText("(bracket)"), "(bracket)");
    EXPECT_EQ(tavik::ErrorBoxText("digit 7"), "digit 7.");
    EXPECT_EQ(tavik::ErrorBoxText(""), "");
}
