// The number format of the user's locale settings, as the window's QLocale
// reads them, without Qt: tavik-calc starts in a few milliseconds instead of
// loading Qt and ICU to learn one character.
//
// QLocale::system() takes the locale name from LC_ALL, else LC_NUMERIC,
// else LANG (the first that is set and not empty; "C" when none is), and
// reads it as a language, an optional script and an optional territory
// ("de_DE.UTF-8", "sr_Latn_RS", "es_419", "C").  The decimal symbol of that
// name comes from Qt's locale data (CLDR), which this file carries as a
// table made from Qt itself (tools/locale_table.cpp); a test checks the two
// agree on every language, script and territory Qt knows.  The C library's
// locale is never asked: glibc need not have the locale generated (a
// container's LANG=de_DE.UTF-8 still means ',').
#pragma once

#include <span>
#include <string_view>

#include "calc/numtext.h"

namespace tavik {

// A locale name whose decimal symbol is not the one its language's rule
// gives: "language_script_territory", the parts as the name's reader
// (SplitLocaleName) gives them, language in lower case, territory in upper
// case, an empty part for one not given ("es__MX", "az_Arab_").
struct LocaleSeparatorException {
    std::string_view name;
    char separator;
};

// What LocaleDecimalSeparator needs to know of Qt's locale data.
struct LocaleSeparatorTable {
    // Qt's script codes ("Latn"): a four-letter part of a name is a script
    // only when it is one of them, exactly as written.
    std::span<const std::string_view> scripts;
    // Language codes (lower case, two or three letters, every code Qt
    // takes for the language) whose locale writes ','.
    std::span<const std::string_view> commaLanguages;
    // Sorted by name.
    std::span<const LocaleSeparatorException> exceptions;
};

// Qt's locale data as generated (batch/localetable.inc).
const LocaleSeparatorTable& QtLocaleSeparators() noexcept;

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// SplitLocaleName: a locale name's parts, as QLocale reads them.
//
// Given:
//   name     bytes  a locale name ("de_DE.UTF-8@euro")
//   scripts         the script codes
// Returned:
//   language, script, territory  the parts (empty when not given)
//   bool     false when the name has no language (then it means C)
//
// Notes:
// 1) Tags are separated by any of "_", "-", ".", "@" and are ASCII letters
//    and digits; the first tag that is not ends the name.  The first tag is
//    the language (two or three characters, else there is none); the next
//    is the script when it is a script code exactly as written, else the
//    territory; after a script the next is the territory.  So in
//    "de_DE.UTF-8" the codeset is never reached, and in "de.UTF-8" "UTF"
//    stands where a territory would (and is none).
bool SplitLocaleName(std::string_view name, std::span<const std::string_view> scripts, std::string_view& language,
                     std::string_view& script, std::string_view& territory) noexcept;

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// LocaleDecimalSeparator: the decimal separator of a locale name.
//
// Given:
//   name   bytes  a locale name, as in LC_ALL
//   table         Qt's locale data (QtLocaleSeparators())
// Returned (function value):
//   char   NumberFormatForLocale's separator of QLocale(name).decimalPoint()
//          ('.' or ',')
//
// Notes:
// 1) Read as SplitLocaleName reads it; a name without a language, or with
//    one Qt does not know, is C ('.').  Then the first of: the exception
//    for language_script_territory; with both a script and a territory,
//    the exception for language_script_ and then for language__territory;
//    the language's rule (',' for the comma languages, else '.').  The
//    generator adds an exception wherever this gives other than Qt.
char LocaleDecimalSeparator(std::string_view name, const LocaleSeparatorTable& table = QtLocaleSeparators());

// The locale name QLocale::system() reads for numbers: LC_ALL, LC_NUMERIC,
// LANG, the first set and not empty, else "C".
std::string_view SystemNumericLocaleName() noexcept;

// The number format of the user's settings: the separator of
// SystemNumericLocaleName(), as the window's QLocale::system() gives it.
NumberFormat SystemNumberFormat() noexcept;

}  // namespace tavik
