#include "numtext.h"

#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

#include "exceptions.h"

namespace tavik {

char DecimalSeparator = '.';

void SetDecimalSeparator(std::string_view localeSymbol) noexcept
{
    DecimalSeparator = localeSymbol.size() == 1 ? localeSymbol.front() : '.';
}

namespace {

// Powers of ten as extended constants, each the correctly rounded value.
constexpr std::array<ext, 32> kPow10Units = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
constexpr std::array<ext, 16> kPow10Thirtytwos = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};
constexpr std::array<ext, 10> kPow10FiveTwelves = {
    1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
    1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};

[[noreturn]] void RejectText(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// One scaling step: value times or divided by factor, skipped for 1.
void ScaleStep(ext& value, ext factor, bool up) noexcept
{
    if (factor == 1.0L)
        return;
    value = up ? value * factor : value / factor;
}

}  // namespace

ext StrToFloat(std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The mantissa's digits, without leading zeros (they add nothing to
    // the accumulated integer), and the count of digits after the separator.
    const std::size_t mantissaStart = i;
    std::size_t firstDigit = std::string_view::npos;
    std::size_t digitsEnd = i;
    std::int64_t fractionDigits = 0;
    bool separatorSeen = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (firstDigit == std::string_view::npos && c != '0')
                firstDigit = i;
            if (separatorSeen)
                ++fractionDigits;
            digitsEnd = i + 1;
        } else if (c == DecimalSeparator && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (i == mantissaStart)
        RejectText(text);

    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(text[i]) && exponent < 500) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (exponentNegative)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        RejectText(text);

    // Up to 19 digits and a scale of at most 27 (every ordinary input): the
    // integer is exact and so is 10^scale, so the one multiplication or
    // division below is the whole computation, with no fault possible.
    const std::int64_t scale = exponent - fractionDigits;
    if (scale >= -27 && scale <= 27) {
        std::uint64_t integer = 0;
        int count = 0;
        if (firstDigit != std::string_view::npos) {
            for (std::size_t k = firstDigit; k < digitsEnd && count <= 19; ++k) {
                if (IsDigit(text[k])) {
                    integer = integer * 10 + static_cast<std::uint64_t>(text[k] - '0');
                    ++count;
                }
            }
        }
        if (count <= 19) {
            ext value = static_cast<ext>(integer);
            if (scale > 0)
                value *= kPow10Units[static_cast<std::size_t>(scale)];
            else if (scale < 0)
                value /= kPow10Units[static_cast<std::size_t>(-scale)];
            return negative ? -value : value;
        }
    }

    // The value: every step rounds to nearest in extended, faults masked;
    // an overflow or invalid step rejects the text, underflow is accepted.
    std::fenv_t callerEnv;
    std::feholdexcept(&callerEnv);

    ext value = 0.0L;
    if (firstDigit != std::string_view::npos) {
        for (std::size_t k = firstDigit; k < digitsEnd; ++k) {
            const char c = text[k];
            if (IsDigit(c))
                value = value * 10.0L + static_cast<ext>(c - '0');
        }
    }
    const std::uint64_t magnitude = static_cast<std::uint64_t>(scale < 0 ? -scale : scale);
    const bool up = scale > 0;
    ScaleStep(value, kPow10Units[magnitude % 32], up);
    ScaleStep(value, kPow10Thirtytwos[(magnitude / 32) % 16], up);
    const std::uint64_t fiveTwelves = magnitude / 512;
    if (fiveTwelves < kPow10FiveTwelves.size())
        ScaleStep(value, kPow10FiveTwelves[fiveTwelves], up);
    else
        ScaleStep(value, std::numeric_limits<ext>::infinity(), up);
    if (negative)
        value = -value;
    FpBarrier(value);

    const bool failed = std::fetestexcept(FE_INVALID | FE_OVERFLOW) != 0;
    std::fesetenv(&callerEnv);
    if (failed)
        RejectText(text);
    return value;
}

std::string FloatToStr(ext value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return "INF";
    if (value == 0.0L || std::fpclassify(value) == FP_SUBNORMAL)
        return "0";

    // 18 significant digits, correctly rounded (ties to even): d.ddd...e±x.
    // A value that is exactly a double (every result is) goes through the
    // much faster double conversion; the digits are the same.
    char buffer[64];
    const ext magnitude = std::fabs(value);
    const bool isDouble = magnitude <= static_cast<ext>(std::numeric_limits<double>::max()) &&
                          static_cast<ext>(static_cast<double>(magnitude)) == magnitude;
    const auto [end, ec] =
        isDouble ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude),
                                 std::chars_format::scientific, 17)
                 : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    (void)ec;  // 64 bytes always hold 18 digits and an exponent
    char digits[18];
    int count = 0;
    const char* p = buffer;
    for (; p < end && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits[count++] = *p;
    int exponent10 = 0;  // value = d.ddd... * 10^exponent10
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent10);

    // Then 15 digits, half up on the 16th, with the carry running left.
    int decimalExponent = exponent10 + 1;  // value = 0.D * 10^decimalExponent
    count = 15;
    if (digits[15] >= '5') {
        int k = 14;
        while (k >= 0 && digits[k] == '9') {
            digits[k] = '0';
            --k;
        }
        if (k < 0) {
            digits[0] = '1';
            count = 1;
            ++decimalExponent;
        } else {
            ++digits[k];
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // At most a sign, 15 digits, a separator, three leading zeros, "E" and
    // a sign and four exponent digits.
    char text[32];
    char* out = text;
    if (value < 0.0L)
        *out++ = '-';
    if (decimalExponent > 15 || decimalExponent < -3) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = DecimalSeparator;
            for (int k = 1; k < count; ++k)
                *out++ = digits[k];
        }
        *out++ = 'E';
        out = std::to_chars(out, text + sizeof text, decimalExponent - 1).ptr;
    } else if (decimalExponent > 0) {
        for (int k = 0; k < decimalExponent; ++k)
            *out++ = k < count ? digits[k] : '0';
        if (count > decimalExponent) {
            *out++ = DecimalSeparator;
            for (int k = decimalExponent; k < count; ++k)
                *out++ = digits[k];
        }
    } else {
        *out++ = '0';
        *out++ = DecimalSeparator;
        for (int k = 0; k < -decimalExponent; ++k)
            *out++ = '0';
        for (int k = 0; k < count; ++k)
            *out++ = digits[k];
    }
    return std::string(text, out);
}

std::int32_t TruncToInt(ext value)
{
    constexpr ext kTwoPow63 = 9223372036854775808.0L;
    if (!(std::fabs(value) < kTwoPow63)) {  // NaN, infinity, or too large
        std::feclearexcept(FE_ALL_EXCEPT);
        throw EInvalidOp();
    }
    const auto whole = static_cast<std::int64_t>(value);  // toward zero
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

}  // namespace tavik
