#include "tables/slow_terms.h"

#include <erfa.h>
#include <erfam.h>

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
constexpr int kMaxCount = 40;
static_assert(Largest(kFastCounts, 7) == kFastCounts[0] && Largest(kFastCounts, 7) <= kMaxCount);
static_assert(Largest(kSlowCounts, 3) == kSlowCounts[0] && Largest(kSlowCounts, 3) <= kMaxCount);

// One interval's coefficients, read quantity by quantity.
struct Coefficients {
    const double* head;
    const float* tail;
};

// The interval of `series` holding t (days after J2000.0) and the
// argument of its polynomials, -1 <= u <= 1.
Coefficients Interval(const Series& series, double t, double& u) noexcept
{
    const double at = (t - kStartDay) / series.days;
    int n = static_cast<int>(at);
    if (n >= series.intervals)
        n = series.intervals - 1;
    u = 2.0 * (at - n) - 1.0;
    const auto index = static_cast<std::size_t>(n);
    return {reinterpret_cast<const double*>(tavik_slow_terms + series.headOffset) +
                index * static_cast<std::size_t>(series.headsPerInterval),
            reinterpret_cast<const float*>(tavik_slow_terms + series.tailOffset) +
                index * static_cast<std::size_t>(series.tailsPerInterval)};
}

// T_k(u) and T_k'(u) = k U_{k-1}(u) for k < count.
void Polynomials(double u, int count, double* t, double* d) noexcept
{
    t[0] = 1.0;
    t[1] = u;
    d[0] = 0.0;
    d[1] = 1.0;
    double uPrevious = 1.0, uLast = 2.0 * u;  // U_0, U_1
    for (int k = 2; k < count; ++k) {
        t[k] = 2.0 * u * t[k - 1] - t[k - 2];
        d[k] = k * uLast;
        const double next = 2.0 * u * uLast - uPrevious;
        uPrevious = uLast;
        uLast = next;
    }
}

// The next quantity of an interval (`heads` doubles, then floats up to
// `count`) summed over the polynomials p; the cursor moves past it.
double Sum(const Coefficients& c, const double* p, int heads, int count) noexcept
{
    double a = 0.0;
    for (int k = count - 1; k >= heads; --k)
        a += static_cast<double>(c.tail[k - heads]) * p[k];
    for (int k = heads - 1; k >= 0; --k)
        a += c.head[k] * p[k];
    return a;
}
void Next(Coefficients& c, int heads, int count) noexcept
{
    c.head += heads;
    c.tail += count - heads;
}

}  // namespace

bool TabulatedSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept
{
    const double t = (tt1 - ERFA_DJ00) + tt2;
    if (!(t >= kStartDay && t < kEndDay))
        return false;

    double u, t1[kMaxCount], d1[kMaxCount];
    Coefficients c = Interval(kFast, t, u);
    Polynomials(u, kFastCounts[0], t1, d1);
    double* const angles[4] = {&out.x, &out.y, &out.s, &out.eo};
    for (int q = 0; q < 4; ++q) {
        *angles[q] = Sum(c, t1, kFastHeads[q], kFastCounts[q]);
        Next(c, kFastHeads[q], kFastCounts[q]);
    }
    const double perDay = 2.0 / kFast.days;
    for (int i = 0; i < 3; ++i) {
        out.earthHeliocentric[i] = Sum(c, t1, kFastHeads[4 + i], kFastCounts[4 + i]);
        out.earthHeliocentricVelocity[i] = Sum(c, d1, kFastHeads[4 + i], kFastCounts[4 + i]) * perDay;
        Next(c, kFastHeads[4 + i], kFastCounts[4 + i]);
    }

    double t2[kMaxCount], d2[kMaxCount];
    c = Interval(kSlow, t, u);
    Polynomials(u, kSlowCounts[0], t2, d2);
    const double slowPerDay = 2.0 / kSlow.days;
    for (int i = 0; i < 3; ++i) {
        out.earthBarycentric[i] = out.earthHeliocentric[i] + Sum(c, t2, kSlowHeads[i], kSlowCounts[i]);
        out.earthBarycentricVelocity[i] =
            out.earthHeliocentricVelocity[i] + Sum(c, d2, kSlowHeads[i], kSlowCounts[i]) * slowPerDay;
        Next(c, kSlowHeads[i], kSlowCounts[i]);
    }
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
