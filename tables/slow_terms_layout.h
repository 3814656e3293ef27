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
// The velocities are the series' derivatives.  Each quantity's first
// coefficients (its head) are doubles; the rest (its tail) are floats, whose
// rounding, at most 2^-24 of coefficients below 5e-7, is 1/20 of the
// quantity's limit or less (slow_terms.h).  The table holds, in the byte
// order of the machine that builds the program: the heads of the fast
// series, interval by interval, each interval's quantities in the order
// above, their coefficients of degree 0, 1, ...; the heads of the slow
// series likewise; then the tails of the fast and of the slow series, in
// the same order.
#pragma once

#include <cstddef>

namespace tavik::slowtable {

constexpr double kStartDay = -73088.0;  // 571 * 128 days before J2000.0
constexpr double kEndDay = 73088.0;

struct Series {
    double days;           // length of an interval
    int quantities;        // quantities per interval
    const int* counts;     // coefficients of each quantity
    const int* heads;      // of them doubles, the rest floats
    int headsPerInterval;  // sum of heads
    int tailsPerInterval;  // sum of counts less heads
    int intervals;         // intervals over the span
    std::size_t headOffset;  // first head of the series (bytes into the table)
    std::size_t tailOffset;  // first tail of the series (bytes)
};

// Coefficients of each quantity, and how many of them are doubles, chosen
// so that the series stay within their limits (slow_terms.h), measured
// against ERFA at every interval of the span (docs/accuracy.md tells how).
inline constexpr int kFastCounts[7] = {36, 36, 29, 33, 36, 36, 36};
inline constexpr int kFastHeads[7] = {12, 12, 2, 9, 10, 10, 9};
inline constexpr int kSlowCounts[3] = {25, 25, 25};
inline constexpr int kSlowHeads[3] = {6, 6, 6};

constexpr int Sum(const int* c, int n) { return n == 0 ? 0 : c[0] + Sum(c + 1, n - 1); }
constexpr int kFastIntervals = static_cast<int>((kEndDay - kStartDay) / 32.0);
constexpr int kSlowIntervals = static_cast<int>((kEndDay - kStartDay) / 128.0);
constexpr std::size_t Bytes(int perInterval, int intervals, std::size_t size)
{
    return static_cast<std::size_t>(perInterval) * static_cast<std::size_t>(intervals) * size;
}
constexpr std::size_t kFastHeadBytes = Bytes(Sum(kFastHeads, 7), kFastIntervals, sizeof(double));
constexpr std::size_t kSlowHeadBytes = Bytes(Sum(kSlowHeads, 3), kSlowIntervals, sizeof(double));
constexpr std::size_t kFastTailBytes = Bytes(Sum(kFastCounts, 7) - Sum(kFastHeads, 7), kFastIntervals, sizeof(float));
constexpr std::size_t kSlowTailBytes = Bytes(Sum(kSlowCounts, 3) - Sum(kSlowHeads, 3), kSlowIntervals, sizeof(float));

inline constexpr Series kFast{32.0,
                              7,
                              kFastCounts,
                              kFastHeads,
                              Sum(kFastHeads, 7),
                              Sum(kFastCounts, 7) - Sum(kFastHeads, 7),
                              kFastIntervals,
                              0,
                              kFastHeadBytes + kSlowHeadBytes};
inline constexpr Series kSlow{128.0,
                              3,
                              kSlowCounts,
                              kSlowHeads,
                              Sum(kSlowHeads, 3),
                              Sum(kSlowCounts, 3) - Sum(kSlowHeads, 3),
                              kSlowIntervals,
                              kFastHeadBytes,
                              kFastHeadBytes + kSlowHeadBytes + kFastTailBytes};

// Bytes in the whole table.
inline constexpr std::size_t kTableBytes = kFastHeadBytes + kSlowHeadBytes + kFastTailBytes + kSlowTailBytes;

}  // namespace tavik::slowtable
