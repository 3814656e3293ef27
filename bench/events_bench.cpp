// tavik-calc --events, row in to lines out (without the file reading and
// writing), against a bisection on per-instant ERFA (eraAtco13) for the same
// stars and nights: the window scanned every 10 minutes, each change of
// side bisected to 0.01 s, for rise, set and transit.  Items are
// object-nights.
//   Stars      one star over 365 nights (the frames of the nights kept
//              between rows, as for a catalogue over the same nights)
//   Sun        the Sun with its six twilights over 365 nights
//   Bisection  one star-night by the bisection
//   Moon       the Moon over 365 nights at 50 N and at 86.9 N (sampled)
//   Track      the sky library's chart: 50 objects (the Sun, the Moon,
//              Jupiter and 47 stars) over one night at 2-minute steps, as a
//              window's altitude chart asks for it (goal: under 5 ms)
#include <benchmark/benchmark.h>

#include <erfa.h>
#include <erfam.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "batch/events.h"
#include "sky/sky.h"

namespace {

constexpr int kNights = 365;

std::vector<std::array<std::string, 14>> StarRows()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::array<std::string, 14>> rows;
    for (int k = 0; k < 64; ++k) {
        std::array<std::string, 14> row = {"2027", "1", "1", "12", "0", "1", "50", "10", "", "0", "0", "", "0", "0"};
        row[8] = std::to_string(24 * u(random));
        row[11] = std::to_string(std::asin(2 * u(random) - 1) * ERFA_DR2D);
        rows.push_back(row);
    }
    return rows;
}

std::array<std::string_view, 14> Fields(const std::array<std::string, 14>& row)
{
    std::array<std::string_view, 14> fields;
    for (std::size_t i = 0; i < 14; ++i)
        fields[i] = row[i];
    return fields;
}

void BM_EventsStars(benchmark::State& state)
{
    tavik::EventSettings settings;
    settings.nights = kNights;
    tavik::EventRows rows(settings, tavik::NumberFormat{});
    const auto stars = StarRows();
    std::string out;
    std::size_t k = 0;
    for (auto _ : state) {
        out.clear();
        rows.Append(Fields(stars[k++ % stars.size()]), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kNights);
}
BENCHMARK(BM_EventsStars);

void BM_EventsSunTwilights(benchmark::State& state)
{
    tavik::EventSettings settings;
    settings.nights = kNights;
    std::string unknown;
    tavik::ReadEventColumns("rise,transit,set,civil_dusk,nautical_dusk,astro_dusk,astro_dawn,nautical_dawn,civil_dawn",
                            settings.columns, unknown);
    const std::array<std::string, 14> sun = {"2027", "1", "1", "12", "0", "1", "50", "10", "sun", "", "", "", "", ""};
    std::string out;
    for (auto _ : state) {
        // A new EventRows each time: nothing kept from the run before.
        tavik::EventRows rows(settings, tavik::NumberFormat{});
        out.clear();
        rows.Append(Fields(sun), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kNights);
}
BENCHMARK(BM_EventsSunTwilights)->Unit(benchmark::kMillisecond);

// Altitude (degrees) and hour angle (radians) by eraAtco13 at UTC
// (utc1, utc2 + t).
void Place(double rc, double dc, double utc1, double utc2, double& altitude, double& hourAngle)
{
    double aob, zob, hob, dob, rob, eo;
    (void)eraAtco13(rc, dc, 0, 0, 0, 0, utc1, utc2, 0.0, 10.0 * ERFA_DD2R, 50.0 * ERFA_DD2R, 0.0, 0, 0, 0.0, 15.0,
                    0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
    altitude = 90.0 - zob * ERFA_DR2D;
    hourAngle = hob;
}

void BM_EventsBisectionAtco13(benchmark::State& state)
{
    const auto stars = StarRows();
    std::size_t k = 0;
    double utc1, utc2;
    eraDtf2d("UTC", 2027, 1, 1, 11, 0, 0.0, &utc1, &utc2);
    for (auto _ : state) {
        const auto& row = stars[k++ % stars.size()];
        const double rc = std::stod(row[8]) * 15.0 * ERFA_DD2R, dc = std::stod(row[11]) * ERFA_DD2R;
        const double step = 600.0 / 86400.0, tolerance = 0.01 / 86400.0, horizon = tavik::kStandardHorizon;
        double altBefore, haBefore;
        Place(rc, dc, utc1, utc2, altBefore, haBefore);
        double found[3] = {-1, -1, -1};  // rise, set, transit
        for (double t = step; t <= 1.0 + 1e-12; t += step) {
            double alt, ha;
            Place(rc, dc, utc1, utc2 + t, alt, ha);
            const auto bisect = [&](auto&& past) {
                double low = t - step, high = t;
                while (high - low > tolerance) {
                    const double mid = 0.5 * (low + high);
                    double a, h;
                    Place(rc, dc, utc1, utc2 + mid, a, h);
                    (past(a, h) ? high : low) = mid;
                }
                return 0.5 * (low + high);
            };
            if ((altBefore > horizon) != (alt > horizon)) {
                const bool up = alt > horizon;
                double& slot = found[up ? 0 : 1];
                if (slot < 0)
                    slot = bisect([&](double a, double) { return (a > horizon) == up; });
            }
            if (found[2] < 0 && haBefore < 0 && ha >= 0 && ha < 1.0)
                found[2] = bisect([](double, double h) { return h >= 0 && h < 1.0; });
            altBefore = alt;
            haBefore = ha;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventsBisectionAtco13)->Unit(benchmark::kMillisecond);

void BM_EventsMoon(benchmark::State& state)
{
    tavik::EventSettings settings;
    settings.nights = kNights;
    const std::string latitude = state.range(0) == 0 ? "50" : "86.9309";
    const std::array<std::string, 14> moon = {"2027", "1", "1", "12", "0", "1", latitude, "10", "moon", "", "", "", "", ""};
    tavik::EventRows rows(settings, tavik::NumberFormat{});
    std::string out;
    for (auto _ : state) {
        out.clear();
        rows.Append(Fields(moon), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kNights);
}
BENCHMARK(BM_EventsMoon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Track(benchmark::State& state)
{
    using namespace tavik::sky;
    Site site;
    site.latitude = 28.76 * ERFA_DD2R;
    site.longitude = -17.88 * ERFA_DD2R;
    site.height = 2396.0;
    site.weather = Weather{780.0, 8.0, 0.3, 0.55};
    std::vector<Target> targets = {tavik::Body::Sun, tavik::Body::Moon, tavik::Body::Jupiter};
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 47; ++k)
        targets.emplace_back(Star{ERFA_D2PI * u(random), std::asin(2 * u(random) - 1)});
    Sky sky;
    std::vector<Sky::AltAz> chart;
    double day = 0.0;
    for (auto _ : state) {
        // A new night each time: nothing of the night before is kept.
        const Instant start = Instant::FromDateAndClock(2461407.5 + day, 19.0 / 24.0);
        day += 1.0;
        const Status status = sky.Track(site, targets, start, 2.0 / 1440.0, 361, chart);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(chart.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(targets.size()) * 361);
}
BENCHMARK(BM_Track)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
