// tavik-calc's --precise and --events rows from fuzzed text.  The first
// byte picks the run's settings, the rest is up to four lines (split at
// "\n"), each read as tavik-calc reads a line of its input:
//   bit 0     the decimal separator is "," (else ".")
//   bits 1-2  --tz: none, Europe/Berlin, America/St_Johns, or the zone
//             named by the first line (which is then no row)
//   bits 3-4  --tz-earlier, --tz-later (1, 2), else refused
//   bit 5     all the columns (else the default ones)
//   bit 6     --events (else --precise)
//   bit 7     a pressure (refraction); with --events, --each too
// A crash, a hang, a sanitizer report or an exception that escapes is a
// finding, and so is a broken promise of the readers:
//   - the typed reader (SplitRow, ReadRowNumbers, ReadRowInstant,
//     ReadRowStar, CheckDeclination) gives either values or a
//     tavik::Exception whose message (a conversion error's as its error
//     line shows it) is a non-empty line of UTF-8; the
//     values are finite, the latitude, zone, day fraction and declination
//     within their ranges;
//   - a --precise line gives one output line, of UTF-8: "error: " and a
//     message exactly when it did not complete (always when the typed
//     reader refused the row), else the columns' number texts, finite,
//     the angles within their ranges;
//   - the same line gives the same output from a calculator that has seen
//     the lines before (what consecutive rows share) as from a new one;
//   - an --events line gives one line per night, each an error line or
//     the columns, "error: " on some line exactly when it did not complete.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/events.h"
#include "batch/lines.h"
#include "batch/precise.h"
#include "batch/rowfields.h"
#include "batch/rowtext.h"
#include "batch/stars.h"
#include "batch/zone.h"
#include "calc/exceptions.h"
#include "calc/numtext.h"
#include "fuzz/fuzz_text.h"

namespace {

using namespace tavik;
using fuzz::IsUtf8;
using fuzz::Shown;

[[noreturn]] void Finding(const char* what, std::string_view line, std::string_view detail = {})
{
    std::fprintf(stderr, "FINDING: %s\n  line: \"%s\"\n  detail: \"%s\"\n", what, Shown(line).c_str(),
                 Shown(detail).c_str());
    std::abort();
}

void CheckMessage(std::string_view message, std::string_view line)
{
    if (message.empty())
        Finding("an empty error message", line);
    if (!IsUtf8(message))
        Finding("an error message that is not UTF-8", line, message);
    if (message.find('\n') != std::string_view::npos || message.find('\r') != std::string_view::npos)
        Finding("an error message of more than one line", line, message);
}

void Finite(double value, const char* what, std::string_view line)
{
    if (!std::isfinite(value))
        Finding(what, line);
}

// The typed reader over a row; true when it gave values.
bool ReadTyped(std::string_view line, NumberFormat format, const RowRules& rules, std::size_t emptyAt)
{
    RowTexts fields;
    std::string scratch, out;
    if (!SplitRow(line, fields, scratch, out, emptyAt)) {
        if (out.rfind("error: expected at most ", 0) != 0)
            Finding("SplitRow refused a row without its error line", line, out);
        return false;
    }
    if (!out.empty())
        Finding("SplitRow wrote output for a row it split", line, out);
    for (const std::string_view field : fields) {
        if (line.find('\t') == std::string_view::npos && field.find(' ') != std::string_view::npos)
            Finding("a field of a row on spaces holds a space", line, field);
        if (field.find('\t') != std::string_view::npos)
            Finding("a field holds a TAB", line, field);
    }
    try {
        RowNumbers numbers;
        if (!ReadRowNumbers(fields, format, Field::Year, kAfterLastField, rules, numbers))
            return false;
        for (const double v : numbers.v)
            Finite(v, "a field read as a value that is not finite", line);
        if (numbers.body && numbers.star != nullptr)
            Finding("a row names both a body and a star", line);
        const RowInstant instant = ReadRowInstant(numbers, format, rules);
        for (const double v : {instant.jd0, instant.dayFraction, instant.utc2, instant.seconds, instant.zone,
                               instant.elong, instant.phi})
            Finite(v, "an instant or site value that is not finite", line);
        if (!(instant.dayFraction >= 0.0 && instant.dayFraction < 1.0))
            Finding("a day fraction outside [0, 1)", line);
        if (!(std::fabs(instant.zone) < 24.0))
            Finding("a zone of 24 h or more", line);
        if (!(std::fabs(instant.phi) <= 1.5707963267948966))
            Finding("a latitude beyond 90 degrees", line);
        if (instant.jd0 != std::floor(instant.jd0) + 0.5)
            Finding("a date's 0 h that is not a whole Julian day and a half", line);
        if (numbers.body)
            return true;
        const RowStar star = ReadRowStar(numbers, format);
        CheckDeclination(star.decDegrees, format);
        for (const double v : {star.rc, star.dc, star.decDegrees, star.star.ra, star.star.dec, star.star.pmRa,
                               star.star.pmDec, star.star.parallax, star.star.radialVelocity})
            Finite(v, "a star's value that is not finite", line);
        if (!(std::fabs(star.decDegrees) <= 90.0) || !(std::fabs(star.dc) <= 1.5707963267948966 + 1e-15))
            Finding("a declination beyond 90 degrees", line);
        if (!(star.star.parallax >= 0.0))
            Finding("a negative parallax", line);
        return true;
    } catch (const EConvertError& e) {
        // The message quotes the field as it is; the error line shows it
        // made safe to print.
        std::string shown;
        AppendConversionError(e, shown);
        CheckMessage(shown, line);
        return false;
    } catch (const Exception& e) {
        CheckMessage(e.Message(), line);
        return false;
    }
    // Anything else thrown escapes and is reported by libFuzzer.
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool IsBlankOrComment(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line.empty() || line.front() == '#';
}

// A number text of the output in the run's format.
double ReadOutputNumber(std::string_view text, NumberFormat format, std::string_view line)
{
    double value = 0.0;
    try {
        value = static_cast<double>(StrToFloat(text, format));
    } catch (const EConvertError&) {
        Finding("an output column that is not a number text", line, text);
    }
    Finite(value, "an output number that is not finite", line);
    return value;
}

void Within(double value, double low, double high, const char* what, std::string_view line)
{
    if (!(value >= low && value <= high))
        Finding(what, line, FloatToStr(value, NumberFormat{}));
}

void CheckPreciseLine(std::string_view line, const std::string& out, bool completed, bool typedOk,
                      const PreciseColumns& columns, NumberFormat format)
{
    if (!IsUtf8(out))
        Finding("a --precise output line that is not UTF-8", line, out);
    if (out.find('\n') != std::string::npos || out.find('\r') != std::string::npos)
        Finding("a --precise output of more than one line", line, out);
    const bool error = out.rfind("error: ", 0) == 0;
    if (error == completed)
        Finding(completed ? "a completed --precise row with an error line" : "a --precise row that stopped without an error line",
                line, out);
    if (error) {
        CheckMessage(std::string_view(out).substr(7), line);
        if (out.find('\t') != std::string::npos)
            Finding("an error line holding a TAB", line, out);
        return;
    }
    if (!typedOk)
        Finding("a --precise row completed that the typed reader refused", line, out);
    const std::vector<std::string_view> texts = SplitAt(out, '\t');
    if (texts.size() != columns.size())
        Finding("a --precise line with another number of columns", line, out);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (columns[k] == PreciseColumn::Airmass && texts[k].empty())
            continue;
        const double v = ReadOutputNumber(texts[k], format, line);
        switch (columns[k]) {
        case PreciseColumn::SiderealTime:
            Within(v, 0.0, 24.0, "a sidereal time outside [0, 24] h", line);
            break;
        case PreciseColumn::Altitude:
        case PreciseColumn::Declination:
            Within(v, -90.0, 90.0, "an altitude or declination beyond 90 degrees", line);
            break;
        case PreciseColumn::Azimuth:
            Within(v, 0.0, 360.0, "an azimuth outside [0, 360] degrees", line);
            break;
        case PreciseColumn::HourAngle:
            Within(v, -24.0, 24.0, "an hour angle beyond 24 h", line);
            break;
        case PreciseColumn::RightAscension:
            Within(v, -24.0, 24.0, "a right ascension beyond 24 h", line);
            break;
        case PreciseColumn::ParallacticAngle:
            Within(v, -180.0, 180.0, "a parallactic angle beyond 180 degrees", line);
            break;
        case PreciseColumn::Airmass:
            Within(v, 1.0 - 1e-9, 1e6, "an air mass below 1", line);
            break;
        default:
            break;
        }
    }
}

// One --events line as tavik-calc's stream reads it (batch/events.cpp).
bool EventsLine(EventRows& rows, std::string_view line, int nights, std::size_t emptyAt, std::string& out)
{
    out.clear();
    RowTexts fields;
    std::string scratch;
    try {
        if (SplitRow(line, fields, scratch, out, emptyAt))
            return rows.Append(fields, out);
    } catch (const EConvertError& e) {
        AppendConversionError(e, out);
    }
    const std::string error = out;
    for (int night = 1; night < nights; ++night) {
        out += '\n';
        out += error;
    }
    return false;
}

void CheckEventsLine(std::string_view line, const std::string& out, bool completed, bool typedOk,
                     const EventSettings& settings, NumberFormat format)
{
    if (!IsUtf8(out))
        Finding("an --events output that is not UTF-8", line, out);
    const std::vector<std::string_view> lines = SplitAt(out, '\n');
    bool anyError = false;
    for (const std::string_view text : lines) {
        if (text.rfind("error: ", 0) == 0) {
            anyError = true;
            CheckMessage(text.substr(7), line);
            if (text.find('\t') != std::string_view::npos)
                Finding("an error line holding a TAB", line, text);
            continue;
        }
        const std::vector<std::string_view> texts = SplitAt(text, '\t');
        if (!settings.each && texts.size() != settings.columns.size())
            Finding("an --events line with another number of columns", line, text);
        if (settings.each && texts.size() != 3)
            Finding("an --each line without its three columns", line, text);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const std::string_view t = texts[k];
            if (t.find("nan") != std::string_view::npos || t.find("NAN") != std::string_view::npos ||
                t.find("INF") != std::string_view::npos || t.find("inf") != std::string_view::npos)
                Finding("an --events column that is not finite", line, text);
            const bool degrees = settings.each ? k == 2 : (settings.columns[k] == EventColumn::RiseAzimuth ||
                                                           settings.columns[k] == EventColumn::SetAzimuth ||
                                                           settings.columns[k] == EventColumn::TransitAltitude);
            if (degrees && !t.empty()) {
                const double v = ReadOutputNumber(t, format, line);
                Within(v, -90.0, 360.0, "an --events angle out of range", line);
            }
        }
    }
    if (!settings.each && static_cast<int>(lines.size()) != settings.nights)
        Finding("an --events row without one line per night", line, out);
    if (anyError == completed)
        Finding(completed ? "a completed --events row with an error line" : "an --events row that stopped without an error line",
                line, out);
    if (!typedOk && !anyError)
        Finding("an --events row gave events that the typed reader refused", line, out);
}

// TAVIK_FUZZ_SHOW set: each line and its output on standard error (to see
// what an input does, running the target on it).
void Show(std::string_view line, const std::string& out)
{
    static const bool show = std::getenv("TAVIK_FUZZ_SHOW") != nullptr;
    if (show)
        std::fprintf(stderr, "%s\n  -> %s\n", Shown(line).c_str(), Shown(out).c_str());
}

const ClockZone& FixedZone(const char* name)
{
    // Opened once: the database is read at the first zone.
    static std::vector<std::unique_ptr<ClockZone>> zones;
    for (const auto& zone : zones)
        if (zone->Name() == name)
            return *zone;
    auto zone = std::make_unique<ClockZone>();
    std::string error;
    if (!zone->Open(name, error))
        Finding("a zone of the database did not open", name, error);
    zones.push_back(std::move(zone));
    return *zones.back();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned selector = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> lines = SplitAt(text, '\n');
    if (lines.size() > 5)
        lines.resize(5);

    const NumberFormat format{(selector & 1) != 0 ? ',' : '.'};
    RowRules rules;
    ClockZone namedZone;
    switch ((selector >> 1) & 3) {
    case 1:
        rules.zone = &FixedZone("Europe/Berlin");
        break;
    case 2:
        rules.zone = &FixedZone("America/St_Johns");
        break;
    case 3: {
        // --tz with the first line as the zone's name.
        std::string error;
        const std::string_view name = lines.front();
        lines.erase(lines.begin());
        if (namedZone.Open(name, error)) {
            if (!error.empty())
                Finding("a zone opened with an error message", name, error);
            rules.zone = &namedZone;
        } else {
            CheckMessage(error, name);
        }
        break;
    }
    default:
        break;
    }
    if (lines.size() > 4)
        lines.resize(4);
    const unsigned choice = (selector >> 3) & 3;
    rules.zoneChoice = choice == 1 ? ZoneChoice::Earlier : choice == 2 ? ZoneChoice::Later : ZoneChoice::Refuse;
    const std::size_t emptyAt = rules.zone != nullptr ? IndexOf(Field::TimeZone) : kRowFieldCount;
    const bool allColumns = (selector & 32) != 0;
    const bool events = (selector & 64) != 0;
    const bool high = (selector & 128) != 0;

    std::string out;
    if (!events) {
        BatchMode mode;
        mode.precise = true;
        mode.format = format;
        mode.rules = rules;
        if (high)
            mode.settings.pressure = 1010.0;
        if (allColumns)
            mode.columns = {PreciseColumn::JulianDay,      PreciseColumn::Days,        PreciseColumn::SiderealTime,
                            PreciseColumn::Altitude,       PreciseColumn::Azimuth,     PreciseColumn::HourAngle,
                            PreciseColumn::RightAscension, PreciseColumn::Declination, PreciseColumn::ParallacticAngle,
                            PreciseColumn::Airmass};
        LineCalculator calculator(mode);
        std::string fresh;
        bool first = true;  // the first row meets a new calculator anyway
        for (const std::string_view line : lines) {
            const bool completed = calculator.Process(line, out);
            Show(line, out);
            if (IsBlankOrComment(line)) {
                if (!completed)
                    Finding("a blank line or comment not written out", line, out);
                continue;
            }
            const bool typedOk = ReadTyped(line, format, rules, emptyAt);
            CheckPreciseLine(line, out, completed, typedOk, mode.columns, format);
            if (first) {
                first = false;
                continue;
            }
            LineCalculator alone(mode);
            const bool aloneCompleted = alone.Process(line, fresh);
            if (fresh != out || aloneCompleted != completed)
                Finding("a line's output depends on the lines before it", line, out + " | " + fresh);
        }
    } else {
        EventSettings settings;
        settings.rules = rules;
        settings.nights = 1;
        settings.each = high;
        if (allColumns)
            settings.columns = {EventColumn::Rise,         EventColumn::RiseAzimuth,      EventColumn::Transit,
                                EventColumn::TransitAltitude, EventColumn::Set,           EventColumn::SetAzimuth,
                                EventColumn::State,        EventColumn::CivilDusk,        EventColumn::NauticalDusk,
                                EventColumn::AstronomicalDusk, EventColumn::AstronomicalDawn, EventColumn::NauticalDawn,
                                EventColumn::CivilDawn,    EventColumn::Ephemeris};
        EventRows rows(settings, format);
        for (const std::string_view line : lines) {
            if (IsBlankOrComment(line))
                continue;
            const bool completed = EventsLine(rows, line, settings.nights, emptyAt, out);
            Show(line, out);
            // As --events reads it: the first night's clock time may be one
            // the zone skips.
            RowRules typedRules = rules;
            if (rules.zone != nullptr)
                typedRules.zoneChoice = ZoneChoice::Earlier;
            const bool typedOk = ReadTyped(line, format, typedRules, emptyAt);
            CheckEventsLine(line, out, completed, typedOk, settings, format);
        }
    }
    return 0;
}
