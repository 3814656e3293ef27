#include "calc/numtext.h"

#include <array>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "calc/exceptions.h"

namespace tavik {

NumberFormat NumberFormatForLocale(std::string_view localeSymbol) noexcept
{
    return {localeSymbol.size() == 1 ? localeSymbol.front() : '.'};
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
    message += kNotANumberEnding;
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

ext StrToFloat(std::string_view text, NumberFormat format)
{
    const char separator = format.decimalSeparator;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The mantissa in one pass: its first 19 significant digits as an
    // integer (leading zeros add nothing to it), the count of significant
    // digits, and the count of digits after the separator.
    const std::size_t mantissaStart = i;
    std::uint64_t integer = 0;
    std::int64_t significant = 0;  // a text may hold more than 2^31 digits
    std::int64_t fractionDigits = 0;
    bool separatorSeen = false;
    for (; i < n; ++i) {
        const char c = text[i];
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
        if (digit < 10) {
            if (significant != 0 || digit != 0) {
                if (++significant <= 19)
                    integer = integer * 10 + digit;
            }
            fractionDigits += separatorSeen ? 1 : 0;
        } else if (c == separator && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    const std::size_t mantissaEnd = i;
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
    if (significant <= 19 && scale >= -27 && scale <= 27) {
        ext value = static_cast<ext>(integer);
        if (scale > 0)
            value *= kPow10Units[static_cast<std::size_t>(scale)];
        else if (scale < 0)
            value /= kPow10Units[static_cast<std::size_t>(-scale)];
        return negative ? -value : value;
    }

    // The value: every step rounds to nearest in extended, faults masked;
    // an overflow or invalid step rejects the text, underflow is accepted.
    std::fenv_t callerEnv;
    std::feholdexcept(&callerEnv);

    // Leading zeros leave the value an exact 0, so every digit may enter.
    ext value = 0.0L;
    for (std::size_t k = mantissaStart; k < mantissaEnd; ++k) {
        const char c = text[k];
        if (IsDigit(c))
            value = value * 10.0L + static_cast<ext>(c - '0');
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

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t kPow10U64[20] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// The 18-digit integer and its decimal exponent turned into the 15-digit
// one: half up on the 16th digit, a carry out of the first digit giving
// 10^14 and one more in the exponent.
Digits15 RoundTo15(std::uint64_t digits18, int exponent) noexcept
{
    std::uint64_t digits = digits18 / 1000;
    if (digits18 % 1000 >= 500)
        ++digits;
    if (digits == kPow10U64[15]) {
        digits = kPow10U64[14];
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace

bool Digits15Exact(double magnitude, Digits15& out) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);  // the sign bit is clear
    if (biased == 0 || biased == 0x7ff)
        return false;  // zero, subnormal, infinity, NaN
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e2 = biased - 1075;  // magnitude = m * 2^e2
    const int p = biased - 1023;   // 2^p <= magnitude < 2^(p+1)

    // floor(log10(magnitude)) is floor(p * log10(2)) or one more;
    // 78913 / 2^18 is log10(2) to within 3e-7, exact enough for |p| < 1650.
    int k = (p * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt, ++k) {
        const int s = 17 - k;  // magnitude * 10^s has 18 digits before the point
        if (s < 0 || s > 19)
            return false;
        // m * 10^s < 2^53 * 10^19 < 2^117: exact in 128 bits, and so are
        // the quotient and remainder by the power of two.
        const U128 scaled = static_cast<U128>(m) * kPow10U64[s];
        std::uint64_t whole;
        bool roundUp;
        if (e2 >= 0) {
            if (e2 > 7)
                return false;  // cannot happen for s >= 0 (magnitude < 10^18)
            const U128 shifted = scaled << e2;
            if (shifted >= kPow10U64[18]) {
                continue;  // k was one too small
            }
            whole = static_cast<std::uint64_t>(shifted);
            roundUp = false;
        } else {
            const int shift = -e2;
            if (shift >= 128)
                return false;
            // The quotient and remainder by 2^shift, to nearest, ties to
            // even; in 64-bit halves where the shift allows (magnitudes from
            // 2^-11 up).
            if (shift < 64) {
                const auto low = static_cast<std::uint64_t>(scaled);
                const auto high = static_cast<std::uint64_t>(scaled >> 64);
                if ((high >> shift) != 0)
                    continue;  // k was one too small
                whole = (high << (64 - shift)) | (low >> shift);
                if (whole >= kPow10U64[18])
                    continue;
                const std::uint64_t remainder = low & ((std::uint64_t{1} << shift) - 1);
                const std::uint64_t half = std::uint64_t{1} << (shift - 1);
                roundUp = remainder > half || (remainder == half && (whole & 1) != 0);
            } else {
                const U128 quotient = scaled >> shift;
                if (quotient >= kPow10U64[18])
                    continue;  // k was one too small
                whole = static_cast<std::uint64_t>(quotient);
                const U128 remainder = scaled - (quotient << shift);
                const U128 half = U128{1} << (shift - 1);
                roundUp = remainder > half || (remainder == half && (whole & 1) != 0);
            }
        }
        if (whole < kPow10U64[17])
            return false;  // cannot happen: k is never too large
        if (roundUp && ++whole == kPow10U64[18]) {
            whole = kPow10U64[17];
            ++k;
        }
        out = RoundTo15(whole, k + 1);
        return true;
    }
    return false;
}

Digits15 Digits15General(ext magnitude) noexcept
{
    // 18 significant digits, correctly rounded (ties to even): d.ddd...e±x.
    // A value that is exactly a double goes through the double conversion;
    // the digits are the same.
    char buffer[64];
    const bool isDouble = magnitude <= static_cast<ext>(std::numeric_limits<double>::max()) &&
                          static_cast<ext>(static_cast<double>(magnitude)) == magnitude;
    const auto [end, ec] =
        isDouble ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude),
                                 std::chars_format::scientific, 17)
                 : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    (void)ec;  // 64 bytes always hold 18 digits and an exponent
    std::uint64_t digits18 = 0;
    const char* p = buffer;
    for (; p < end && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits18 = digits18 * 10 + static_cast<std::uint64_t>(*p - '0');
    int exponent10 = 0;  // magnitude = d.ddd... * 10^exponent10
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent10);
    return RoundTo15(digits18, exponent10 + 1);
}

namespace {

// The eight decimal digits of x < 10^8 as characters, the first in the
// lowest byte (so that a little-endian store writes them in order): x split
// into two halves of four digits, each into two of two, each into two
// digits, all lanes at once.  The quotients are products and shifts:
// x * 10486 >> 20 is x / 100 for x < 10^4 (10486 / 2^20 exceeds 1/100 by
// 2.3e-7, so the error stays below 0.0023, under the 0.01 from the next
// integer), x * 103 >> 10 is x / 10 for x < 100 (error below 0.058 < 0.1),
// and no lane's product reaches the next lane.
static_assert(std::endian::native == std::endian::little, "the digit characters are stored little-endian");
std::uint64_t EightDigits(std::uint32_t x) noexcept
{
    std::uint64_t v = (x / 10000) | (std::uint64_t{x % 10000} << 32);
    const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
    v = hundreds | ((v - hundreds * 100) << 16);
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;
    v = tens | ((v - tens * 10) << 8);
    return v + 0x3030303030303030ULL;
}

// The text of a finite non-zero value from its digits and sign, into `out`
// (room for kMaxNumberText characters: the fixed form writes sixteen
// characters at once and keeps what it needs).
char* WriteNumber(const Digits15& d, bool negative, char* out, char separator) noexcept
{
    // The fifteen digits and a zero as characters, first in the lowest byte.
    const std::uint64_t sixteen = d.digits * 10;
    const U128 text = static_cast<U128>(EightDigits(static_cast<std::uint32_t>(sixteen / 100000000))) |
                      (static_cast<U128>(EightDigits(static_cast<std::uint32_t>(sixteen % 100000000))) << 64);
    int count = 15;  // without trailing zeros
    for (std::uint64_t rest = d.digits; count > 1 && rest % 10 == 0; rest /= 10)
        --count;
    const int decimalExponent = d.exponent;  // value = 0.D * 10^decimalExponent

    if (negative)
        *out++ = '-';
    if (decimalExponent > 0 && decimalExponent <= 15) {
        // The whole part (zeros past the digits), then the separator and
        // the fraction's digits: the digits from the separator on moved up
        // one character (the sixteenth, a zero, drops out).
        const int whole = decimalExponent;
        const U128 keep = (U128{1} << (8 * whole)) - 1;
        const U128 fixed = (text & keep) | (static_cast<U128>(static_cast<unsigned char>(separator)) << (8 * whole)) |
                           ((text & ~keep) << 8);
        const auto low = static_cast<std::uint64_t>(fixed), high = static_cast<std::uint64_t>(fixed >> 64);
        std::memcpy(out, &low, 8);
        std::memcpy(out + 8, &high, 8);
        return out + (count > whole ? count + 1 : whole);
    }
    char digits[16];
    const auto low = static_cast<std::uint64_t>(text), high = static_cast<std::uint64_t>(text >> 64);
    std::memcpy(digits, &low, 8);
    std::memcpy(digits + 8, &high, 8);
    if (decimalExponent > 15 || decimalExponent < -3) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = separator;
            std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
            out += count - 1;
        }
        *out++ = 'E';
        out = std::to_chars(out, out + 8, decimalExponent - 1).ptr;
    } else {
        *out++ = '0';
        *out++ = separator;
        for (int k = 0; k < -decimalExponent; ++k)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(count));
        out += count;
    }
    return out;
}

}  // namespace

char* FloatToChars(ext value, char* out, NumberFormat format) noexcept
{
    if (std::isnan(value)) {
        std::memcpy(out, "NAN", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        std::memcpy(out, "INF", 3);
        return out + 3;
    }
    if (value == 0.0L || std::fpclassify(value) == FP_SUBNORMAL) {
        *out = '0';
        return out + 1;
    }

    const ext magnitude = std::fabs(value);
    Digits15 d;
    // A double widened takes the exact integer route where it can.
    const bool fitsDouble = magnitude <= static_cast<ext>(std::numeric_limits<double>::max());
    const double asDouble = fitsDouble ? static_cast<double>(magnitude) : 0.0;
    if (!(fitsDouble && static_cast<ext>(asDouble) == magnitude && Digits15Exact(asDouble, d)))
        d = Digits15General(magnitude);
    return WriteNumber(d, value < 0.0L, out, format.decimalSeparator);
}

char* FloatToChars(double value, char* out, NumberFormat format) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t magnitudeBits = bits & ~(std::uint64_t{1} << 63);
    if (magnitudeBits >= 0x7ff0000000000000ULL) {
        std::memcpy(out, magnitudeBits > 0x7ff0000000000000ULL ? "NAN" : "INF", 3);
        return out + 3;
    }
    if (magnitudeBits == 0) {
        *out = '0';
        return out + 1;
    }
    double magnitude;
    std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
    Digits15 d;
    if (!Digits15Exact(magnitude, d))
        d = Digits15General(static_cast<ext>(magnitude));  // widened exactly
    return WriteNumber(d, negative, out, format.decimalSeparator);
}

std::string FloatToStr(ext value, NumberFormat format)
{
    char text[kMaxNumberText];
    return std::string(text, FloatToChars(value, text, format));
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
