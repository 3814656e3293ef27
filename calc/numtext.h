// Number texts: the one way numbers enter and leave the program as text.
//
//   StrToFloat  text -> extended value, or EConvertError
//   FloatToStr  extended value -> text, general format, 15 significant digits
//   FloatToChars  the same text into a caller's buffer, nothing allocated
//   TruncToInt  extended value -> 32-bit integer, toward zero, or EInvalidOp
//
// None of them looks at the C library's locale: the only locale-dependent
// piece is the decimal separator, which every caller passes in a
// NumberFormat chosen once from the user's settings ("." by default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/fparith.h"

namespace tavik {

// How number texts are read and written: the decimal separator, one byte.
// No thousands separator is ever read or written.
struct NumberFormat {
    char decimalSeparator = '.';
};

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// NumberFormatForLocale: the number format of the user's settings.
//
// Given:
//   localeSymbol  UTF-8 text  the locale's decimal symbol
//
// Returned (function value):
//   NumberFormat  its decimalSeparator (Note 1)
//
// Notes:
// 1) A symbol of exactly one byte is taken; anything else (empty, or longer,
//    like the two-byte Arabic decimal separator) gives ".".
NumberFormat NumberFormatForLocale(std::string_view localeSymbol) noexcept;

// What follows the quoted text in StrToFloat's EConvertError message.
inline constexpr std::string_view kNotANumberEnding = "' is not a valid floating point value";

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// StrToFloat: a number text to an extended value.
//
// Given:
//   text    bytes         the text as typed, blanks included
//   format  NumberFormat  the decimal separator
//
// Returned (function value):
//   ext  the value (Note 2)
//
// Faults: EConvertError "'<text>' is not a valid floating point value",
// with the whole text, when the text is not accepted (Note 1) or its value
// is beyond the extended range.  The floating-point status flags are as the
// caller left them on return, either way.
//
// Notes:
// 1) Accepted, from the first character to the last: blanks (code 32 only,
//    a tab is not one); an optional "+" or "-"; a mantissa of digits with at
//    most one decimal separator, at least one digit or the separator ("."
//    alone is 0, "5." is 5, ".5" is 0.5); an optional exponent, "E" or "e",
//    an optional sign and digits, none required ("1e" is 1); blanks.
//    Nothing else: no thousands separator, no inner blank, no "INF" or
//    "NAN".
// 2) The value is the mantissa's digits as an integer, scaled by 10 to the
//    exponent less the count of digits after the separator, in extended
//    precision, rounding to nearest at each step.  Up to 19 digits and a
//    scale within 27 this is one exact integer and one exact power of ten,
//    so the result is correctly rounded; otherwise the integer is built
//    digit by digit and scaled in up to three steps of stored powers of ten
//    (10^(n mod 32), 10^(32 x ((n div 32) mod 16)), 10^(512 x (n div 512))).
// 3) Exponent digits are read while the exponent read so far is below 500;
//    a further digit then counts as text that does not belong, so "1e500"
//    and "1e0500" are read and "1e5000" is rejected.  The cap belongs to the
//    accepted texts; it is not a range limit (Note 4 is).
// 4) Beyond the extended range (about 1.19e4932: "1e4999") the text is
//    rejected; below it, the value underflows silently to a denormal or
//    zero ("1e-4999" is 0).  Beyond the double range it is accepted here and
//    ends the calculation with EOverflow when it is stored.
ext StrToFloat(std::string_view text, NumberFormat format);

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// FloatToStr: an extended value to its text, general format, at most 15
// significant digits.
//
// Given:
//   value   ext           any value, NaN and infinities included
//   format  NumberFormat  the decimal separator
//
// Returned (function value):
//   std::string  the text (Note 2); never fails
//
// Notes:
// 1) The digits: the magnitude rounded to 18 significant digits (to
//    nearest, ties to even), then to 15 (half up on the 16th digit, the
//    carry running left), trailing zeros dropped.  The two steps differ from
//    one rounding to 15 where digits 16 to 18 come out as 500 from a value
//    just below: the double 2.421072493769445 (exactly 2.42107249376944499985
//    ...) gives "2.42107249376945".
// 2) The form follows the decimal exponent E after rounding (the magnitude
//    is 0.D x 10^E): fixed for E from -3 to 15, so from 0.0001 up to below
//    1E15 ("100", "-12.5", "0.00012345"); scientific otherwise, with no "+",
//    no padding ("1E15", "1.5E-7", "-2.5E20").  The separator is the
//    format's, written only where a fraction remains.
// 3) NaN gives "NAN", either infinity "INF" (no sign), zero of either sign
//    and an extended denormal "0".
// 4) 15 is the count of decimal digits every double carries faithfully
//    (DBL_DIG); 18 the count the extended format's 64-bit significand
//    carries (LDBL_DIG).
std::string FloatToStr(ext value, NumberFormat format);

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// FloatToChars: FloatToStr's text written into a caller's buffer.
//
// Given:
//   value   ext or double  any value (a double is widened, exactly)
//   out     char*          room for at least kMaxNumberText characters
//   format  NumberFormat   the decimal separator
//
// Returned (function value):
//   char*  the end of the text written (no terminator); never fails
//
// Notes:
// 1) The text is FloatToStr's, character for character; nothing is
//    allocated.  The double form reads the value's bits and uses no extended
//    arithmetic: what the calculation's five results take.
// 2) The longest text is 23 characters: a sign, 15 digits, a separator,
//    "E", a sign and four exponent digits ("-1.23456789012346E-4951").
inline constexpr int kMaxNumberText = 32;
char* FloatToChars(ext value, char* out, NumberFormat format) noexcept;
char* FloatToChars(double value, char* out, NumberFormat format) noexcept;

// FloatToChars's text of a double appended to `out`.
inline void AppendFloatText(double value, NumberFormat format, std::string& out)
{
    char text[kMaxNumberText];
    out.append(text, FloatToChars(value, text, format));
}

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// Digits15Exact, Digits15General: FloatToStr's digits of a magnitude.
//
// Given:
//   magnitude  double or ext  finite, above zero
//
// Returned:
//   Digits15  digits: exactly 15 decimal digits (10^14 <= digits < 10^15,
//             trailing zeros kept); exponent: the magnitude is about
//             0.digits x 10^exponent
//   bool      (Digits15Exact) false, `out` untouched, outside its range
//
// Notes:
// 1) Both roundings of FloatToStr are applied: to 18 significant digits (to
//    nearest, ties to even), then to 15 (half up on the 16th).
// 2) Digits15Exact takes doubles from about 0.01 up to below 10^18 (every
//    ordinary result): the magnitude times 10^s (s from 0 to 19) is formed
//    exactly as a 128-bit integer over a power of two, so both roundings see
//    the exact value.  Digits15General takes any magnitude, through the
//    standard library's correctly rounded 18-digit conversion.  The two
//    agree wherever both apply (bench/digits_proof.cpp checks it over
//    hundreds of millions of doubles).
struct Digits15 {
    std::uint64_t digits;
    int exponent;
};
bool Digits15Exact(double magnitude, Digits15& out) noexcept;
Digits15 Digits15General(ext magnitude) noexcept;

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// TruncToInt: an extended value to a 32-bit integer, toward zero.
//
// Given:
//   value  ext  any value (a double is widened first)
//
// Returned (function value):
//   int32  the low 32 bits of the value truncated to a 64-bit integer
//
// Faults: EInvalidOp for a NaN, an infinity or a magnitude of 2^63 or more
// (all status flags are cleared first).
//
// Notes:
// 1) Below 2^31 in magnitude this is plain truncation (2.9 gives 2, -2.9
//    gives -2); from 2^31 to below 2^63 only the low 32 bits remain
//    (3000000000 gives -1294967296).
std::int32_t TruncToInt(ext value);

}  // namespace tavik
