#include "tables/slow_terms.h"

#include <erfa.h>
#include <erfam.h>

#include <bit>
#include <cmath>

#include "tables/slow_terms_layout.h"

// The table, built in by slow_terms_data.cpp (aligned to 64 bytes).
extern "C" const unsigned char tavik_slow_terms[];
extern "C" const unsigned char tavik_slow_terms_end[];

namespace tavik {

namespace {

using namespace slowtable;

constexpr int Largest(const int* c, int n)
{
    return n == 1 ? c[0] : (c[0] > Largest(c + 1, n - 1) ? c[0] : Largest(c + 1, n - 1));
}
constexpr int kMaxCount = Largest(kCounts, kQuantities);

// One interval's coefficients.
struct Coefficients {
    const double* head;
    const float* tail;
};

// The interval holding t (days after J2000.0) and the argument of its
// polynomials, -1 <= u <= 1.
Coefficients Interval(double t, double& u) noexcept
{
    const double at = (t - kStartDay) / kIntervalDays;
    int n = static_cast<int>(at);
    if (n >= kIntervals)
        n = kIntervals - 1;
    u = 2.0 * (at - n) - 1.0;
    const auto index = static_cast<std::size_t>(n);
    return {reinterpret_cast<const double*>(tavik_slow_terms) + index * static_cast<std::size_t>(kHeadsPerInterval),
            reinterpret_cast<const float*>(tavik_slow_terms + kHeadBytes) +
                index * static_cast<std::size_t>(kTailsPerInterval)};
}

// T_k(u) and their derivatives T_k'(u) for k < Count, by
//    T_{m+j} = 2 T_m T_j - T_{m-j},  T'_{m+j} = 2 (T'_m T_j + T_m T'_j) - T'_{m-j}
// for m = 1, 2, 4, 8, ... and 1 <= j <= m: each block of m from the ones
// before, so the work waits on six products rather than on a chain of 36
// (the three-term recurrence would).  |T_k| <= 1 on -1 <= u <= 1, so the
// products round like the recurrence.
template <int Count>
void Polynomials(double u, double* t, double* d) noexcept
{
    t[0] = 1.0;
    t[1] = u;
    d[0] = 0.0;
    d[1] = 1.0;
#pragma GCC unroll 40
    for (int k = 2; k < Count; ++k) {
        const int m = static_cast<int>(std::bit_floor(static_cast<unsigned>(k - 1)));  // k = m + j, 1 <= j <= m
        const int j = k - m;
        t[k] = 2.0 * t[m] * t[j] - t[m - j];
        d[k] = 2.0 * (d[m] * t[j] + t[m] * d[j]) - d[m - j];
    }
}

// Quantity Q of an interval summed over the polynomials p (its heads as
// doubles, then its tails as floats), in four interleaved sums (one sum
// would wait for each addition before the next); the counts are constants,
// so that the loops unroll.
template <int Q>
[[gnu::always_inline]] inline double Sum(const Coefficients& c, const double* p) noexcept
{
    constexpr int heads = kHeads[Q], count = kCounts[Q];
    const double* head = c.head + HeadsBefore(Q);
    const float* tail = c.tail + TailsBefore(Q);
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    int k = heads;
    for (; k + 4 <= count; k += 4)
        for (int i = 0; i < 4; ++i)
            a[i] += static_cast<double>(tail[k + i - heads]) * p[k + i];
    for (; k < count; ++k)
        a[0] += static_cast<double>(tail[k - heads]) * p[k];
    for (k = 0; k + 4 <= heads; k += 4)
        for (int i = 0; i < 4; ++i)
            a[i] += head[k + i] * p[k + i];
    for (; k < heads; ++k)
        a[0] += head[k] * p[k];
    return (a[0] + a[1]) + (a[2] + a[3]);
}

}  // namespace

bool TabulatedSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept
{
    const double t = (tt1 - ERFA_DJ00) + tt2;
    if (!(t >= kStartDay && t < kEndDay))
        return false;

    double u, p[kMaxCount], d[kMaxCount];
    const Coefficients c = Interval(t, u);
    Polynomials<kMaxCount>(u, p, d);
    out.x = Sum<kX>(c, p);
    out.y = Sum<kY>(c, p);
    out.s = Sum<kS>(c, p);
    out.eo = Sum<kEo>(c, p);
    out.tdbMinusTt = Sum<kTdb>(c, p);
    constexpr double perDay = 2.0 / kIntervalDays;
    const double earth[3] = {Sum<kEarthX>(c, p), Sum<kEarthY>(c, p), Sum<kEarthZ>(c, p)};
    const double earthVelocity[3] = {Sum<kEarthX>(c, d), Sum<kEarthY>(c, d), Sum<kEarthZ>(c, d)};
    const double sun[3] = {Sum<kSunX>(c, p), Sum<kSunY>(c, p), Sum<kSunZ>(c, p)};
    const double sunVelocity[3] = {Sum<kSunX>(c, d), Sum<kSunY>(c, d), Sum<kSunZ>(c, d)};
    for (int i = 0; i < 3; ++i) {
        out.earthHeliocentric[i] = earth[i];
        out.earthHeliocentricVelocity[i] = earthVelocity[i] * perDay;
        out.earthBarycentric[i] = earth[i] + sun[i];
        out.earthBarycentricVelocity[i] = (earthVelocity[i] + sunVelocity[i]) * perDay;
    }
    return true;
}

bool TabulatedTdbMinusTt(double tt1, double tt2, double& seconds) noexcept
{
    const double t = (tt1 - ERFA_DJ00) + tt2;
    if (!(t >= kStartDay && t < kEndDay))
        return false;
    double u, p[kMaxCount], d[kMaxCount];
    const Coefficients c = Interval(t, u);
    Polynomials<kCounts[kTdb]>(u, p, d);
    seconds = Sum<kTdb>(c, p);
    return true;
}

void TabulatedSlowTermsSpan(double& first, double& last) noexcept
{
    first = ERFA_DJ00 + kStartDay;
    last = ERFA_DJ00 + kEndDay;
}

unsigned long TabulatedSlowTermsBytes() noexcept
{
    return static_cast<unsigned long>(tavik_slow_terms_end - tavik_slow_terms);
}

}  // namespace tavik
