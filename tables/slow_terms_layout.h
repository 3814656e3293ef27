// The layout of the table of slow terms (slow_terms.h), shared by its
// generator and its reader.
//
// Two series of Chebyshev polynomials over consecutive intervals of TT,
// from kStartDay to kEndDay days after J2000.0 (TT), that is from
// 1799 November to 2200 February:
//   fast: the CIP X, Y, the CIO locator s, the equation of the origins
//         (radians) and the Earth's heliocentric position (au, BCRS),
//         intervals of 32 days;
//   slow: the Sun's barycentric position (au, BCRS), intervals of 128 days.
// The velocities are the series' derivatives.  Each interval holds, for
// each of its quantities in the order above, its coefficients of degree
// 0, 1, ... (the number of each quantity's below), as doubles in the byte
// order of the machine that builds the program.  The fast series comes
// first, then the slow one.
#pragma once

#include <cstddef>

namespace tavik::slowtable {

constexpr double kStartDay = -73088.0;  // 571 * 128 days before J2000.0
constexpr double kEndDay = 73088.0;

struct Series {
    double days;          // length of an interval
    int quantities;       // quantities per interval
    const int* counts;    // coefficients of each quantity
    int perInterval;      // their sum
    int intervals;        // intervals over the span
    std::size_t offset;   // first coefficient of the series in the table
};

// Coefficients of each quantity, chosen so that the series stay within
// their limits (slow_terms.h) with a margin of 5 or more, measured against
// ERFA at every interval of the span.
inline constexpr int kFastCounts[7] = {36, 36, 29, 33, 36, 36, 36};
inline constexpr int kSlowCounts[3] = {25, 25, 25};

constexpr int Sum(const int* c, int n) { return n == 0 ? 0 : c[0] + Sum(c + 1, n - 1); }

inline constexpr Series kFast{32.0, 7, kFastCounts, Sum(kFastCounts, 7),
                              static_cast<int>((kEndDay - kStartDay) / 32.0), 0};
inline constexpr Series kSlow{128.0, 3, kSlowCounts, Sum(kSlowCounts, 3),
                              static_cast<int>((kEndDay - kStartDay) / 128.0),
                              static_cast<std::size_t>(kFast.perInterval) * static_cast<std::size_t>(kFast.intervals)};

// Doubles in the whole table.
inline constexpr std::size_t kTableDoubles =
    kSlow.offset + static_cast<std::size_t>(kSlow.perInterval) * static_cast<std::size_t>(kSlow.intervals);

}  // namespace tavik::slowtable
