// The worked example and the data file's example: the fourteen field texts
// and the five result texts they give, in the one place the tests, the
// benchmarks and the soak run take them from.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/record.h"

namespace tavik::testing {

using FieldTexts = std::array<const char*, kInputCount>;
using ResultTexts = std::array<const char*, kResultCount>;

// 2 December 2002, 21:30 in zone -5, latitude 40, longitude 75, right
// ascension 5 h 35 min 17.3 s, declination -5 -23 -28.
inline constexpr FieldTexts kWorkedExample = {"2002", "12", "2",  "21",   "30", "-5",  "40",
                                              "75",   "5",  "35", "17.3", "-5", "-23", "-28"};
inline constexpr ResultTexts kWorkedResults = {"2452611.39583333", "4719.89583333349", "2.2769022956494",
                                               "25.671121536764", "122.642358270162"};

// The data file example: zone 0 and longitude 0 at Greenwich.
inline constexpr FieldTexts kGreenwichExample = {"2002", "12", "2",  "21", "30", "0",  "51.48",
                                                 "0",    "5",  "55", "10", "7",  "24", "25"};
inline constexpr ResultTexts kGreenwichResults = {"2452611.39583333", "4719.89583333349", "2.3289225666494",
                                                  "27.7174746074193", "115.227924101003"};

// The texts joined by TABs, as tavik-calc reads and writes a line.
template <std::size_t N>
std::string TabSeparated(const std::array<const char*, N>& texts)
{
    std::string line;
    for (std::size_t k = 0; k < N; ++k) {
        if (k > 0)
            line += '\t';
        line += texts[k];
    }
    return line;
}

// The worked example's line for tavik-calc with the field at index (0 is
// the year) replaced by text.
std::string WorkedExampleLineWith(std::size_t index, std::string_view text);

}  // namespace tavik::testing
