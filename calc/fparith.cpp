#include "calc/fparith.h"

#include <cfenv>
#include <cmath>

#include "calc/exceptions.h"

namespace tavik {

const ext kInv60 = 1.0L / static_cast<ext>(kMinutesPerHour);
const ext kInv24 = 1.0L / static_cast<ext>(kHoursPerDay);
const ext kInv100 = 1.0L / 100.0L;  // years per century
const ext kInv36525 = 1.0L / static_cast<ext>(kDaysPerJulianCentury);
const ext kInv15 = 1.0L / static_cast<ext>(kDegreesPerHour);
const ext kInvDegPerRad = 1.0L / static_cast<ext>(kDegPerRad);

// feclearexcept(FE_ALL_EXCEPT) without its environment store and reload:
// fnclex clears the x87 flags, and the SSE status register is written only
// when one of its flags is set (writing it is the slow part).
void FpClearFaults() noexcept
{
    asm volatile("fnclex" : : : "memory");
    unsigned int sseStatus;
    asm volatile("stmxcsr %0" : "=m"(sseStatus));
    if ((sseStatus & FE_ALL_EXCEPT) != 0) {
        sseStatus &= ~static_cast<unsigned int>(FE_ALL_EXCEPT);
        asm volatile("ldmxcsr %0" : : "m"(sseStatus) : "memory");
    }
}

namespace {

// fetestexcept without the library call: the x87 status word and the SSE
// status register carry the same flag bits.
int PendingFaults() noexcept
{
    unsigned short x87Status;
    unsigned int sseStatus;
    asm volatile("fnstsw %0" : "=m"(x87Status));
    asm volatile("stmxcsr %0" : "=m"(sseStatus));
    return static_cast<int>((x87Status | sseStatus) & (FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID));
}

}  // namespace

__attribute__((noinline, cold)) void RaiseOverflow()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    throw EOverflow();
}

__attribute__((noinline)) void FpCheck()
{
    const int raised = PendingFaults();
    if (raised == 0)
        return;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_OVERFLOW)
        throw EOverflow();
    if (raised & FE_DIVBYZERO)
        throw EZeroDivide();
    throw EInvalidOp();
}

namespace {

constexpr ext kTwoPow53 = 9007199254740992.0L;

bool LostAngle(double radians) noexcept
{
    return !std::isfinite(radians) || std::fabs(radians) >= kTwoPow53;
}

// A pending fault comes first: its infinity may be what made the NaN.
void CheckOrdered(ext a, ext b)
{
    FpCheck();
    if (std::isnan(a) || std::isnan(b)) {
        std::feclearexcept(FE_ALL_EXCEPT);
        throw EInvalidOp();
    }
}

}  // namespace

// The x87 instructions themselves.  Each is volatile so that it runs only
// where it is written: the callers keep infinities and NaNs away from fsin
// and fcos, which would raise an invalid operation on an infinity.
namespace {

inline ext X87Sine(ext x) noexcept
{
    ext result;
    asm volatile("fsin" : "=t"(result) : "0"(x));
    return result;
}

inline ext X87Cosine(ext x) noexcept
{
    ext result;
    asm volatile("fcos" : "=t"(result) : "0"(x));
    return result;
}

// fpatan: the arc tangent of st(1) / st(0), popping st(0).
inline ext X87ArcTangent(ext y, ext x) noexcept
{
    ext result;
    asm volatile("fpatan" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
    return result;
}

inline ext X87SquareRoot(ext x) noexcept
{
    ext result;
    asm volatile("fsqrt" : "=t"(result) : "0"(x));
    return result;
}

}  // namespace

SineCosine SinCos(double radians) noexcept
{
    if (LostAngle(radians))
        return {std::numeric_limits<ext>::quiet_NaN(), std::numeric_limits<ext>::quiet_NaN()};
    const ext angle = radians;
    return {X87Sine(angle), X87Cosine(angle)};
}

ext ArcTan(double x) noexcept
{
    if (std::isnan(x))
        return static_cast<ext>(x);
    return X87ArcTangent(static_cast<ext>(x), 1.0L);
}

ext OverRootOfOneMinusSquare(double x) noexcept
{
    if (std::isnan(x))
        return static_cast<ext>(x);
    const double radicand = Store(-static_cast<ext>(x) * x + 1.0L);
    if (!(radicand > 0.0))
        return std::copysign(std::numeric_limits<ext>::infinity(), static_cast<ext>(x));
    return static_cast<ext>(x) / X87SquareRoot(static_cast<ext>(radicand));
}

bool Less(ext a, ext b)
{
    CheckOrdered(a, b);
    return a < b;
}

bool Greater(ext a, ext b)
{
    CheckOrdered(a, b);
    return a > b;
}

bool Equal(ext a, ext b)
{
    CheckOrdered(a, b);
    return a == b;
}

}  // namespace tavik
