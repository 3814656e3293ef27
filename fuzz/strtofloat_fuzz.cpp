// StrToFloat over any bytes, with either separator: a text is accepted
// exactly when it follows the number grammar (unless its value is beyond
// the extended range), an accepted text gives a finite value of the right
// sign (the correctly rounded one for short texts), and a rejected text
// gives the conversion message around the text as passed.  FloatToStr's
// texts of finite values must read back, and double values must come out
// the same when written again.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/exceptions.h"
#include "fuzz/fuzz_text.h"
#include "calc/numtext.h"

namespace {

using tavik::ext;

[[noreturn]] void Finding(const char* what, std::string_view text, tavik::NumberFormat format)
{
    const std::string shown = tavik::fuzz::Shown(text);
    std::fprintf(stderr, "FINDING: %s, separator '%c', text \"%s\"\n", what, format.decimalSeparator,
                 shown.c_str());
    std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the grammar says about a text, independently of the converter.
struct Parsed {
    bool matches = false;
    bool negative = false;
    bool zero = true;             // no non-zero mantissa digit
    std::string digits;           // significant digits, leading zeros dropped
    std::int64_t scale = 0;       // value = digits * 10^scale
    std::int64_t leadExponent = 0;  // the first significant digit's power of ten
};

Parsed Parse(std::string_view t, char separator)
{
    Parsed p;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && t[i] == ' ')
        ++i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        p.negative = t[i++] == '-';
    const std::size_t start = i;
    std::int64_t fracDigits = 0, leadingFracZeros = 0;
    while (i < n && IsDigit(t[i])) {
        if (!p.digits.empty() || t[i] != '0')
            p.digits += t[i];
        ++i;
    }
    const std::int64_t intSignificant = static_cast<std::int64_t>(p.digits.size());
    if (i < n && t[i] == separator) {
        ++i;
        while (i < n && IsDigit(t[i])) {
            if (p.digits.empty() && t[i] == '0')
                ++leadingFracZeros;
            else
                p.digits += t[i];
            ++fracDigits;
            ++i;
        }
    }
    if (i == start)
        return p;
    std::int64_t exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        while (i < n && IsDigit(t[i]) && exponent < 500)
            exponent = exponent * 10 + (t[i++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && t[i] == ' ')
        ++i;
    p.matches = i == n;
    p.zero = p.digits.find_first_not_of('0') == std::string::npos;
    p.scale = exponent - fracDigits;
    p.leadExponent = intSignificant > 0 ? exponent + intSignificant - 1 : exponent - leadingFracZeros - 1;
    return p;
}

void CheckText(std::string_view text, tavik::NumberFormat format)
{
    const Parsed p = Parse(text, format.decimalSeparator);
    ext value = 0;
    bool accepted = false;
    try {
        value = tavik::StrToFloat(text, format);
        accepted = true;
    } catch (const tavik::EConvertError& e) {
        const std::string want = "'" + std::string(text) + "' is not a valid floating point value";
        if (e.Message() != want)
            Finding("rejection message differs", text, format);
    }
    // Anything else thrown escapes and is reported by libFuzzer.

    if (!p.matches) {
        if (accepted)
            Finding("accepted a text outside the grammar", text, format);
        return;
    }
    if (!accepted) {
        // Only a value beyond the extended range (about 1.19e4932) may be
        // rejected, or a mantissa whose digits alone go beyond it.
        if (p.zero || (p.leadExponent < 4900 && p.digits.size() < 4900))
            Finding("rejected a text of the grammar with a value in range", text, format);
        return;
    }
    if (!std::isfinite(value))
        Finding("accepted text gave a value that is not finite", text, format);
    if (value != 0 && std::signbit(value) != p.negative)
        Finding("accepted text gave the wrong sign", text, format);
    if (p.zero) {
        if (value != 0)
            Finding("a zero mantissa gave a value other than zero", text, format);
        return;
    }

    // Against the correctly rounded value: equal for up to 19 significant
    // digits and a scale up to 27 (the integer and the power of ten are
    // exact, so the one rounding step is the correct one); otherwise within
    // the few roundings of the digit loop and the three scaling steps.  The
    // table of powers ends at 10^4608, so a scale below -5119 may give 0.
    const std::int64_t magnitude = p.scale < 0 ? -p.scale : p.scale;
    if (p.leadExponent <= -4900 || p.leadExponent >= 4900 || magnitude >= 5120)
        return;
    const std::string normal = p.digits + "e" + std::to_string(p.scale);
    ext want = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), want);
    if (ec != std::errc() || end != normal.data() + normal.size())
        Finding("the reference conversion failed", normal, format);
    if (p.negative)
        want = -want;
    if (p.digits.size() <= 19 && magnitude <= 27) {
        if (value != want)
            Finding("short text not read as the correctly rounded value", text, format);
    } else {
        const ext tolerance = static_cast<ext>(p.digits.size() + 8) * std::ldexp(1.0L, -63) * std::fabs(want);
        if (std::fabs(value - want) > tolerance)
            Finding("text read too far from its correctly rounded value", text, format);
    }
}

// FloatToStr of a finite value must read back; a double must come out
// the same when its text is read and written again.
void CheckRoundTrip(ext value, bool isDouble, tavik::NumberFormat format)
{
    if (!std::isfinite(value))
        return;
    const std::string text = tavik::FloatToStr(value, format);
    ext back = 0;
    try {
        back = tavik::StrToFloat(text, format);
    } catch (const tavik::EConvertError&) {
        Finding("FloatToStr text of a finite value rejected", text, format);
    }
    if (isDouble && tavik::FloatToStr(back, format) != text)
        Finding("FloatToStr text does not come back the same", text, format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const tavik::NumberFormat format : {tavik::NumberFormat{'.'}, tavik::NumberFormat{','}}) {
        CheckText(text, format);

        if (size >= sizeof(double)) {
            double d;
            std::memcpy(&d, data, sizeof d);
            CheckRoundTrip(d, true, format);
        }
        if (size >= 10) {
            // Only canonical extended encodings: the explicit integer bit set
            // exactly when the exponent field is not zero (the unnormals and
            // pseudo-denormals are never produced by arithmetic).
            std::uint64_t significand;
            std::uint16_t signAndExponent;
            std::memcpy(&significand, data, 8);
            std::memcpy(&signAndExponent, data + 8, 2);
            const bool integerBit = (significand >> 63) != 0;
            if (integerBit == ((signAndExponent & 0x7fff) != 0)) {
                ext x = 0;
                std::memcpy(&x, data, 10);
                CheckRoundTrip(x, false, format);
            }
        }
    }
    return 0;
}
