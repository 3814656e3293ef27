#include "calc/driver.h"

#include "calc/fparith.h"
#include "calc/numtext.h"

namespace tavik {

namespace {

// Where each input field's converted value goes; the zone (index 5) is
// truncated to an integer instead.
double WorkingRecord::*const kInputSlots[kInputCount] = {
    &WorkingRecord::yearValue,   &WorkingRecord::monthValue, &WorkingRecord::dayValue,
    &WorkingRecord::clockHours,  &WorkingRecord::clockMinutes, nullptr,
    &WorkingRecord::latitudeDeg, &WorkingRecord::longitudeDeg, &WorkingRecord::raHours,
    &WorkingRecord::raMinutes,   &WorkingRecord::raSeconds,  &WorkingRecord::decDegrees,
    &WorkingRecord::decMinutes,  &WorkingRecord::decSeconds};

constexpr int kZoneInput = 5;

// The driver's steps, shared by both entries: `input(index)` gives a
// field's text (read once), `output(index, value)` takes a result.  Returns
// false at the first empty field, before converting it.
template <class Input, class Output>
bool Run(WorkingRecord& record, NumberFormat format, Input&& input, Output&& output)
{
    record = WorkingRecord{};
    FpClearFaults();

    for (int index = 0; index < kInputCount; ++index) {
        const auto& text = input(index);
        if (text.empty())
            return false;
        const ext value = StrToFloat(text, format);
        if (index == kZoneInput) {
            // Straight from the extended value, not rounded to double first.
            record.zoneHours = TruncToInt(value);
        } else {
            // Beyond the double range: EOverflow.  StrToFloat leaves no
            // fault pending, so the store's overflow is the only one here.
            record.*kInputSlots[index] = StoreFinite(value);
        }
    }

    record.computeJulianDay();
    output(0, record.julianDay);
    record.computeSiderealTime();
    record.computeHorizonCoordinates();
    output(1, record.daysSinceEpoch);
    output(2, record.localSidereal);
    output(3, record.altitudeDeg);
    output(4, record.azimuthDeg);
    return true;
}

}  // namespace

void Calculate(WorkingRecord& record, CalcIO& io, NumberFormat format)
{
    std::string text;
    const bool completed = Run(
        record, format,
        [&](int index) -> const std::string& {
            text = io.InputText(index);
            return text;
        },
        [&](int index, double value) { io.SetResultText(index, FloatToStr(value, format)); });
    if (!completed)
        io.MessageBox(kEmptyFieldMessage, kEmptyFieldCaption);
}

bool CalculateTexts(WorkingRecord& record, const InputTexts& inputs, ResultTexts& results, NumberFormat format)
{
    return Run(
        record, format, [&](int index) -> const std::string_view& { return inputs[static_cast<std::size_t>(index)]; },
        [&](int index, double value) {
            const auto k = static_cast<std::size_t>(index);
            results.size[k] =
                static_cast<std::uint8_t>(FloatToChars(value, results.text[k].data(), format) - results.text[k].data());
        });
}

}  // namespace tavik
