// tavik-calc's decimal separator without Qt against the window's QLocale:
// every locale name Qt can tell apart, odd names, and the environment as
// QLocale::system() reads it.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/localeformat.h"

namespace {

// The expected side of each comparison. Qt's decimal point is a string, so it goes through
// NumberFormatForLocale and what is compared is the single character that function gives.
char QtSeparator(const std::string& name)
{
    // fromLatin1 turns each byte of the name into one character, so a name with bytes outside
    // ASCII still reaches QLocale at full length.
    return tavik::NumberFormatForLocale(QLocale(QString::fromLatin1(name)).decimalPoint().toStdString())
        .decimalSeparator;
}

// Filled once by Codes() and only read afterwards. The scripts and territories leave out Qt's
// "any" value.
struct QtCodes {
    std::vector<std::string> languages;  // every code Qt takes
    std::vector<std::string> scripts, territories;
    // Each language and script of Qt's locales, the language by every code.
    std::vector<std::pair<std::string, std::string>> localeScripts;
};

// Builds the lists on the first call and returns the same object from then on. The languages are
// found by trying letter combinations, the scripts and territories by counting through Qt's enums.
const QtCodes& Codes()
{
    static const QtCodes codes = [] {
        QtCodes c;
        // Several codes can name one language: "de", "deu" and "ger" all mean German. The multimap
        // lets a locale's language be expanded to each of them later.
        std::multimap<QLocale::Language, std::string> codesOf;
        // codeToLanguage answers AnyLanguage for a code it doesn't know, so those combinations are
        // dropped.
        const auto take = [&](const std::string& code) {
            const QLocale::Language language = QLocale::codeToLanguage(QString::fromLatin1(code));
            if (language != QLocale::AnyLanguage) {
                c.languages.push_back(code);
                codesOf.emplace(language, code);
            }
        };
        // Tries 26 * 26 = 676 two-letter and 26 * 26 * 26 = 17576 three-letter codes.
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b) {
                take(std::string{a, b});
                for (char d = 'a'; d <= 'z'; ++d)
                    take(std::string{a, b, d});
            }
        // Starts at 1 because 0 is AnyScript; the last value is included. The territories below
        // follow the same rule.
        for (int s = 1; s <= QLocale::LastScript; ++s)
            c.scripts.push_back(QLocale::scriptToCode(static_cast<QLocale::Script>(s)).toStdString());
        for (int t = 1; t <= QLocale::LastTerritory; ++t)
            c.territories.push_back(QLocale::territoryToCode(static_cast<QLocale::Territory>(t)).toStdString());
        // Locales that differ only in territory give the same pair: German in Germany and in
        // Austria both give "de" with "Latn". The set keeps one of them.
        std::set<std::pair<std::string, std::string>> used;
        for (const QLocale& locale :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // A locale whose language was reached by none of the tried codes has an empty range
            // and adds nothing.
            const auto [first, last] = codesOf.equal_range(locale.language());
            for (auto code = first; code != last; ++code)
                used.emplace(code->second, QLocale::scriptToCode(locale.script()).toStdString());
        }
        c.localeScripts.assign(used.begin(), used.end());
        return c;
    }();
    return codes;
}

// Every language code alone, with every script, with every territory; each
// language and script of Qt's locales with every territory; and a sample of
// all the rest (every language, script and territory: 20 million names,
// which tools/locale_table.cpp asks Qt for).
TEST(LocaleFormat, AgreesWithQtOnEveryLanguageScriptAndTerritory)
{
    const QtCodes& codes = Codes();
    // With no languages the loops would check nothing and still pass, and the sample would take a
    // remainder by zero.
    ASSERT_GT(codes.languages.size(), 300u);
    int disagreements = 0;
    // Counts every disagreement but prints only the first 20. The 21st is still counted, because
    // the increment comes before the comparison with 20.
    const auto check = [&](const std::string& name) {
        const char qt = QtSeparator(name);
        const char ours = tavik::LocaleDecimalSeparator(name);
        if (qt != ours && ++disagreements <= 20)
            ADD_FAILURE() << name << ": Qt '" << qt << "', tavik-calc '" << ours
                          << "' (regenerate batch/localetable.inc with tools/locale_table.cpp)";
    };
    for (const std::string& language : codes.languages) {
        check(language);
        for (const std::string& script : codes.scripts)
            check(language + "_" + script);
        for (const std::string& territory : codes.territories)
            check(language + "_" + territory);
    }
    for (const auto& [language, script] : codes.localeScripts)
        for (const std::string& territory : codes.territories)
            check(language + "_" + script + "_" + territory);
    // The sample, the same every run.
    std::mt19937 random(16);
    // The remainder keeps each index inside its list. Many of these combinations have no locale
    // data of their own, so this mostly compares how both sides fall back.
    for (int k = 0; k < 200000; ++k)
        check(codes.languages[random() % codes.languages.size()] + "_" +
              codes.scripts[random() % codes.scripts.size()] + "_" +
              codes.territories[random() % codes.territories.size()]);
    EXPECT_EQ(disagreements, 0);
}

// Names as users and systems write them, and names that are none.
TEST(LocaleFormat, ReadsOddNamesAsQtDoes)
{
    // Near pairs show what counts: "de_Latn_CH" gives a point but "de_latn_CH" a comma, and
    // "de_CH" a point but "de__CH" a comma.
    const struct {
        const char* name;
        char separator;
    } cases[] = {
        {"de_DE.UTF-8", ','}, {"de_DE.utf8@euro", ','}, {"de_DE@euro", ','}, {"de.UTF-8", ','},
        {"de-AT", ','},       {"DE_de", ','},           {"de_CH.UTF-8", '.'}, {"de__CH", ','},
        {"de_CH_", '.'},      {"_de", '.'},             {"de_Abcd_CH", ','},  {"de_Latn_CH", '.'},
        {"de_Zzzz_CH", '.'},  {"de_latn_CH", ','},      {"de_DÉ", ','},       {"dé_DE", '.'},
        {"C", '.'},           {"C.UTF-8", '.'},         {"POSIX", '.'},       {"", '.'},
        {"en_US.UTF-8", '.'}, {"en_DE.UTF-8", ','},     {"en_ZA", ','},       {"es_ES", ','},
        {"es_MX.UTF-8", '.'}, {"es_419", '.'},          {"es_US", '.'},       {"pt_BR", ','},
        {"fr_CA", ','},       {"ru_RU.KOI8-R", ','},    {"sr_RS@latin", ','}, {"sr_Latn_RS", ','},
        {"ar_EG.UTF-8", '.'}, {"ar_MA", ','},           {"fa_IR", '.'},       {"nb_NO", ','},
        {"no_NO", ','},       {"uz_AF", '.'},           {"uz_Latn_AF", ','},  {"xx_YY", '.'},
        {"ger", ','},         {"deu_CHE", ','},         {"de_276", ','},      {"1e_DE", '.'},
    };
    // The first check asks for agreement with Qt. The second pins the character itself, so both
    // sides changing together is noticed too.
    for (const auto& c : cases) {
        EXPECT_EQ(tavik::LocaleDecimalSeparator(c.name), QtSeparator(c.name)) << c.name;
        EXPECT_EQ(tavik::LocaleDecimalSeparator(c.name), c.separator) << c.name;
    }
}

// LC_ALL, LC_NUMERIC and LANG as QLocale::system() reads them, in a fresh
// process each (Qt reads them once): tests/locale_probe.cpp prints the
// window's separator and tavik-calc's.
TEST(LocaleFormat, ReadsTheEnvironmentAsTheWindowDoes)
{
    // Settings are blank-separated assignments for env. An empty value counts as unset, so
    // "LC_ALL= LC_NUMERIC= LANG=fr_FR.UTF-8" falls through to LANG; an unknown name such as xx_YY
    // does not.
    const struct {
        const char* settings;
        char separator;
    } cases[] = {
        {"", '.'},
        {"LANG=de_DE.UTF-8", ','},
        {"LANG=de_DE.UTF-8 LC_NUMERIC=en_US.UTF-8", '.'},
        {"LANG=en_US.UTF-8 LC_NUMERIC=de_DE.UTF-8", ','},
        {"LC_ALL=de_DE.UTF-8 LC_NUMERIC=C LANG=C", ','},
        {"LC_ALL=C LANG=de_DE.UTF-8", '.'},
        {"LC_ALL= LC_NUMERIC= LANG=fr_FR.UTF-8", ','},
        {"LC_ALL= LC_NUMERIC=ru_RU.UTF-8", ','},
        {"LC_TIME=de_DE.UTF-8 LC_MONETARY=de_DE.UTF-8", '.'},
        {"LANG=de_CH.UTF-8", '.'},
        {"LANG=es_MX.UTF-8", '.'},
        {"LANG=C.UTF-8 LC_NUMERIC=POSIX", '.'},
        {"LANG=sr_RS@latin", ','},
        {"LANG=ar_EG.UTF-8", '.'},
        {"LC_ALL=xx_YY.UTF-8 LANG=de_DE.UTF-8", '.'},
    };
    for (const auto& c : cases) {
        // The -u options remove what the test run itself inherited, so only the case's settings
        // count. They stay unquoted for the shell to split, while the quotes hold the probe's path
        // together.
        const std::string command =
            std::string("env -u LC_ALL -u LC_NUMERIC -u LANG -u LANGUAGE ") + c.settings + " '" TAVIK_LOCALE_PROBE "'";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << command;
        char line[8] = {};
        // The result is kept and checked only after pclose, so the pipe is closed and the child
        // waited for even when nothing was read.
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = pclose(pipe);
        // An assertion here ends the test: without a line from the probe the two characters below
        // would mean nothing.
        ASSERT_TRUE(read && status == 0) << command;
        EXPECT_EQ(line[0], c.separator) << c.settings << " (the window)";
        EXPECT_EQ(line[1], c.separator) << c.settings << " (tavik-calc)";
    }
}

}  // namespace
