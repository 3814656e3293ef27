// What the accuracy tools share: a portable random source, numbers written as
// a user types them, and the calendar and angle helpers around them.
#pragma once

#include <erfa.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace tavik::tools {

// splitmix64: the same numbers on every platform and library.
struct Random {
    std::uint64_t state;
    std::uint64_t Next()
    {
        std::uint64_t z = state += 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53; }
    int Integer(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

// A number as a user types it: fixed notation, '.' separator.
inline std::string Text(double value, int decimals)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}
inline std::string Text(int value) { return std::to_string(value); }

// The number a text holds, read with '.' (0 when it holds none).
inline double Value(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Days in a month of the Gregorian calendar (ERFA's).
inline int DaysInMonth(int year, int month)
{
    double djm0 = 0, djm = 0, next = 0;
    eraCal2jd(month == 12 ? year + 1 : year, month % 12 + 1, 1, &djm0, &next);
    eraCal2jd(year, month, 1, &djm0, &djm);
    return static_cast<int>(next - djm);
}

// x brought into [0, period).
inline double Wrap(double x, double period) { return x - period * std::floor(x / period); }

}  // namespace tavik::tools
