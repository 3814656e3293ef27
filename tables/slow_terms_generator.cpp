// Writes the table of slow terms (slow_terms_layout.h) from ERFA's own
// routines: for each interval, each quantity's Chebyshev series of the
// layout's length, fitted to ERFA at Chebyshev points of the first kind
// (near the best approximation of that degree).
//
// Usage: slow_terms_generator OUTPUT
// The quantities at an instant are ErfaSlowTerms' (those eraApco13 forms);
// the Sun's barycentric position is its barycentric less its heliocentric
// Earth.  Each interval is independent, so the work is shared among the
// machine's cores; the output is the same whatever their number.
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

using namespace tavik::slowtable;

// The quantities at TT = J2000.0 + t days, in the layout's order.
void Quantities(double t, double* out)
{
    tavik::SlowTerms terms;
    tavik::ErfaSlowTerms(ERFA_DJ00, t, terms);
    out[kX] = terms.x;
    out[kY] = terms.y;
    out[kS] = terms.s;
    out[kEo] = terms.eo;
    out[kTdb] = terms.tdbMinusTt;
    for (int i = 0; i < 3; ++i) {
        out[kEarthX + i] = terms.earthHeliocentric[i];
        out[kSunX + i] = terms.earthBarycentric[i] - terms.earthHeliocentric[i];
    }
}

// Interval n into `out` (all its coefficients, zero): for each quantity the
// least-squares series of its count through ERFA's values at twice as many
// Chebyshev points as the largest count (the discrete cosine sums are that
// projection).  ERFA's own rounding (eraEpv00's reaches 3e-13 au two
// centuries from J2000.0) is so averaged over many points rather than
// followed at a few.
void Fit(int n, double* out)
{
    int m = 0;
    for (int q = 0; q < kQuantities; ++q)
        m = std::max(m, 2 * kCounts[q]);
    const double half = kIntervalDays / 2.0;
    const double mid = kStartDay + n * kIntervalDays + half;
    for (int j = 0; j < m; ++j) {
        const double theta = ERFA_DPI * (j + 0.5) / m;
        double v[kQuantities];
        Quantities(mid + half * std::cos(theta), v);
        std::size_t at = 0;
        for (int q = 0; q < kQuantities; ++q) {
            for (int k = 0; k < kCounts[q]; ++k, ++at)
                out[at] += (k == 0 ? 1.0 : 2.0) / m * std::cos(k * theta) * v[q];
        }
    }
}

// Interval n, fitted, into the table: its heads as doubles, its tails
// rounded to floats.
void Store(int n, unsigned char* table)
{
    std::vector<double> c(static_cast<std::size_t>(kHeadsPerInterval + kTailsPerInterval), 0.0);
    Fit(n, c.data());
    const auto index = static_cast<std::size_t>(n);
    unsigned char* head = table + index * static_cast<std::size_t>(kHeadsPerInterval) * sizeof(double);
    unsigned char* tail = table + kHeadBytes + index * static_cast<std::size_t>(kTailsPerInterval) * sizeof(float);
    std::size_t at = 0;
    for (int q = 0; q < kQuantities; ++q) {
        for (int k = 0; k < kCounts[q]; ++k, ++at) {
            if (k < kHeads[q]) {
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
    std::vector<unsigned char> table(kTableBytes, 0);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int n; (n = next++) < kIntervals;)
            Store(n, table.data());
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
