// tavik-sky's reading of an object from text (a pasted place, a name, a
// line of an observing list) from fuzzed bytes.  A crash, a hang, a
// sanitizer report or an exception that escapes is a finding, and so is a
// broken promise of the readers:
//   - ReadEquatorialText gives a place or an error sentence, never both,
//     never neither; the place is finite with 0 <= RA < 24 h and the
//     declination within +-90 degrees; the sentence is UTF-8 when the text
//     was;
//   - ReadObject (the text as the window hands it over, through QString)
//     gives an object or an error, never both, never neither; the object's
//     place is finite and within the same ranges, its name not empty; a
//     place ReadEquatorialText reads is the object ReadObject reads (but
//     for a list's line of six TAB-separated fields);
//   - an object read comes back as itself from its observing list line
//     (ObjectListLine) and from its name: a named one by the same name, a
//     place within the texts' rounding.
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_text.h"
#include "skywindow/catalogue.h"
#include "skywindow/coordinates.h"

namespace {

using namespace tavik;
using fuzz::IsUtf8;
using fuzz::Shown;

[[noreturn]] void Finding(const char* what, std::string_view text, std::string_view detail = {})
{
    std::fprintf(stderr, "FINDING: %s\n  text: \"%s\"\n  detail: \"%s\"\n", what, Shown(text).c_str(),
                 Shown(detail).c_str());
    std::abort();
}

[[noreturn]] void Finding(const char* what, std::string_view text, const QString& detail)
{
    const QByteArray utf8 = detail.toUtf8();
    Finding(what, text, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void CheckPlace(double hours, double degrees, const char* what, std::string_view text)
{
    if (!std::isfinite(hours) || !std::isfinite(degrees))
        Finding(what, text, std::string_view("a place that is not finite"));
    if (!(hours >= 0.0 && hours < 24.0))
        Finding(what, text, std::string_view("a right ascension outside [0, 24) h"));
    if (!(std::fabs(degrees) <= 90.0))
        Finding(what, text, std::string_view("a declination beyond 90 degrees"));
}

// The angle between two right ascensions (hours), across 0 h.
double HoursApart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::fmin(d, 24.0 - d);
}

// Reads `text` with ReadObject, checking its promises; the object or none.
std::optional<SkyObject> ReadChecked(const QString& text, std::string_view input)
{
    QString error;
    const std::optional<SkyObject> object = ReadObject(text, error);
    if (object) {
        if (!error.isEmpty())
            Finding("ReadObject gave an object and an error", input, error);
        if (object->name.isEmpty())
            Finding("ReadObject gave an object without a name", input);
        if (!object->body)
            CheckPlace(object->rightAscensionHours, object->declinationDegrees, "ReadObject", input);
    } else {
        if (error.isEmpty())
            Finding("ReadObject gave neither an object nor an error", input);
        if (error.contains(QChar(0xFFFD)) && !text.contains(QChar(0xFFFD)))
            Finding("an error message with a character the text did not have", input, error);
    }
    return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    EquatorialText place;
    place.rightAscensionHours = -1.0;
    place.declinationDegrees = -1000.0;
    std::string error;
    const bool ok = ReadEquatorialText(text, place, error);
    if (ok) {
        if (!error.empty())
            Finding("ReadEquatorialText gave a place and an error", text, error);
        CheckPlace(place.rightAscensionHours, place.declinationDegrees, "ReadEquatorialText", text);
    } else {
        if (error.empty())
            Finding("ReadEquatorialText gave neither a place nor an error", text);
        if (place.rightAscensionHours != -1.0 || place.declinationDegrees != -1000.0)
            Finding("ReadEquatorialText set the place and failed", text, error);
        if (IsUtf8(text) && !IsUtf8(error))
            Finding("an error sentence that is not UTF-8", text, error);
    }

    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(size));
    const std::optional<SkyObject> object = ReadChecked(typed, text);
    // A place ReadEquatorialText reads is the object ReadObject reads, but
    // for six TAB-separated fields, which are a list's line (each part
    // signed, as tavik-calc adds them).
    if (ok && typed.trimmed().split(u'\t').size() != 6) {
        if (!object)
            Finding("a place ReadEquatorialText reads is no object", text);
        if (object->body || object->rightAscensionHours != place.rightAscensionHours ||
            object->declinationDegrees != place.declinationDegrees)
            Finding("a place ReadEquatorialText reads is another object", text, object->name);
    }
    if (!object)
        return 0;

    // Saved in an observing list and read back.
    const QString line = ObjectListLine(*object);
    const std::optional<SkyObject> again = ReadChecked(line, text);
    if (!again)
        Finding("an object's list line does not read back", text, line);
    if (object->body || again->body) {
        if (object->body != again->body)
            Finding("a body's list line reads back as another object", text, line);
        return 0;
    }
    // A list line keeps a millisecond of time and a hundredth of a second
    // of arc.
    if (HoursApart(object->rightAscensionHours, again->rightAscensionHours) > 1e-3 / 3600.0 ||
        std::fabs(object->declinationDegrees - again->declinationDegrees) > 1e-2 / 3600.0)
        Finding("an object's list line reads back as another place", text, line);
    if (FindNamedObject(object->name)) {
        if (again->name != object->name)
            Finding("a named object's list line reads back under another name", text, line);
        return 0;
    }
    // A place's name is its place, to a tenth of a second of time and a
    // second of arc.
    const std::optional<SkyObject> byName = ReadChecked(object->name, text);
    if (!byName)
        Finding("a place's name does not read back", text, object->name);
    if (HoursApart(object->rightAscensionHours, byName->rightAscensionHours) > 0.0501 / 3600.0 ||
        std::fabs(object->declinationDegrees - byName->declinationDegrees) > 0.501 / 3600.0)
        Finding("a place's name reads back as another place", text, object->name);
    return 0;
}
