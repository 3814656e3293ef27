#include "driver.h"

#include "fparith.h"
#include "numtext.h"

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

}  // namespace

void Calculate(WorkingRecord& record, CalcIO& io)
{
    record = WorkingRecord{};
    FpClearFaults();

    for (int index = 0; index < kInputCount; ++index) {
        std::string& text = record.inputTexts[static_cast<std::size_t>(index)];
        text = io.InputText(index);
        if (text.empty()) {
            io.MessageBox(kEmptyFieldMessage, kEmptyFieldCaption);
            return;
        }
        const ext value = StrToFloat(text);
        if (index == kZoneInput) {
            // Straight from the extended value, not rounded to double first.
            record.zoneHours = TruncToInt(value);
        } else {
            record.*kInputSlots[index] = Store(value);  // beyond double: EOverflow
            FpCheck();
        }
    }

    record.computeJulianDay();
    io.SetResultText(0, FloatToStr(record.julianDay));
    record.computeSiderealTime();
    record.computeHorizonCoordinates();
    io.SetResultText(1, FloatToStr(record.daysSinceEpoch));
    io.SetResultText(2, FloatToStr(record.localSidereal));
    io.SetResultText(3, FloatToStr(record.altitudeDeg));
    io.SetResultText(4, FloatToStr(record.azimuthDeg));
}

}  // namespace tavik
