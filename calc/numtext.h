// Number texts: the one way numbers enter and leave the program as text.
//
//   StrToFloat  text -> extended value, or EConvertError
//   FloatToStr  extended value -> text, general format, 15 significant digits
//   TruncToInt  extended value -> 32-bit integer, toward zero, or EInvalidOp
//
// None of them looks at the C library's locale: the only locale-dependent
// piece is DecimalSeparator, one character set by the program from the
// user's settings ("." by default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fparith.h"

namespace tavik {

// The decimal separator used by StrToFloat and FloatToStr; nothing else in
// the program reads it.  Set once at start (and again when the user's
// settings change) by SetDecimalSeparator.
extern char DecimalSeparator;

// Sets DecimalSeparator from a locale's decimal symbol as UTF-8 text: a
// symbol of exactly one byte is taken, anything else (empty, or longer, like
// the two-byte Arabic decimal separator) gives ".".
void SetDecimalSeparator(std::string_view localeSymbol) noexcept;

// Reads a number text.  Accepted, from the first character to the last:
// blanks (code 32 only), an optional sign, a mantissa of digits with at most
// one DecimalSeparator (at least a digit or the separator: "." alone is 0),
// an optional exponent ("E"/"e", optional sign, digits read while the value
// read so far is below 500, none required), blanks.  The value is built in
// extended precision as the digits' integer scaled by a power of ten.  A
// value beyond the extended range (or any invalid step) rejects the text;
// underflow gives a denormal or zero.  Rejection: EConvertError with
// "'<text>' is not a valid floating point value".  The floating-point status
// flags are as the caller left them on return.
ext StrToFloat(std::string_view text);

// Writes a value with at most 15 significant digits: the magnitude is
// rounded to 18 digits (to nearest, ties to even), then to 15 (half up).
// Fixed notation for decimal exponents from -3 to 15 (0.0001 up to below
// 1E15), scientific otherwise ("1E15", "1.5E-7": no "+", no padding).
// NaN gives "NAN", an infinity "INF", zero of either sign (and an extended
// denormal) "0".  Never fails.
std::string FloatToStr(ext value);

// The longest text FloatToStr writes: a sign, 15 digits, a separator, "E", a
// sign and four exponent digits ("-1.23456789012346E-4951") has 23
// characters; three leading zeros below one are fewer.
inline constexpr int kMaxNumberText = 32;

// FloatToStr's text written into `out`, which holds at least
// kMaxNumberText characters; returns the end of the text.  No allocation.
char* FloatToChars(ext value, char* out) noexcept;

// FloatToStr's digits of a finite magnitude above zero: `digits` holds
// exactly 15 decimal digits (10^14 <= digits < 10^15, trailing zeros kept)
// and the magnitude is about 0.digits * 10^exponent (exponent counts the
// digits before the point).  Both roundings are applied: to 18 significant
// digits (to nearest, ties to even), then to 15 (half up).
struct Digits15 {
    std::uint64_t digits;
    int exponent;
};

// Exact integer route for doubles from about 0.01 up to below 10^18 (every
// ordinary result): the magnitude times 10^s is formed exactly in 128 bits,
// so both roundings see the exact value.  Returns false, leaving `out` alone,
// for any other magnitude.
bool Digits15Exact(double magnitude, Digits15& out) noexcept;

// The general route for any finite extended magnitude above zero (the
// standard library's correctly rounded 18-digit conversion).
Digits15 Digits15General(ext magnitude) noexcept;

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits
// (3000000000 gives -1294967296).  A NaN, an infinity or a magnitude of 2^63
// or more raises EInvalidOp.
std::int32_t TruncToInt(ext value);

}  // namespace tavik
