/*
 * Cuts a row's line into field texts and joins the three parts of a declination into one signed
 * angle. SplitRow copies no field: its results are views into the line, or into `scratch` when a
 * Unicode minus had to be replaced, so that buffer must stay unchanged while the fields are in
 * use. CatalogueDegrees works on numbers alone and reports a doubtful sign in its result, leaving
 * the error to the caller.
 */
#include "batch/rowtext.h"

#include <charconv>
#include <cmath>

namespace tavik {

namespace {

constexpr std::string_view kUnicodeMinus = "\xE2\x88\x92";  // U+2212

}  // namespace

bool SplitRow(std::string_view line, RowTexts& fields, std::string& scratch, std::string& out, std::size_t emptyAt)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find(kUnicodeMinus) != std::string_view::npos) {
        scratch.clear();
        for (std::size_t k = 0; k < line.size();) {
            if (line.compare(k, kUnicodeMinus.size(), kUnicodeMinus) == 0) {
                scratch += '-';
                k += kUnicodeMinus.size();
            } else {
                scratch += line[k++];
            }
        }
        line = scratch;
    }
    // Clears views left from an earlier row, so that missing fields read as empty.
    fields.fill({});
    std::size_t count = 0;
    const auto add = [&](std::string_view field) {
        // Extra fields are counted but not stored, which lets the error below give the full
        // number.
        if (count < kRowFieldCount)
            fields[count] = field;
        ++count;
    };
    if (line.find('\t') != std::string_view::npos) {
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
            add(line.substr(start, tab - start));
        add(line.substr(start));
    } else {
        std::size_t k = 0;
        while (true) {
            // Tested before looking for the next text, so the empty place is also added when the
            // line ends just there. With emptyAt 5 the sixth text goes to index 6.
            if (emptyAt < kRowFieldCount && count == emptyAt)
                add({});
            k = line.find_first_not_of(' ', k);
            if (k == std::string_view::npos)
                break;
            const std::size_t end = std::min(line.find(' ', k), line.size());
            add(line.substr(k, end - k));
            k = end;
        }
    }
    if (count > kRowFieldCount) {
        // The count as typed, without the field left out.
        const std::size_t left = emptyAt < kRowFieldCount && line.find('\t') == std::string_view::npos ? 1 : 0;
        out += left != 0 ? "error: expected at most 17 fields, got " : "error: expected at most 18 fields, got ";
        char number[24];
        // to_chars writes no terminating zero, so the digits are appended as a pointer range.
        out.append(number, std::to_chars(number, number + sizeof number, count - left).ptr);
        return false;
    }
    return true;
}

CatalogueAngle CatalogueDegrees(double degrees, double minutes, double seconds) noexcept
{
    const double parts[3] = {degrees, minutes, seconds};
    CatalogueAngle angle;
    // The first part that is nonzero or carries a minus gives the sign.
    int lead = 0;
    // For "0 -30 0" this stops at the minutes; for "-0 30 0" it stops at once, on the sign bit.
    // With three plain zeros it ends at the seconds.
    while (lead < 2 && parts[lead] == 0.0 && !std::signbit(parts[lead]))
        ++lead;
    const bool negative = std::signbit(parts[lead]);
    // Later parts: all nonzero ones with a minus, or none of them.
    int signedLater = 0, unsignedLater = 0, firstSigned = -1, firstUnsigned = -1;
    for (int k = lead + 1; k < 3; ++k) {
        if (std::signbit(parts[k])) {
            ++signedLater;
            if (firstSigned < 0)
                firstSigned = k;
        } else if (parts[k] != 0.0) {
            ++unsignedLater;
            if (firstUnsigned < 0)
                firstUnsigned = k;
        }
    }
    // "5 -23 28" gives part 1. In the mixed case the later of the two first parts is named, where
    // the contradiction shows: part 2 for both "-5 -23 28" and "-5 23 -28".
    if (!negative && signedLater > 0)
        angle.ambiguousPart = firstSigned;
    else if (negative && signedLater > 0 && unsignedLater > 0)
        angle.ambiguousPart = firstUnsigned > firstSigned ? firstUnsigned : firstSigned;
    // The sign is put on after the sum: "-5 23 28" gives -(5 + 0.38333 + 0.00778) = -5.39111. An
    // ambiguous angle gets a value too, so ambiguousPart must be tested first.
    const double magnitude = std::fabs(degrees) + std::fabs(minutes) / 60.0 + std::fabs(seconds) / 3600.0;
    angle.degrees = negative ? -magnitude : magnitude;
    return angle;
}

}  // namespace tavik
