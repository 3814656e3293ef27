// Agreement check: the exact integer route of FloatToStr's digits against
// the general route (the standard library's correctly rounded 18 digits),
// over many doubles.  Not a benchmark and not a test: run it by hand when
// either route changes (the bench preset builds it).
//
//   digits_proof [COUNT] [SEED]     COUNT doubles per family (default 10^7)
//
// Families, each chosen because it is where a difference would show:
//   uniform     random bit patterns over every exponent the exact route takes
//   results     magnitudes of the five results (Julian days, days since the
//               epoch, hours, degrees), random last bits
//   ties        doubles with few significant bits, whose 18-digit value is
//               often exactly halfway (ties to even must match)
//   sixteenth   doubles next to a 16th digit of exactly 5 (the half-up step)
//   decades     doubles next to powers of ten (the exponent estimate and the
//               carry out of the first digit)
// Prints the count per family and exits 1 at the first difference.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "calc/numtext.h"

namespace {

struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t exactRoute = 0;
};

bool Check(double v, Tally& tally)
{
    v = std::fabs(v);
    if (!(v > 0) || !std::isfinite(v))
        return true;
    ++tally.checked;
    tavik::Digits15 fast{};
    if (!tavik::Digits15Exact(v, fast))
        return true;
    ++tally.exactRoute;
    const tavik::Digits15 general = tavik::Digits15General(static_cast<tavik::ext>(v));
    if (fast.digits != general.digits || fast.exponent != general.exponent) {
        std::printf("DIFFERENCE for %.17g (%a): exact %" PRIu64 " E%d, general %" PRIu64 " E%d\n", v, v,
                    fast.digits, fast.exponent, general.digits, general.exponent);
        return false;
    }
    return true;
}

double FromBits(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

using Family = bool (*)(std::mt19937_64&, std::uint64_t, Tally&);

bool Uniform(std::mt19937_64& rng, std::uint64_t count, Tally& tally)
{
    // Biased exponents 1016 (about 0.008) to 1083 (about 5e17).
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t biased = 1016 + rng() % 68;
        const std::uint64_t bits = (biased << 52) | (rng() & ((std::uint64_t{1} << 52) - 1));
        if (!Check(FromBits(bits), tally))
            return false;
    }
    return true;
}

bool Results(std::mt19937_64& rng, std::uint64_t count, Tally& tally)
{
    const double centres[] = {2451545.0, 2415020.0, 2488070.0, 4719.9, 36000.0, 12.0, 0.5, 45.0, 180.0, 359.9, 0.02};
    std::uniform_real_distribution<double> spread(-1.0, 1.0);
    for (std::uint64_t i = 0; i < count; ++i) {
        const double centre = centres[rng() % std::size(centres)];
        if (!Check(centre * (1.0 + spread(rng)), tally))
            return false;
    }
    return true;
}

bool Ties(std::mt19937_64& rng, std::uint64_t count, Tally& tally)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        const int bitsUsed = 1 + static_cast<int>(rng() % 53);
        const std::uint64_t m = (rng() >> (64 - bitsUsed)) | (std::uint64_t{1} << (bitsUsed - 1));
        const int e = static_cast<int>(rng() % 120) - 70;
        if (!Check(std::ldexp(static_cast<double>(m), e), tally))
            return false;
    }
    return true;
}

bool Sixteenth(std::mt19937_64& rng, std::uint64_t count, Tally& tally)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        // d.dddddddddddddd5 * 10^k, and its neighbours a few ulps away.
        const std::uint64_t fifteen = 100000000000000ULL + rng() % 900000000000000ULL;
        const int k = static_cast<int>(rng() % 20) - 2;
        char text[48];
        std::snprintf(text, sizeof text, "%" PRIu64 "5e%d", fifteen, k - 15);
        double v = std::strtod(text, nullptr);
        const int steps = static_cast<int>(rng() % 7) - 3;
        for (int s = 0; s < std::abs(steps); ++s)
            v = std::nextafter(v, steps < 0 ? 0.0 : HUGE_VAL);
        if (!Check(v, tally))
            return false;
    }
    return true;
}

bool Decades(std::mt19937_64& rng, std::uint64_t count, Tally& tally)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        const int k = static_cast<int>(rng() % 22) - 3;
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        double v = std::strtod(text, nullptr);
        // Up to 2000 ulps either way, in one step on the bit pattern.
        const auto steps = static_cast<std::int64_t>(rng() % 4001) - 2000;
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        v = FromBits(bits + static_cast<std::uint64_t>(steps));
        if (!Check(v, tally))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000ULL;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20021202ULL;
    const struct {
        const char* name;
        Family run;
    } families[] = {{"uniform", Uniform}, {"results", Results}, {"ties", Ties}, {"sixteenth", Sixteenth},
                    {"decades", Decades}};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::uint64_t total = 0;
    for (const auto& family : families) {
        std::vector<Tally> tallies(threads);
        std::vector<char> ok(threads, 1);
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                std::mt19937_64 rng(seed * 1000003ULL + t * 7919ULL + std::strlen(family.name));
                const std::uint64_t share = count / threads + (t < count % threads ? 1 : 0);
                ok[t] = family.run(rng, share, tallies[t]) ? 1 : 0;
            });
        for (auto& w : workers)
            w.join();
        Tally sum;
        for (const auto& t : tallies) {
            sum.checked += t.checked;
            sum.exactRoute += t.exactRoute;
        }
        std::printf("%-10s %12" PRIu64 " doubles, %12" PRIu64 " through the exact route: %s\n", family.name,
                    sum.checked, sum.exactRoute, std::count(ok.begin(), ok.end(), 0) ? "DIFFERENT" : "identical");
        std::fflush(stdout);
        if (std::count(ok.begin(), ok.end(), 0))
            return 1;
        total += sum.exactRoute;
    }
    std::printf("all identical: %" PRIu64 " doubles through the exact route\n", total);
    return 0;
}
