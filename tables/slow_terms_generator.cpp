// Writes the table of slow terms (slow_terms_layout.h) from ERFA's own
// routines: for each interval, each quantity's Chebyshev series of the
// layout's length, fitted to ERFA at Chebyshev points of the first kind
// (near the best approximation of that degree).
//
// Usage: slow_terms_generator OUTPUT
// The quantities at an instant are ErfaSlowTerms' (those eraApco13 forms);
// the Sun's barycentric position is its barycentric less its heliocentric
// Earth.  Each interval is
// independent, so the work is shared among the machine's cores; the output
// is the same whatever their number.
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "tables/slow_terms.h"
#include "tables/slow_terms_layout.h"

namespace {

using tavik::slowtable::Series;

// The fast quantities at TT = J2000.0 + t days.
void Fast(double t, double* out)
{
    tavik::SlowTerms terms;
    tavik::ErfaSlowTerms(ERFA_DJ00, t, terms);
    out[0] = terms.x;
    out[1] = terms.y;
    out[2] = terms.s;
    out[3] = terms.eo;
    for (int i = 0; i < 3; ++i)
        out[4 + i] = terms.earthHeliocentric[i];
}

// The slow quantities (the Sun's barycentric position).
void Slow(double t, double* out)
{
    tavik::SlowTerms terms;
    tavik::ErfaSlowTerms(ERFA_DJ00, t, terms);
    for (int i = 0; i < 3; ++i)
        out[i] = terms.earthBarycentric[i] - terms.earthHeliocentric[i];
}

// Interval n of a series into `out` (all its coefficients, zero): for each
// quantity the least-squares series of its count through ERFA's values at
// twice as many Chebyshev points as the largest count (the discrete cosine
// sums are that projection).  ERFA's own rounding (eraEpv00's reaches
// 3e-13 au two centuries from J2000.0) is so averaged over many points
// rather than followed at a few.
void Fit(const Series& series, void (*f)(double, double*), int n, double* out)
{
    int m = 0;
    for (int q = 0; q < series.quantities; ++q)
        m = std::max(m, 2 * series.counts[q]);
    const double half = series.days / 2.0;
    const double mid = tavik::slowtable::kStartDay + n * series.days + half;
    for (int j = 0; j < m; ++j) {
        const double theta = ERFA_DPI * (j + 0.5) / m;
        double v[8];
        f(mid + half * std::cos(theta), v);
        std::size_t at = 0;
        for (int q = 0; q < series.quantities; ++q) {
            const int count = series.counts[q];
            for (int k = 0; k < count; ++k)
                out[at + static_cast<std::size_t>(k)] += (k == 0 ? 1.0 : 2.0) / m * std::cos(k * theta) * v[q];
            at += static_cast<std::size_t>(count);
        }
    }
}

// Interval n of a series, fitted, into the table: its heads as doubles,
// its tails rounded to floats.
void Store(const Series& series, void (*f)(double, double*), int n, unsigned char* table)
{
    std::vector<double> c(static_cast<std::size_t>(series.headsPerInterval + series.tailsPerInterval), 0.0);
    Fit(series, f, n, c.data());
    const auto index = static_cast<std::size_t>(n);
    unsigned char* head = table + series.headOffset +
                          index * static_cast<std::size_t>(series.headsPerInterval) * sizeof(double);
    unsigned char* tail = table + series.tailOffset +
                          index * static_cast<std::size_t>(series.tailsPerInterval) * sizeof(float);
    std::size_t at = 0;
    for (int q = 0; q < series.quantities; ++q) {
        for (int k = 0; k < series.counts[q]; ++k, ++at) {
            if (k < series.heads[q]) {
                std::memcpy(head, &c[at], sizeof(double));
                head += sizeof(double);
            } else {
                const auto rounded = static_cast<float>(c[at]);
                std::memcpy(tail, &rounded, sizeof(float));
                tail += sizeof(float);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: slow_terms_generator OUTPUT\n");
        return 2;
    }
    using namespace tavik::slowtable;
    std::vector<unsigned char> table(kTableBytes, 0);
    const int total = kFast.intervals + kSlow.intervals;
    std::atomic<int> next{0};
    auto work = [&] {
        for (int n; (n = next++) < total;) {
            if (n < kFast.intervals)
                Store(kFast, Fast, n, table.data());
            else
                Store(kSlow, Slow, n - kFast.intervals, table.data());
        }
    };
    std::vector<std::thread> threads;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(table.data(), 1, table.size(), file) != table.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "slow_terms_generator: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
