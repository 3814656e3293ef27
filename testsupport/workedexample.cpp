/*
 * Joins the example's fields with TABs, swapping in one text; an index of 14 or more swaps
 * nothing.
 */
#include "testsupport/workedexample.h"

namespace tavik::testing {

std::string WorkedExampleLineWith(std::size_t index, std::string_view text)
{
    std::string line;
    for (std::size_t k = 0; k < kWorkedExample.size(); ++k) {
        if (k > 0)
            line += '\t';
        line += k == index ? text : std::string_view(kWorkedExample[k]);
    }
    return line;
}

}  // namespace tavik::testing
