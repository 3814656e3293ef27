// The layout of the table of slow terms (slow_terms.h), shared by its
// generator and its reader.
//
// Chebyshev series over consecutive intervals of TT 16 days long, from
// kStartDay to kEndDay days after J2000.0 (TT), that is from 1799 November
// to 2200 February, of eleven quantities: the CIP X, Y, the CIO locator s,
// the equation of the origins (radians), the Earth's heliocentric position
// and the Sun's barycentric position (au, BCRS), and TDB - TT at the
// geocentre (s).  The velocities are the
// series' derivatives.  Each quantity's first coefficients (its head) are
// doubles; the rest (its tail) are floats, whose rounding, at most 2^-24 of
// coefficients below 5e-7, is 1/20 of the quantity's limit or less
// (slow_terms.h).  The table holds, in the byte order of the machine that
// builds the program: the heads, interval by interval, each interval's
// quantities in the order above, their coefficients of degree 0, 1, ...;
// then the tails in the same order.
#pragma once

#include <cstddef>

namespace tavik::slowtable {

constexpr double kStartDay = -73088.0;  // 4568 * 16 days before J2000.0
constexpr double kEndDay = 73088.0;
constexpr double kIntervalDays = 16.0;
constexpr int kIntervals = static_cast<int>((kEndDay - kStartDay) / kIntervalDays);

// The quantities, in their order in an interval.
enum Quantity : int { kX, kY, kS, kEo, kEarthX, kEarthY, kEarthZ, kSunX, kSunY, kSunZ, kTdb, kQuantities };

// Coefficients of each quantity, and how many of them are doubles, chosen
// so that the series stay within their limits (slow_terms.h), measured
// against ERFA at every interval of the span (docs/accuracy.md tells how).
inline constexpr int kCounts[kQuantities] = {22, 22, 17, 20, 19, 19, 19, 8, 8, 8, 8};
inline constexpr int kHeads[kQuantities] = {7, 7, 2, 5, 7, 7, 6, 4, 4, 4, 3};

constexpr int Sum(const int* c, int n) { return n == 0 ? 0 : c[0] + Sum(c + 1, n - 1); }
// Heads and tails of an interval, and of the quantities before quantity q.
constexpr int HeadsBefore(int q) { return Sum(kHeads, q); }
constexpr int TailsBefore(int q) { return Sum(kCounts, q) - Sum(kHeads, q); }
constexpr int kHeadsPerInterval = HeadsBefore(kQuantities);
constexpr int kTailsPerInterval = TailsBefore(kQuantities);

constexpr std::size_t kHeadBytes = static_cast<std::size_t>(kHeadsPerInterval) * kIntervals * sizeof(double);
constexpr std::size_t kTailBytes = static_cast<std::size_t>(kTailsPerInterval) * kIntervals * sizeof(float);
// Bytes in the whole table; the tails start at kHeadBytes.
constexpr std::size_t kTableBytes = kHeadBytes + kTailBytes;

}  // namespace tavik::slowtable
