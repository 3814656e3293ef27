// Texts for the fuzz targets' findings and checks: the bytes of an input
// shown printable, and whether a text is well-formed UTF-8 (checked here
// on its own, not by the code under test).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavik::fuzz {

// Printable ASCII as it is, every other byte (and the backslash) as \xNN.
inline std::string Shown(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '\\') {
            shown += c;
        } else {
            static const char hex[] = "0123456789abcdef";
            shown += "\\x";
            shown += hex[u >> 4];
            shown += hex[u & 15];
        }
    }
    return shown;
}

// Whether a text is well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
inline bool IsUtf8(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size()) {
        const auto b = static_cast<unsigned char>(text[k]);
        std::size_t length;
        unsigned low = 0x80, high = 0xBF;
        if (b < 0x80) {
            ++k;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (k + length > text.size())
            return false;
        for (std::size_t j = 1; j < length; ++j) {
            const auto c = static_cast<unsigned char>(text[k + j]);
            if (j == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
                return false;
        }
        k += length;
    }
    return true;
}

}  // namespace tavik::fuzz
