/*
 * Finds the decimal separator of the user's locale from environment variables and a generated
 * table, without asking the C library's locale. SystemNumberFormat takes the name from
 * SystemNumericLocaleName and hands it to LocaleDecimalSeparator, which splits it, looks for an
 * exception from the most specific key to the least, and falls back on the language's rule. A name
 * that cannot be read gives '.'.
 */
#include "batch/localeformat.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tavik {

namespace {

#include "batch/localetable.inc"

// Compares ASCII ranges directly, so the answer does not depend on the C locale as isalnum's
// would.
bool IsTagCharacter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsSeparator(char c) noexcept
{
    return c == '_' || c == '-' || c == '.' || c == '@';
}

}  // namespace

const LocaleSeparatorTable& QtLocaleSeparators() noexcept
{
    static const LocaleSeparatorTable table{kScripts, kCommaLanguages, kExceptions};
    return table;
}

bool SplitLocaleName(std::string_view name, std::span<const std::string_view> scripts, std::string_view& language,
                     std::string_view& script, std::string_view& territory) noexcept
{
    // Cleared first, so parts not reached stay empty, also when false is returned.
    language = script = territory = {};
    enum class Next { Language, Script, Territory, None };
    Next next = Next::Language;
    while (!name.empty() && next != Next::None) {
        std::size_t length = 0;
        while (length < name.size() && !IsSeparator(name[length]))
            ++length;
        const std::string_view tag = name.substr(0, length);
        // An empty tag ends the name too: "de__DE" gives the language alone.
        if (tag.empty() || !std::all_of(tag.begin(), tag.end(), IsTagCharacter))
            break;
        name.remove_prefix(length);
        const bool more = !name.empty();
        if (more)
            name.remove_prefix(1);
        switch (next) {
        case Next::Language:
            if (tag.size() != 2 && tag.size() != 3)
                return false;
            language = tag;
            next = more ? Next::Script : Next::None;
            break;
        case Next::Script:
            // The comparison is case-sensitive, so "sr_latn" has "latn" as its territory.
            if (std::find(scripts.begin(), scripts.end(), tag) != scripts.end()) {
                script = tag;
                next = more ? Next::Territory : Next::None;
                break;
            }
            [[fallthrough]];  // not a script: the territory
        case Next::Territory:
            territory = tag;
            next = Next::None;
            break;
        case Next::None:
            break;
        }
    }
    // Still Language only when the very first tag was empty or held another character; a first tag
    // of the wrong length, as in "C", has already returned false.
    return next != Next::Language;
}

char LocaleDecimalSeparator(std::string_view name, const LocaleSeparatorTable& table)
{
    std::string_view language, script, territory;
    if (!SplitLocaleName(name, table.scripts, language, script, territory))
        return '.';
    std::string key;  // language_script_territory, as the exceptions are written
    for (const char c : language)
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string lower = key;
    // Builds the key with both underscores even for empty parts, so "es_MX" looks up "es__MX". The
    // script keeps its case, having matched a script code exactly. The binary search needs the
    // exceptions in plain byte order.
    const auto find = [&](std::string_view s, std::string_view t, char& separator) {
        std::string wanted = lower + '_';
        wanted += s;
        wanted += '_';
        for (const char c : t)
            wanted += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        const auto found = std::lower_bound(
            table.exceptions.begin(), table.exceptions.end(), wanted,
            [](const LocaleSeparatorException& e, const std::string& n) { return e.name < std::string_view(n); });
        // lower_bound gives the first name not less than the wanted one, so equality still has to
        // be checked.
        if (found == table.exceptions.end() || found->name != wanted)
            return false;
        separator = found->separator;
        return true;
    };
    char separator = '.';
    if (!script.empty() || !territory.empty()) {
        if (find(script, territory, separator))
            return separator;
        // Needed only with both parts given, since with one the first lookup already used that
        // key. For "sr_Latn_RS" the keys are sr_Latn_RS, sr_Latn_, then sr__RS.
        if (!script.empty() && !territory.empty() &&
            (find(script, {}, separator) || find({}, territory, separator)))
            return separator;
    }
    const auto& commas = table.commaLanguages;
    return std::binary_search(commas.begin(), commas.end(), std::string_view(lower)) ? ',' : '.';
}

std::string_view SystemNumericLocaleName() noexcept
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // The view points into the environment's own storage, so it must be used before the
        // variable is changed.
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

NumberFormat SystemNumberFormat() noexcept
{
    try {
        // Building the keys may throw, and an exception leaving this noexcept function would end
        // the program.
        return NumberFormat{LocaleDecimalSeparator(SystemNumericLocaleName())};
    } catch (...) {  // no memory for a name's key: the C locale's
        return NumberFormat{};
    }
}

}  // namespace tavik
