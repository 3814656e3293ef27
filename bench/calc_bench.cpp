// One whole calculation from fourteen texts to five, and the two number
// text conversions on their own.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/fparith.h"
#include "calc/numtext.h"
#include "calc/record.h"
#include "testsupport/workedexample.h"

namespace {

using Inputs = std::array<std::string, tavik::kInputCount>;

// The least a caller of the driver can do: serve fixed texts, keep the
// results.
class BenchIO final : public tavik::CalcIO {
public:
    const Inputs* inputs = nullptr;
    std::array<std::string, tavik::kResultCount> results{};

    std::string InputText(int index) override { return (*inputs)[static_cast<std::size_t>(index)]; }
    void SetResultText(int index, const std::string& text) override
    {
        results[static_cast<std::size_t>(index)] = text;
    }
    void MessageBox(const std::string&, const std::string&) override {}
};

// The worked example (workedexample.h).
const Inputs kWorked = [] {
    Inputs texts;
    for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = tavik::testing::kWorkedExample[k];
    return texts;
}();

// Rows as bench/gen_rows.py writes them (seed 7): other centuries, both
// hemispheres, larger angles.
const Inputs kVaried[] = {
    {"2001", "11", "27", "17", "37", "-2", "-58.1121", "91.3384", "1", "5", "26.0", "-51", "-4", "-14.4"},
    {"1915", "10", "8", "20", "3", "5", "12.4860", "71.4025", "7", "2", "33.4", "19", "8", "17.4"},
    {"1930", "10", "27", "21", "37", "-8", "11.6838", "33.8168", "3", "35", "42.7", "49", "36", "3.6"},
    {"2074", "9", "11", "14", "29", "-6", "-16.8248", "44.7168", "5", "44", "46.8", "38", "5", "34.5"},
    {"1987", "12", "20", "2", "26", "4", "-43.5652", "61.5700", "15", "26", "2.4", "37", "42", "4.7"},
    {"1980", "6", "20", "15", "29", "5", "-56.6482", "16.8473", "8", "30", "41.8", "57", "4", "3.6"},
    {"2065", "10", "23.192", "9", "56", "10", "24.9368", "4.0613", "14", "22", "10.1", "-10", "-7", "-29.6"},
    {"1933", "12", "13", "15", "28", "-6", "-11.3764", "50.0110", "4", "52", "25.8", "-16", "-35", "-16.7"},
};

void BM_Calculate(benchmark::State& state)
{
    BenchIO io;
    io.inputs = &kWorked;
    tavik::WorkingRecord record;
    for (auto _ : state) {
        tavik::Calculate(record, io, tavik::NumberFormat{});
        benchmark::DoNotOptimize(io.results.data());
        benchmark::ClobberMemory();
    }
    if (io.results[4] != "122.642358270162")
        state.SkipWithError("the worked example gave a different azimuth");
}
BENCHMARK(BM_Calculate);

// The same over the varied rows, one calculation per iteration.
void BM_CalculateVaried(benchmark::State& state)
{
    BenchIO io;
    tavik::WorkingRecord record;
    std::size_t next = 0;
    for (auto _ : state) {
        io.inputs = &kVaried[next];
        next = (next + 1) % std::size(kVaried);
        tavik::Calculate(record, io, tavik::NumberFormat{});
        benchmark::DoNotOptimize(io.results.data());
        benchmark::ClobberMemory();
    }
    if (io.results[4].empty())
        state.SkipWithError("a varied row did not complete");
}
BENCHMARK(BM_CalculateVaried);

// The batch tool's road: texts in place, results into buffers, no
// allocation; the same calculation.  Over the worked row alone, and over the
// varied rows, one calculation per iteration.
std::vector<tavik::InputTexts> TextRows(const Inputs* first, std::size_t count)
{
    std::vector<tavik::InputTexts> rows;
    for (std::size_t r = 0; r < count; ++r) {
        tavik::InputTexts texts;
        for (std::size_t k = 0; k < texts.size(); ++k)
            texts[k] = first[r][k];
        rows.push_back(texts);
    }
    return rows;
}

void RunCalculateTexts(benchmark::State& state, const std::vector<tavik::InputTexts>& rows)
{
    tavik::WorkingRecord record;
    tavik::ResultTexts results{};
    std::size_t next = 0;
    for (auto _ : state) {
        const bool completed = tavik::CalculateTexts(record, rows[next], results, tavik::NumberFormat{});
        next = (next + 1) % rows.size();
        benchmark::DoNotOptimize(completed);
        benchmark::DoNotOptimize(results.text.data());
        benchmark::ClobberMemory();
    }
    if (results[4].empty())
        state.SkipWithError("a row did not complete");
}

void BM_CalculateTexts(benchmark::State& state)
{
    RunCalculateTexts(state, TextRows(kVaried, std::size(kVaried)));
}
BENCHMARK(BM_CalculateTexts);

void BM_CalculateTextsWorked(benchmark::State& state)
{
    RunCalculateTexts(state, TextRows(&kWorked, 1));
}
BENCHMARK(BM_CalculateTextsWorked);

// The four sines and cosines of one calculation (declination, latitude,
// hour angle, altitude of a varied row): the x87 unit's fsin and fcos.
void BM_FourSineCosines(benchmark::State& state)
{
    const double radians[] = {-0.8903, -1.0142, 0.2179, 0.5672, 2.9581, -4.8007, 1.3210, -0.3350};
    std::size_t next = 0;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            const tavik::SineCosine both = tavik::SinCos(radians[next]);
            next = (next + 1) % std::size(radians);
            benchmark::DoNotOptimize(both);
        }
    }
}
BENCHMARK(BM_FourSineCosines);

// Results are doubles widened to extended: the five of the worked example
// and a few other forms.
void BM_FloatToStr(benchmark::State& state)
{
    const double values[] = {2452611.3958333335, 4719.895833333489, 2.2769022956494043, 25.671121536763973,
                             122.64235827016226, -1.5e-7,           1.2345678901234568e17, 0.1};
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const double v : values) {
            std::string text = tavik::FloatToStr(static_cast<tavik::ext>(v), tavik::NumberFormat{});
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(values)));
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_FloatToStr);

// The fourteen input texts of the worked example, and a few longer ones.
void BM_StrToFloat(benchmark::State& state)
{
    const char* const texts[] = {"2002", "12", "2",   "21",  "30",        "-5",      "40",
                                 "75",   "5",  "35",  "17.3", "-5",       "-23",     "-28",
                                 " 51.4772 ", "-0.0005", "2452611.39583333", "1.5e-7"};
    for (auto _ : state) {
        for (const char* text : texts)
            benchmark::DoNotOptimize(tavik::StrToFloat(text, tavik::NumberFormat{}));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(texts)));
}
BENCHMARK(BM_StrToFloat);

}  // namespace

BENCHMARK_MAIN();
