// A CalcIO that serves fixed texts and records what the driver does.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/record.h"
#include "testsupport/workedexample.h"

namespace tavik::testing {

struct RecordingIO : CalcIO {
    std::array<std::string, kInputCount> inputs{};
    std::array<std::string, kResultCount> results{};
    std::vector<int> reads;
    std::vector<std::string> boxes;  // "caption|text"

    std::string InputText(int index) override
    {
        reads.push_back(index);
        return inputs[static_cast<std::size_t>(index)];
    }
    void SetResultText(int index, const std::string& text) override
    {
        results[static_cast<std::size_t>(index)] = text;
    }
    void MessageBox(const std::string& text, const std::string& caption) override
    {
        boxes.push_back(caption + "|" + text);
    }
};

// The worked example's fields (workedexample.h) as the texts a CalcIO serves.
inline std::array<std::string, kInputCount> WorkedExample()
{
    std::array<std::string, kInputCount> texts;
    for (std::size_t k = 0; k < texts.size(); ++k)
        texts[k] = kWorkedExample[k];
    return texts;
}

// Runs one calculation; returns the error box text it would end with ("" if
// it completed or stopped at an empty field).
inline std::string RunCalculation(RecordingIO& io, WorkingRecord& record)
{
    try {
        Calculate(record, io, NumberFormat{});
    } catch (const Exception& e) {
        return ErrorBoxText(e.Message());
    }
    return {};
}

}  // namespace tavik::testing
