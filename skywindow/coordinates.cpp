/*
 * Reads a right ascension and a declination from free text, and writes angles back as text.
 * ReadEquatorialText works in stages: split cuts the text into numbers with their signs and units,
 * continues decides which neighbours belong to one angle, and angle adds up each group. The ranges
 * are checked after that, and the place is filled in last. A stage that fails leaves a sentence in
 * `error` and ends the reading. HoursText and DegreesText go the other way: they round to a whole
 * count of the smallest unit first and then cut that count into fields, so a carry reaches every
 * field.
 */
#include "skywindow/coordinates.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tavik {

namespace {

// One number of the text with what stands around it.
struct Part {
    double value = 0.0;
    std::string text;   // as typed, with its sign
    bool fraction = false;
    // Kept apart from the value, which is never negative, so that the minus of "-0 30 0" is not
    // lost in a first part of zero.
    char sign = 0;      // '+', '-' or 0, just before it
    char unit = 0;      // 'h', 'd', 'm', 's', ':' or 0, just after it
};

const char* const kForms = "18h36m56.3s +38°47′01″, 18:36:56.3 +38:47:01 or 279.2346 38.7837";

// The signs people paste, as one ASCII letter each: degree, minute and
// second marks (the typographic ones and the quotes that stand in for
// them), the minus sign and the dashes.
struct Mark {
    std::string_view utf8;
    char as;
};
// Compared byte by byte, and the first match wins. No entry is the beginning of another, so their
// order does not matter; a new entry must keep to that or stand before the shorter one.
constexpr Mark kMarks[] = {
    {"\u00b0", 'd'}, {"\u00ba", 'd'}, {"\u2032", 'm'}, {"\u2019", 'm'}, {"'", 'm'}, {"\u2033", 's'},
    {"\u201d", 's'}, {"\"", 's'},     {"\u2212", '-'}, {"\u2013", '-'}, {"\u2010", '-'},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text's parts, or false with `error` set.
bool split(std::string_view text, std::vector<Part>& parts, std::string& error)
{
    // A sign read but not yet given to a number. Spaces do not clear it, so "+ 38" reads as +38.
    char pendingSign = 0;
    std::size_t k = 0;
    while (k < text.size()) {
        char c = text[k];
        // The bytes to step over: a typographic mark takes two or three, and stepping by one would
        // land inside the character.
        std::size_t width = 1;
        for (const Mark& mark : kMarks)
            if (text.substr(k, mark.utf8.size()) == mark.utf8) {
                c = mark.as;
                width = mark.utf8.size();
                break;
            }
        if (width == 1)
            c = lower(c);
        if (isSpace(c)) {
            k += width;
            continue;
        }
        if (c == '+' || c == '-') {
            if (pendingSign != 0) {
                error = "Two signs in a row in \"" + std::string(text) + "\".";
                return false;
            }
            pendingSign = c;
            k += width;
            continue;
        }
        if (isDigit(c) || c == '.') {
            std::size_t end = k;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '.'))
                ++end;
            Part part;
            part.text = std::string(pendingSign != 0 ? 1 : 0, pendingSign) + std::string(text.substr(k, end - k));
            const std::string_view digits = text.substr(k, end - k);
            const auto [at, status] = std::from_chars(digits.data(), digits.data() + digits.size(), part.value);
            // from_chars stops at the first character that does not fit, so "1.2.3" ends before
            // the last digit and is refused. It also takes "." as the decimal point in every
            // locale.
            if (status != std::errc() || at != digits.data() + digits.size() || !std::isfinite(part.value)) {
                // Appended (GCC 12 warns falsely on a chain of + here).
                error.assign(1, '"').append(digits).append("\" is not a number.");
                return false;
            }
            part.fraction = digits.find('.') != std::string_view::npos;
            part.sign = pendingSign;
            pendingSign = 0;
            parts.push_back(part);
            k = end;
            continue;
        }
        // A unit goes to the number before it, once, and spaces between them do no harm ("18 h").
        // A unit with no number before it, a second unit as in "18hh", or one after a loose sign
        // falls through to the error below.
        if ((c == 'h' || c == 'd' || c == 'm' || c == 's' || c == ':') && !parts.empty() && parts.back().unit == 0 &&
            pendingSign == 0) {
            parts.back().unit = c;
            k += width;
            continue;
        }
        // Whatever it is, named as typed (a whole UTF-8 character).
        std::size_t end = k + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        error = "Cannot read \"" + std::string(text.substr(k, end - k)) + "\" in \"" + std::string(text) +
                "\": give a name from the list, or a right ascension and a declination such as " + kForms + ".";
        return false;
    }
    if (pendingSign != 0) {
        error = "A sign with no number after it in \"" + std::string(text) + "\".";
        return false;
    }
    return true;
}

// Whether `next` goes on the angle that `previous` is a part of.
bool continues(const Part& previous, const Part& next)
{
    // A signed number starts a new angle, whatever unit came before it; this is what parts
    // "18:36:56.3" from "+38:47:01".
    if (next.sign != 0)
        return false;
    if (previous.unit == ':')
        return true;
    if (previous.unit == 'h' || previous.unit == 'd')
        return next.unit == 'm' || next.unit == 0 || next.unit == ':';
    if (previous.unit == 'm')
        return next.unit == 's' || next.unit == 0;
    // Nothing follows on from a seconds mark or from a bare number, so "18 36 56.3" stays three
    // angles until ReadEquatorialText regroups them.
    return false;
}

// Adds up one angle's parts (a first part, then minutes and seconds).
// `what` names the angle in messages.
bool angle(const std::vector<Part>& parts, const char* what, double& value, std::string& error)
{
    value = 0.0;
    double scale = 1.0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part& part = parts[k];
        // The first part has no limit here: its range depends on which angle it belongs to, and
        // the caller checks it.
        if (k > 0 && part.value >= 60.0) {
            error = std::string(k == 1 ? "Minutes" : "Seconds") + " must be below 60: \"" + part.text +
                    "\" in the " + what + ".";
            return false;
        }
        if (part.fraction && k + 1 < parts.size()) {
            error = std::string("Only the last part of an angle may have a fraction: \"") + part.text +
                    "\" in the " + what + ".";
            return false;
        }
        if (k > 0 && (part.unit == 'h' || part.unit == 'd')) {
            error = std::string("\"") + part.text + part.unit + "\" stands where minutes or seconds belong in the " +
                    what + ".";
            return false;
        }
        // For 18, 36 and 56.3 this adds 18 + 36/60 + 56.3/3600 = 18.61564. Signs are left out; the
        // caller applies the declination's.
        value += part.value / scale;
        scale *= 60.0;
    }
    return true;
}

}  // namespace

bool ReadEquatorialText(std::string_view text, EquatorialText& place, std::string& error)
{
    std::vector<Part> parts;
    if (!split(text, parts, error))
        return false;
    if (parts.empty()) {
        error = std::string("Type a name, or a right ascension and a declination such as ") + kForms + ".";
        return false;
    }

    // The angles: runs of parts joined by colons or by their marks.
    std::vector<std::vector<Part>> angles{{parts[0]}};
    for (std::size_t k = 1; k < parts.size(); ++k) {
        // The limit of three closes an angle even where a colon would carry it on, so
        // "18:36:56:38:47:01" still falls into two angles.
        if (continues(parts[k - 1], parts[k]) && angles.back().size() < 3)
            angles.back().push_back(parts[k]);
        else
            angles.push_back({parts[k]});
    }
    const auto plain = [](const std::vector<Part>& a) { return a.size() == 1 && a[0].unit == 0; };
    bool degreesRa = false;
    if (angles.size() == 6) {
        bool allPlain = true;
        for (const auto& a : angles)
            allPlain = allPlain && plain(a);
        if (!allPlain) {
            error = "Cannot tell the right ascension from the declination in \"" + std::string(text) +
                    "\": write them as " + kForms + ".";
            return false;
        }
        // Six bare numbers arrived as six angles of one part each and are regrouped by threes. A
        // sign may then stand only on the first number of a group. The right ascension counts as
        // hours here, since degreesRa stays false.
        angles = {{angles[0][0], angles[1][0], angles[2][0]}, {angles[3][0], angles[4][0], angles[5][0]}};
        if (angles[1][1].sign != 0 || angles[1][2].sign != 0 || angles[0][1].sign != 0 || angles[0][2].sign != 0) {
            error = "A sign stands inside an angle in \"" + std::string(text) + "\".";
            return false;
        }
    } else if (angles.size() == 1) {
        error = "The declination is missing in \"" + std::string(text) +
                "\": a place needs a right ascension and a declination, such as " + kForms + ".";
        return false;
    } else if (angles.size() != 2) {
        error = "Cannot tell the right ascension from the declination in \"" + std::string(text) +
                "\": write them as " + kForms + ".";
        return false;
    } else {
        // One number alone, or one with a degree mark, is a right
        // ascension in degrees.
        degreesRa = angles[0].size() == 1 && (angles[0][0].unit == 0 || angles[0][0].unit == 'd');
    }

    const std::vector<Part>& ra = angles[0];
    const std::vector<Part>& dec = angles[1];
    if (ra[0].sign != 0) {
        error = "A right ascension has no sign: \"" + ra[0].text + "\".";
        return false;
    }
    // "279d14m +38" ends up here: the first angle has two parts, so it was not taken as a single
    // number of degrees.
    if (!degreesRa && ra[0].unit == 'd') {
        error = "A right ascension in degrees is one number: \"" + ra[0].text + "°\" has minutes after it.";
        return false;
    }
    if (dec[0].unit == 'h') {
        error = "A declination is in degrees, not hours: \"" + dec[0].text + "h\".";
        return false;
    }
    double raValue = 0.0;
    double decValue = 0.0;
    if (!angle(ra, "right ascension", raValue, error) || !angle(dec, "declination", decValue, error))
        return false;
    if (degreesRa ? raValue >= 360.0 : raValue >= 24.0) {
        error = std::string("The right ascension must be below ") + (degreesRa ? "360°" : "24h") + ": \"" +
                ra[0].text + "\".";
        return false;
    }
    // The value is still without its sign, so one comparison covers both poles. Exactly 90 passes;
    // 90°00′01″ does not.
    if (decValue > 90.0) {
        error = "The declination must lie between −90° and +90°: \"" + dec[0].text + "\".";
        return false;
    }
    // 15 degrees make an hour: 279.2346 / 15 = 18.61564 h.
    place.rightAscensionHours = degreesRa ? raValue / 15.0 : raValue;
    place.declinationDegrees = dec[0].sign == '-' ? -decValue : decValue;
    return true;
}

std::string HoursText(double hours, int secondDecimals)
{
    // Whole units of the last decimal, so that no locale's decimal sign
    // enters the text.
    long long scale = 1;
    for (int k = 0; k < secondDecimals; ++k)
        scale *= 10;
    const long long day = 86400LL * scale;
    // The inner fmod may leave a negative rest, which the added 24 and the outer fmod bring into 0
    // to 24: -1 becomes 23.
    long long total = std::llround(std::fmod(std::fmod(hours, 24.0) + 24.0, 24.0) * 3600.0 * static_cast<double>(scale));
    // Rounding can reach a full day: 23.99999 h with one decimal is 864000 tenths of a second,
    // which wraps to 00h00m00.0s instead of showing 24h.
    total %= day;
    const long long seconds = total / scale;
    char buffer[48];
    int n = std::snprintf(buffer, sizeof buffer, "%02lldh%02lldm%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    // The fraction is padded to its full width, so that five hundredths come out as ".05" and not
    // ".5".
    if (secondDecimals > 0)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%0*lld", secondDecimals, total % scale);
    std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "s");
    return buffer;
}

std::string DegreesText(double degrees, bool withSign)
{
    const bool negative = degrees < 0.0;
    const long total = std::lround(std::fabs(degrees) * 3600.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%ld°%02ld′%02ld″", total / 3600, total / 60 % 60, total % 60);
    // The minus is dropped when the value rounds to zero: -0.0001° is 0.36″ and gives "+0°00′00″"
    // (no sign at all without `withSign`).
    std::string sign = negative && total != 0 ? "−" : (withSign ? "+" : "");
    return sign + buffer;
}

}  // namespace tavik
