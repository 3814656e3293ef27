// tavik-calc --precise, line in to line out (without the file reading and
// writing), against a direct eraAtco13 call per row on the same rows:
//   Plan    1,000 objects x 100 instants, rows grouped by instant
//   Track   one object every 10 s through 30 nights (250,000 rows)
//   Random  random instants from 1800 to 2200, random objects
// The plan and the track also with --eop (a table of Earth orientation
// over the nights, so that every row interpolates UT1 - UTC and polar
// motion).  The direct calls work from numbers already read, so they leave out the
// reading and writing of texts the precise mode includes.
#include <benchmark/benchmark.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "batch/lines.h"
#include "sky/eop.h"

namespace {

// Each workload is built as rows of fourteen numbers, which take two routes. RunPrecise times
// tab-separated texts made from them by Lines, and RunDirect times the ERFA calls on the numbers
// themselves. The row sets are function-local statics, filled from fixed seeds or formulas on
// first use and shared by both routes, so generation stays outside the timed loops. A field's
// position carries its meaning, so Line, the generators and RunDirect must all keep the same
// order.
struct Row {
    // In order: year, month, day, hour, minute, zone, latitude, longitude, then right ascension
    // (h, m, s) and declination (deg, m, s).
    double v[14];
};

std::string Line(const Row& r)
{
    std::string line;
    char buffer[32];
    for (int i = 0; i < 14; ++i) {
        std::snprintf(buffer, sizeof buffer, i < 2 ? "%.0f" : "%.10g", r.v[i]);
        if (i != 0)
            line += '\t';
        line += buffer;
    }
    return line;
}

// A night at La Palma, zone 0, 1 January 2027 from 20:00 UTC.
Row Site(double minutes)
{
    // The minutes may run far past 59, because the time is summed as hours plus minutes / 60: 594
    // minutes after 20:00 is 05:54 the next morning, with the date fields unchanged.
    return Row{{2027, 1, 1, 20, minutes, 0, 28.7606, -17.8816, 0, 0, 0, 0, 0, 0}};
}

std::vector<Row> PlanRows()
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Row> objects;
    for (int k = 0; k < 1000; ++k) {
        // Only fields 8 to 13 are used from these rows; the date and site come from Site below.
        Row r{};
        r.v[8] = std::floor(24 * u(random));
        r.v[9] = std::floor(60 * u(random));
        r.v[10] = std::round(600 * u(random)) / 10;
        // The arc sine of a uniform value in -1 to 1 spreads the objects evenly over the sphere
        // instead of crowding them at the poles; a draw of 0.75 gives 30 degrees.
        const double dec = std::asin(2 * u(random) - 1) * ERFA_DR2D;
        const double sign = dec < 0 ? -1 : 1;
        const double a = std::fabs(dec);
        // Degrees, minutes and seconds each carry the sign, since they are simply added later:
        // -12.51 becomes -12, -30, -36. A declination of -0.5 thus keeps its sign in the minutes
        // although its degrees are zero.
        r.v[11] = sign * std::floor(a);
        r.v[12] = sign * std::floor((a - std::floor(a)) * 60);
        r.v[13] = sign * std::round(((a - std::floor(a)) * 60 - std::floor((a - std::floor(a)) * 60)) * 600) / 10;
        objects.push_back(r);
    }
    std::vector<Row> rows;
    for (int instant = 0; instant < 100; ++instant) {
        for (const Row& o : objects) {
            // Steps of 6 minutes; the 1,000 rows of one instant stay adjacent, and BM_PlanDirect
            // relies on this order when it takes the first 2,000.
            Row r = Site(6.0 * instant);
            for (int i = 8; i < 14; ++i)
                r.v[i] = o.v[i];
            rows.push_back(r);
        }
    }
    return rows;
}

std::vector<Row> TrackRows()
{
    std::vector<Row> rows;
    for (int k = 0; k < 250000; ++k) {
        // k / 6 minutes is 10 seconds per row.
        Row r = Site(k / 6.0);
        const double v[6] = {18, 36, 56.3, 38, 47, 1.3};  // Vega
        for (int i = 0; i < 6; ++i)
            r.v[8 + i] = v[i];
        rows.push_back(r);
    }
    return rows;
}

std::vector<Row> RandomRows()
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Row> rows;
    for (int k = 0; k < 2000; ++k) {
        Row r{};
        r.v[0] = std::floor(1800 + 400 * u(random));
        r.v[1] = std::floor(1 + 12 * u(random));
        // Days stop at 28 so that the date exists in every month.
        r.v[2] = std::floor(1 + 28 * u(random));
        r.v[3] = std::floor(24 * u(random));
        r.v[4] = std::floor(60 * u(random));
        r.v[5] = std::floor(-12 + 27 * u(random));
        r.v[6] = -89 + 178 * u(random);
        r.v[7] = -180 + 360 * u(random);
        // The whole right ascension goes into the hours as a decimal, and the declination likewise
        // into the degrees; their minutes and seconds stay zero.
        r.v[8] = 24 * u(random);
        r.v[11] = std::asin(2 * u(random) - 1) * ERFA_DR2D;
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> Lines(const std::vector<Row>& rows)
{
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const Row& r : rows)
        lines.push_back(Line(r));
    return lines;
}

// Daily values in the EOP C04 layout from 2026 December to 2027 March.
std::shared_ptr<const tavik::EarthOrientation> EopTable()
{
    std::string text = "  Date MJD x y UT1-UTC\n";
    for (int k = 0; k < 120; ++k) {
        // The table starts 16 days before 1 January 2027 (MJD 61406), so the nights of the plan
        // and the track lie inside it.
        const double mjd = 61390 + k;
        int y, m, d;
        double f;
        eraJd2cal(2400000.5, mjd, &y, &m, &d, &f);
        char line[160];
        std::snprintf(line, sizeof line, "%4d %3d %3d %6.0f %10.6f %10.6f %11.7f\n", y, m, d, mjd, 0.1 + 0.001 * k,
                      0.3 - 0.0005 * k, 0.05 - 0.0002 * k);
        text += line;
    }
    auto table = std::make_shared<tavik::EarthOrientation>();
    std::string error;
    if (!tavik::EarthOrientation::Parse(text, "bench", *table, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    return table;
}

void RunPrecise(benchmark::State& state, const std::vector<std::string>& lines, bool withEop = false)
{
    tavik::BatchMode mode;
    mode.precise = true;
    // The table is built before the timed loop, so parsing it is not measured.
    if (withEop)
        mode.settings.earthOrientation = EopTable();
    std::string out;
    std::size_t failed = 0;
    for (auto _ : state) {
        // A new calculator for each pass keeps one pass from profiting from state left by the
        // last; its construction is part of the time.
        tavik::LineCalculator calc(mode);
        for (const std::string& line : lines) {
            failed += calc.Process(line, out) ? 0u : 1u;
            benchmark::DoNotOptimize(out.data());
        }
    }
    if (failed != 0)
        state.SkipWithError("a row stopped with an error");
    // Rows per second is the figure to compare, as the direct cases time fewer rows than the plan
    // and track texts hold.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

// The recipe with one eraAtco13 call per row, from numbers.
void RunDirect(benchmark::State& state, const std::vector<Row>& rows)
{
    for (auto _ : state) {
        for (const Row& row : rows) {
            const double* v = row.v;
            double djm0, djm;
            eraCal2jd(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(std::floor(v[2])), &djm0,
                      &djm);
            // Midnight of the date and the offset from it stay in two parts, which keeps digits
            // that a single Julian date would lose. The offset may be negative or exceed one day:
            // 20 h 6 min in zone 0 gives 0.8375.
            const double utc1 = djm0 + djm;
            const double utc2 = (v[2] - std::floor(v[2])) + (v[3] + v[4] / 60 - v[5]) / 24;
            const double elong = v[7] * ERFA_DD2R;
            const double rc = (v[8] + v[9] / 60 + v[10] / 3600) * 15 * ERFA_DD2R;
            const double dc = (v[11] + v[12] / 60 + v[13] / 3600) * ERFA_DD2R;
            double aob, zob, hob, dob, rob, eo, u1, u2;
            // Proper motion, parallax, radial velocity, UT1 - UTC, height and polar motion are
            // zero; zero pressure switches refraction off.
            eraAtco13(rc, dc, 0, 0, 0, 0, utc1, utc2, 0, elong, v[6] * ERFA_DD2R, 0, 0, 0, 0, 15, 0.5, 0.55, &aob,
                      &zob, &hob, &dob, &rob, &eo);
            eraUtcut1(utc1, utc2, 0, &u1, &u2);
            // Earth rotation angle minus the equation of the origins is Greenwich apparent
            // sidereal time; the east longitude makes it local, and eraAnp brings it into 0 to 2
            // pi.
            double last = eraAnp(eraEra00(u1, u2) - eo + elong);
            benchmark::DoNotOptimize(last);
            benchmark::DoNotOptimize(aob);
            benchmark::DoNotOptimize(zob);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}

const std::vector<Row>& Plan()
{
    static const std::vector<Row> rows = PlanRows();
    return rows;
}
const std::vector<Row>& Track()
{
    static const std::vector<Row> rows = TrackRows();
    return rows;
}
const std::vector<Row>& Random()
{
    static const std::vector<Row> rows = RandomRows();
    return rows;
}

void BM_PlanPrecise(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the texts are made once.
    static const std::vector<std::string> lines = Lines(Plan());
    RunPrecise(state, lines);
}
// A direct call per row costs the same in every case; 2,000 rows of the
// plan (two instants) are enough to time it.
void BM_PlanDirect(benchmark::State& state)
{
    static const std::vector<Row> rows(Plan().begin(), Plan().begin() + 2000);
    RunDirect(state, rows);
}
void BM_PlanPreciseEop(benchmark::State& state)
{
    static const std::vector<std::string> lines = Lines(Plan());
    RunPrecise(state, lines, true);
}
void BM_TrackPrecise(benchmark::State& state)
{
    static const std::vector<std::string> lines = Lines(Track());
    RunPrecise(state, lines);
}
void BM_TrackPreciseEop(benchmark::State& state)
{
    static const std::vector<std::string> lines = Lines(Track());
    RunPrecise(state, lines, true);
}
void BM_TrackDirect(benchmark::State& state)
{
    static const std::vector<Row> rows(Track().begin(), Track().begin() + 2000);
    RunDirect(state, rows);
}
void BM_RandomPrecise(benchmark::State& state)
{
    static const std::vector<std::string> lines = Lines(Random());
    RunPrecise(state, lines);
}
void BM_RandomDirect(benchmark::State& state)
{
    // This is the whole random set; RandomRows must keep making at least 2,000 rows for this range
    // to be valid.
    static const std::vector<Row> rows(Random().begin(), Random().begin() + 2000);
    RunDirect(state, rows);
}

}  // namespace

// The milliseconds are for one pass over all of a case's rows, not for one row.
BENCHMARK(BM_PlanPrecise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPreciseEop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPrecise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPreciseEop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomPrecise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomDirect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
