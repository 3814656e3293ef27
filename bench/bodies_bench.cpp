// The observed places of solar-system bodies as an event solver evaluates
// them: instants 7 minutes apart through ten years at one site (La Palma),
// each prepared once (ObservedPlace::Prepare) and the body observed there:
//   BM_ObserveBody              ObserveBody(body, place) alone
//   BM_PrepareObserveStar       Prepare + Observe of a star (the baseline)
//   BM_PrepareObserveBody       Prepare + ObserveBody(body, place) + Observe:
//                               one evaluation of a body's altitude
//   BM_PrepareObserveBodyEpv00  the same with ObserveBody evaluating eraEpv00
// The bodies for the Sun, the Moon and a planet (Mars); a body's own cost is
// its time less the baseline's.  Built with the bench preset:
// build/bench/bench/bodies_bench.
#include <benchmark/benchmark.h>

#include <erfam.h>

#include <vector>

#include "sky/bodies.h"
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
    tavik::ObservedPlace place(tavik::PreciseSettings{});
    place.Prepare(kStart, 0.3, kElong, kPhi);
    for (auto _ : state)
        benchmark::DoNotOptimize(tavik::ObserveBody(body, place));
    state.SetLabel(tavik::BodyName(body));
}

// Prepare, the body, Observe at each instant; the body from the prepared
// place, or with eraEpv00 evaluated again.
void PrepareObserveBody(benchmark::State& state, bool epv00)
{
    const tavik::Body body = BodyOf(state);
    tavik::ObservedPlace place(tavik::PreciseSettings{});
    int k = 0;
    for (auto _ : state) {
        place.Prepare(kStart, (k++ % kInstants) * kStep, kElong, kPhi);
        tavik::BodyDirection d;
        if (epv00) {
            double tt1, tt2;
            place.PreparedTT(tt1, tt2);
            d = tavik::ObserveBody(body, tt1, tt2, place.ObserverBarycentric());
        } else {
            d = tavik::ObserveBody(body, place);
        }
        double alt, az;
        place.Observe(d.rc, d.dc, alt, az);
        benchmark::DoNotOptimize(alt);
    }
    state.SetLabel(tavik::BodyName(body));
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
        b->Arg(static_cast<int>(body));
}

}  // namespace

BENCHMARK(BM_ObserveBody)->Apply(Bodies);
BENCHMARK(BM_PrepareObserveStar);
BENCHMARK(BM_PrepareObserveBody)->Apply(Bodies);
BENCHMARK(BM_PrepareObserveBodyEpv00)->Apply(Bodies);
BENCHMARK_MAIN();
