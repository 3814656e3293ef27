/*
 * Looks up stars by name in a table fixed at compile time and lists that table as text. FindStar
 * tries each star's name, then its aliases, through SameName, which folds characters as it
 * compares instead of building normalised copies. The span and pointers handed out refer to the
 * one constant array, so they stay valid for the whole run.
 */
#include "batch/stars.h"

#include <charconv>

namespace tavik {

namespace {

constexpr NamedStar kStars[] = {
#include "batch/startable.inc"
};

// Bytes outside ASCII pass unchanged, so accented UTF-8 letters must match exactly, whatever the
// locale.
char Folded(char c) noexcept
{
    if (c == '_') return ' ';
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

// Compares `typed` (as FindStar normalises it) with a table spelling,
// which has single spaces and no spaces at its ends.
bool SameName(std::string_view typed, std::string_view spelling) noexcept
{
    std::size_t i = 0, j = 0;
    auto skipSpaces = [&] {
        while (i < typed.size() && Folded(typed[i]) == ' ') ++i;
    };
    skipSpaces();
    while (i < typed.size()) {
        const char c = Folded(typed[i]);
        if (c == ' ') {
            // For "RIGIL  KENTAURUS" i passes both blanks while j moves over one.
            skipSpaces();
            if (i == typed.size()) break;  // spaces at the end
            if (j >= spelling.size() || spelling[j] != ' ') return false;
            ++j;
            continue;
        }
        if (j >= spelling.size() || Folded(spelling[j]) != c) return false;
        ++i;
        ++j;
    }
    // Rejects a mere prefix: "rig" against "Rigel" ends with j at 3 of 5.
    return j == spelling.size();
}

}  // namespace

std::span<const NamedStar> NamedStars() noexcept { return kStars; }

const NamedStar* FindStar(std::string_view name) noexcept
{
    for (const NamedStar& star : kStars) {
        if (SameName(name, star.name)) return &star;
        std::string_view rest = star.aliases;
        while (!rest.empty()) {
            const std::size_t bar = rest.find('|');
            // At the last alias bar is npos, and substr then takes all that is left.
            if (SameName(name, rest.substr(0, bar))) return &star;
            rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        }
    }
    return nullptr;
}

std::string StarListText()
{
    std::string text = "name\tra_deg\tdec_deg\tpm_ra_cosdec_mas_yr\tpm_dec_mas_yr\tparallax_mas\trv_km_s\tv_mag\thip\tbayer\taliases\n";
    auto number = [&text](double value, int decimals) {
        char buffer[40];
        // to_chars ignores the locale and writes no terminating zero, hence the end pointer.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
        text.append(buffer, end);
        text += '\t';
    };
    for (const NamedStar& s : kStars) {
        text.append(s.name);
        text += '\t';
        number(s.raDeg, 10);
        number(s.decDeg, 10);
        number(s.pmRaCosDec, 4);
        number(s.pmDec, 4);
        number(s.parallax, 4);
        number(s.radialVelocity, 3);
        number(s.vMag, 2);
        text += std::to_string(s.hip);
        text += '\t';
        text.append(s.bayer);
        text += '\t';
        for (char c : s.aliases) text += c == '|' ? ',' : c;
        text += '\n';
    }
    return text;
}

}  // namespace tavik
