// One whole calculation from fuzzed texts: the input is split at TAB
// characters into the fourteen fields (missing ones empty, extra ones
// dropped).  Stopping with a tavik::Exception is an ordinary outcome; a
// crash, a hang, a sanitizer report or any other exception is a finding,
// and so is a broken promise of the driver:
//   - an empty field stops the reading with the one message box, before
//     any result is written;
//   - a completed calculation writes all five results, each a number text
//     (or "NAN"), and leaves the reduced sidereal times within [0, 24];
//   - a second run on the same record gives the same outcome (nothing
//     survives from one calculation to the next, not even a fault flag).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/numtext.h"
#include "calc/record.h"

namespace {

using tavik::kInputCount;
using tavik::kResultCount;

class FuzzIO final : public tavik::CalcIO {
public:
    std::array<std::string, kInputCount> inputs{};
    std::array<std::string, kResultCount> results{};
    std::array<bool, kResultCount> written{};
    int boxes = 0;
    int reads = 0;
    std::string boxText, boxCaption;

    std::string InputText(int index) override
    {
        if (index != reads)
            Fail("fields not read in order");
        ++reads;
        return inputs[static_cast<std::size_t>(index)];
    }
    void SetResultText(int index, const std::string& text) override
    {
        if (index < 0 || index >= kResultCount)
            Fail("result index out of range");
        results[static_cast<std::size_t>(index)] = text;
        written[static_cast<std::size_t>(index)] = true;
    }
    void MessageBox(const std::string& text, const std::string& caption) override
    {
        ++boxes;
        boxText = text;
        boxCaption = caption;
    }

    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "FINDING: %s\n", what);
        std::abort();
    }
};

struct Outcome {
    std::array<std::string, kResultCount> results{};
    std::string error;  // the error box text, or "box:" and the message box text
    double greenwichSidereal = 0;
    double siderealAtZero = 0;

    bool operator==(const Outcome& o) const { return results == o.results && error == o.error; }
};

Outcome Run(const std::array<std::string, kInputCount>& inputs, tavik::WorkingRecord& record)
{
    FuzzIO io;
    io.inputs = inputs;
    Outcome outcome;
    bool completed = false;
    try {
        tavik::Calculate(record, io, tavik::NumberFormat{});
        completed = io.boxes == 0;
    } catch (const tavik::Exception& e) {
        outcome.error = tavik::ErrorBoxText(e.Message());
        if (io.boxes != 0)
            FuzzIO::Fail("an exception after the message box");
    }
    // Any other exception escapes and is reported by libFuzzer.

    if (io.boxes != 0) {
        if (io.boxes != 1 || io.boxText != tavik::kEmptyFieldMessage || io.boxCaption != tavik::kEmptyFieldCaption)
            FuzzIO::Fail("unexpected message box");
        if (io.reads < 1 || !inputs[static_cast<std::size_t>(io.reads - 1)].empty())
            FuzzIO::Fail("message box without an empty field");
        for (const bool w : io.written)
            if (w)
                FuzzIO::Fail("a result written after an empty field");
        outcome.error = "box:" + io.boxText;
    } else {
        for (int k = 0; k < io.reads - (completed ? 0 : 1); ++k)
            if (inputs[static_cast<std::size_t>(k)].empty())
                FuzzIO::Fail("an empty field read without the message box");
    }

    if (completed) {
        if (io.reads != kInputCount)
            FuzzIO::Fail("completed without reading every field");
        for (int k = 0; k < kResultCount; ++k) {
            const std::string& text = io.results[static_cast<std::size_t>(k)];
            if (!io.written[static_cast<std::size_t>(k)] || text.empty())
                FuzzIO::Fail("completed without writing every result");
            if (text == "NAN")
                continue;
            try {
                (void)tavik::StrToFloat(text, tavik::NumberFormat{});
            } catch (const tavik::EConvertError&) {
                FuzzIO::Fail("a result text that does not read back");
            }
        }
        if (!(record.siderealAtZero >= 0 && record.siderealAtZero <= 24))
            FuzzIO::Fail("siderealAtZero not reduced into [0, 24]");
        if (!(record.greenwichSidereal >= 0 && record.greenwichSidereal <= 24))
            FuzzIO::Fail("greenwichSidereal not reduced into [0, 24]");
    } else if (io.boxes == 0) {
        // Stopped by an exception: the Julian day is the only result that
        // can be on display before the last stage's results.
        for (int k = 1; k < kResultCount; ++k)
            if (io.written[static_cast<std::size_t>(k)])
                FuzzIO::Fail("a later result written by a calculation that stopped");
    }
    outcome.results = io.results;
    outcome.greenwichSidereal = record.greenwichSidereal;
    outcome.siderealAtZero = record.siderealAtZero;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<std::string, kInputCount> inputs{};
    std::size_t field = 0;
    std::size_t start = 0;
    while (field < static_cast<std::size_t>(kInputCount)) {
        const std::size_t tab = text.find('\t', start);
        inputs[field++] = std::string(text.substr(start, tab == std::string_view::npos ? text.npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }

    tavik::WorkingRecord record;
    const Outcome first = Run(inputs, record);
    const Outcome second = Run(inputs, record);
    if (!(first == second))
        FuzzIO::Fail("a second run on the same record gave another outcome");
    return 0;
}
