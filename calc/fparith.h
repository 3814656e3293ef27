// Extended-precision arithmetic of the calculation, and its fault road.
//
// Every intermediate result is an x87 80-bit extended value (`ext`); a value
// is rounded to double only where it is stored.  Faults are not trapped: the
// calculation clears the status flags, runs one step, and calls FpCheck(),
// which turns a pending overflow, division by zero or invalid operation into
// EOverflow, EZeroDivide or EInvalidOp.  Underflow, denormal operands and
// inexact results are never looked at, so they pass silently.  Faults are
// tested before anything looks at a value (comparisons, truncations, the
// end of each stage), which is as early as the first fault can matter.
#pragma once

#include <limits>

#include "calc/constants.h"

namespace tavik {

using ext = long double;
static_assert(std::numeric_limits<ext>::digits == 64,
              "the calculation needs the x87 80-bit extended format");

// Clears every floating-point status flag.
void FpClearFaults() noexcept;

// Throws EOverflow, EZeroDivide or EInvalidOp (tested in that order: an
// overflow or a division by zero can lead to a later invalid operation in
// the same step, never the other way round) when its flag is pending, after
// clearing all flags.  Returns normally otherwise.  Not inlined: a call is a
// point the compiler cannot move the record's loads and stores across.
void FpCheck();

// Forces `value` through memory so the compiler neither computes it later
// nor earlier than this point (flag tests around locals rely on it).
template <class T>
inline void FpBarrier(T& value) noexcept
{
    asm volatile("" : "+m"(value) : : "memory");
}

// Rounds an extended value to double, as every store does.  An overflow
// leaves the overflow flag pending; underflow gives a denormal or zero.
inline double Store(ext value) noexcept { return static_cast<double>(value); }

// Throws EOverflow after clearing all flags, as FpCheck does for a pending
// overflow.
[[noreturn]] void RaiseOverflow();

// Store, for a step whose one possible fault is the store's own overflow
// (a finite value just read from a text): EOverflow when the value is
// beyond the double range, as FpCheck after the store would give, without
// reading the status flags.
inline double StoreFinite(ext value)
{
    const double stored = Store(value);
    if (__builtin_isinf(stored)) [[unlikely]]
        RaiseOverflow();
    return stored;
}

// Divisions by these constants (constants.h) are multiplications by their
// reciprocals, rounded to extended.  57.29577951 is first taken as its
// nearest double.
extern const ext kInv60;
extern const ext kInv24;
extern const ext kInv100;
extern const ext kInv36525;
extern const ext kInv15;
extern const ext kInvDegPerRad;  // 0.01745329252088222358

// Degrees to radians: x / 57.29577951, rounded to double because the
// trigonometric functions take a double.
inline double Rad(double degrees) noexcept { return Store(static_cast<ext>(degrees) * kInvDegPerRad); }

// Sine and cosine of a double, in radians, at extended precision: the x87
// unit's own fsin and fcos, each on its own (fsincos, which gives both at
// once, can differ from them in the last bit on some processors).
// A NaN, an infinity or a magnitude of 2^53 or more gives quiet NaNs
// silently (the argument has lost every bit of its angle).
struct SineCosine {
    ext sin;
    ext cos;
};
SineCosine SinCos(double radians) noexcept;

// Arc tangent of a double at extended precision, the x87 unit's fpatan of
// x over 1: NaN stays NaN, plus or minus infinity gives plus or minus pi/2.
// Never faults.
ext ArcTan(double x) noexcept;

// x / sqrt(1 - x*x), the tangent of the angle whose sine is x.  The argument
// of the square root, 1 - x*x, is formed in extended and rounded to double;
// the root is the x87 unit's fsqrt, at extended precision.
// Where it is 0 or negative (x computed as +-1 or just beyond by rounding,
// at the zenith or on the meridian) the quotient takes its limit, infinity
// with the sign of x, so the following arc tangent gives +-pi/2: neither a
// division by zero nor a square root of a negative number can happen.  A NaN
// passes through silently.
ext OverRootOfOneMinusSquare(double x) noexcept;

// Ordered comparisons: a pending fault is raised first (FpCheck); then a NaN
// operand is an invalid operation (EInvalidOp),
// as on the x87's signalling compare; the C++ operators on long double are
// quiet and would just answer false.
bool Less(ext a, ext b);
bool Greater(ext a, ext b);
bool Equal(ext a, ext b);

}  // namespace tavik
