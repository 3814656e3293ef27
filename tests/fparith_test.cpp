// The four mathematical functions of the calculation at the edges of their
// domains: what they give, and that none of them leaves a fault behind for
// the next FpCheck to find.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/exceptions.h"
#include "calc/fparith.h"

using tavik::ext;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPow53 = 9007199254740992.0;
// pi/2 rounded to the extended format.
constexpr ext kHalfPi = 1.57079632679489661926L;

// Runs `step` on clean flags and reports whether a fault was left pending.
template <class Step>
bool LeavesAFault(Step step)
{
    tavik::FpClearFaults();
    step();
    try {
        tavik::FpCheck();
    } catch (const tavik::Exception&) {
        return true;
    }
    return false;
}

}  // namespace

// 2^53 radians and beyond, infinities and NaNs: quiet NaNs, silently (fsin
// and fcos would raise an invalid operation on an infinity).
TEST(MathFunctions, SineAndCosineOfALostAngleAreQuietNaNs)
{
    for (const double radians : {kTwoPow53, -kTwoPow53, 1e16, 1e300, kInf, -kInf, kNaN}) {
        SCOPED_TRACE(radians);
        tavik::SineCosine both{};
        EXPECT_FALSE(LeavesAFault([&] { both = tavik::SinCos(radians); }));
        EXPECT_TRUE(std::isnan(both.sin));
        EXPECT_TRUE(std::isnan(both.cos));
    }
    // Just below 2^53 the angle still has its last bit: a number.
    tavik::SineCosine below{};
    EXPECT_FALSE(LeavesAFault([&] { below = tavik::SinCos(kTwoPow53 - 1); }));
    EXPECT_TRUE(std::isfinite(below.sin));
    EXPECT_NEAR(static_cast<double>(below.sin * below.sin + below.cos * below.cos), 1.0, 1e-15);
    // Zero and a denormal angle: the sine is the angle, the cosine 1.
    for (const double radians : {0.0, -0.0, 4.9e-324}) {
        const tavik::SineCosine small = tavik::SinCos(radians);
        EXPECT_EQ(small.sin, static_cast<ext>(radians));
        EXPECT_EQ(std::signbit(small.sin), std::signbit(radians));
        EXPECT_EQ(small.cos, 1.0L);
    }
}

TEST(MathFunctions, ArcTangentEdges)
{
    struct {
        double x;
        ext expected;
    } const cases[] = {
        {kInf, kHalfPi}, {-kInf, -kHalfPi}, {0.0, 0.0L}, {1e300, kHalfPi}, {1.0, kHalfPi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ext value = 0;
        EXPECT_FALSE(LeavesAFault([&] { value = tavik::ArcTan(c.x); }));
        EXPECT_EQ(value, c.expected);
    }
    ext nan = 0;
    EXPECT_FALSE(LeavesAFault([&] { nan = tavik::ArcTan(kNaN); }));
    EXPECT_TRUE(std::isnan(nan));
}

// x / sqrt(1 - x^2) at and beyond +-1 (the zenith and the meridian) takes
// its limit, with no division by zero and no square root of a negative
// number.
TEST(MathFunctions, OverRootOfOneMinusSquareTakesItsLimits)
{
    const double justBeyond = std::nextafter(1.0, 2.0);
    struct {
        double x;
        ext expected;
    } const cases[] = {
        {1.0, std::numeric_limits<ext>::infinity()},
        {-1.0, -std::numeric_limits<ext>::infinity()},
        {justBeyond, std::numeric_limits<ext>::infinity()},
        {-justBeyond, -std::numeric_limits<ext>::infinity()},
        {0.0, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ext value = 0;
        EXPECT_FALSE(LeavesAFault([&] { value = tavik::OverRootOfOneMinusSquare(c.x); }));
        EXPECT_EQ(value, c.expected);
    }
    ext nan = 0;
    EXPECT_FALSE(LeavesAFault([&] { nan = tavik::OverRootOfOneMinusSquare(kNaN); }));
    EXPECT_TRUE(std::isnan(nan));
}
