// The calculation driver: one press of "calculate", from the fourteen input
// texts to the five result texts.  The window runs it through CalcIO; the
// batch tool, which holds the texts already, through CalculateTexts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/numtext.h"
#include "calc/record.h"

namespace tavik {

inline constexpr const char* kEmptyFieldMessage = "You must enter the numbers";
inline constexpr const char* kEmptyFieldCaption = "Error";

// What the driver needs of its surroundings.  Indexes are 0-based: input 0
// is the year field (Edit1) ... input 13 the declination seconds (Edit14);
// result 0 is the Julian day (Label1) ... result 4 the azimuth (Label5).
class CalcIO {
public:
    virtual ~CalcIO() = default;
    virtual std::string InputText(int index) = 0;
    virtual void SetResultText(int index, const std::string& text) = 0;
    // A modal box with one OK button and no icon; returns when closed.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

// Resets the record, reads and converts the inputs in field order (stopping
// at the first empty one with "You must enter the numbers"), runs the three
// stages, and writes result 0 right after the first stage and results 1 to
// 4 after the last.  Texts are read and written in `format`.  Failures are
// not caught here: EConvertError, EOverflow, EZeroDivide and EInvalidOp
// leave the driver at the failing step, with whatever results were already
// written left in place.
void Calculate(WorkingRecord& record, CalcIO& io, NumberFormat format);

// The same calculation for a caller that already holds the fourteen texts
// (the batch tool), without allocating: the same steps, the same texts, the
// same failures.  Returns false where Calculate shows "You must enter the
// numbers" (the first empty field; nothing after it is read).  A failure
// thrown after the first stage leaves result 0 written, as in the window.
using InputTexts = std::array<std::string_view, kInputCount>;
struct ResultTexts {
    std::array<std::array<char, kMaxNumberText>, kResultCount> text;
    std::array<std::uint8_t, kResultCount> size;
    std::string_view operator[](std::size_t index) const noexcept { return {text[index].data(), size[index]}; }
};
bool CalculateTexts(WorkingRecord& record, const InputTexts& inputs, ResultTexts& results, NumberFormat format);

}  // namespace tavik
