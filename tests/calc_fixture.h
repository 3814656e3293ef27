// A CalcIO that serves fixed texts and records what the driver does.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "driver.h"
#include "exceptions.h"
#include "record.h"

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

// The worked example: 2 December 2002, 21:30 in zone -5, latitude 40,
// longitude 75, right ascension 5 h 35 min 17.3 s, declination -5 -23 -28.
inline std::array<std::string, kInputCount> WorkedExample()
{
    return {"2002", "12", "2", "21", "30", "-5", "40", "75", "5", "35", "17.3", "-5", "-23", "-28"};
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
