// The observed places of solar-system bodies as an event solver evaluates
// them: instants 7 minutes apart through ten years at one site (La Palma),
// each prepared once (ObservedPlace::Prepare) and the body observed there:
//   BM_ObserveBody              ObserveBody(body, place) alone
//   BM_PrepareObserveStar       Prepare + Observe of a star (the baseline)
//   BM_PrepareObserveBody       Prepare + ObserveBody(body, place) + Observe:
//                               one evaluation of a body's altitude
//   BM_PrepareObserveBodyEpv00  the same with ObserveBody evaluating eraEpv00
// The bodies for the Sun, the Moon and a planet (Mars), each from ERFA's
// theories (label "erfa") and from DE405 (label "de405", the build's
// share/tavik/de405.eph); a body's own cost is its time less the
// baseline's.  Built with the bench preset: build/bench/bench/bodies_bench.
#include <benchmark/benchmark.h>

#include <erfam.h>

#include <string>
#include <vector>

#include "sky/bodies.h"
#include "sky/ephemeris.h"
#include "sky/observed.h"

namespace {

constexpr double kElong = -17.8816 * ERFA_DD2R;
constexpr double kPhi = 28.7606 * ERFA_DD2R;
constexpr double kStart = 2461406.5;  // 2027 January 1, 0 h UTC
constexpr double kStep = 7.0 / 1440.0;
constexpr int kInstants = static_cast<int>(3652 / kStep);

tavik::Body BodyOf(const benchmark::State& state)
{
    return static_cast<tavik::Body>(state.range(0));
}

// The settings of a run: DE405 when the second argument is 1.
tavik::PreciseSettings SettingsOf(benchmark::State& state)
{
    tavik::PreciseSettings settings;
    if (state.range(1) == 1) {
        std::string error;
        settings.ephemeris = tavik::Ephemeris::Open(tavik::Ephemeris::DefaultPath(), error);
        if (settings.ephemeris == nullptr)
            state.SkipWithError(error.c_str());
    }
    return settings;
}

std::string LabelOf(const benchmark::State& state)
{
    return std::string(tavik::BodyName(BodyOf(state))) + (state.range(1) == 1 ? " de405" : " erfa");
}

// A star's observed place at a new instant: what the evaluation of a body
// costs besides ObserveBody.
void BM_PrepareObserveStar(benchmark::State& state)
{
    tavik::ObservedPlace place(tavik::PreciseSettings{});
    int k = 0;
    for (auto _ : state) {
        place.Prepare(kStart, (k++ % kInstants) * kStep, kElong, kPhi);
        double alt, az;
        place.Observe(1.2, 0.3, alt, az);
        benchmark::DoNotOptimize(alt);
    }
}

// ObserveBody alone, at one prepared instant (its cost does not depend on
// the instant).
void BM_ObserveBody(benchmark::State& state)
{
    const tavik::Body body = BodyOf(state);
    tavik::ObservedPlace place(SettingsOf(state));
    place.Prepare(kStart, 0.3, kElong, kPhi);
    for (auto _ : state)
        benchmark::DoNotOptimize(tavik::ObserveBody(body, place));
    state.SetLabel(LabelOf(state));
}

// Prepare, the body, Observe at each instant; the body from the prepared
// place, or with eraEpv00 evaluated again.
void PrepareObserveBody(benchmark::State& state, bool epv00)
{
    const tavik::Body body = BodyOf(state);
    tavik::ObservedPlace place(SettingsOf(state));
    int k = 0;
    for (auto _ : state) {
        place.Prepare(kStart, (k++ % kInstants) * kStep, kElong, kPhi);
        tavik::BodyDirection d;
        if (epv00) {
            double tt1, tt2;
            place.PreparedTT(tt1, tt2);
            d = tavik::ObserveBody(body, tt1, tt2, place.ObserverBarycentric(), place.BodyEphemeris());
        } else {
            d = tavik::ObserveBody(body, place);
        }
        double alt, az;
        place.Observe(d.rc, d.dc, alt, az);
        benchmark::DoNotOptimize(alt);
    }
    state.SetLabel(LabelOf(state));
}

void BM_PrepareObserveBody(benchmark::State& state)
{
    PrepareObserveBody(state, false);
}

void BM_PrepareObserveBodyEpv00(benchmark::State& state)
{
    PrepareObserveBody(state, true);
}

void Bodies(benchmark::internal::Benchmark* b)
{
    for (tavik::Body body : {tavik::Body::Sun, tavik::Body::Moon, tavik::Body::Mars})
        for (int de405 = 0; de405 <= 1; ++de405)
            b->Args({static_cast<int>(body), de405});
}

}  // namespace

BENCHMARK(BM_ObserveBody)->Apply(Bodies);
BENCHMARK(BM_PrepareObserveStar);
BENCHMARK(BM_PrepareObserveBody)->Apply(Bodies);
BENCHMARK(BM_PrepareObserveBodyEpv00)->Apply(Bodies);
BENCHMARK_MAIN();
