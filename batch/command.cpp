#include "batch/command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/events.h"
#include "batch/lines.h"
#include "sky/eop.h"
#include "tavik/version.h"

namespace tavik {

const char* const kBatchHelp =
    "Usage: tavik-calc [--jobs N] [FILE]...\n"
    "   or: tavik-calc --precise [PRECISE-OPTION]... [--jobs N] [FILE]...\n"
    "   or: tavik-calc --events [--nights N] [--horizon DEG] [PRECISE-OPTION]...\n"
    "                  [--jobs N] [FILE]...\n"
    "Compute the Julian day, days since the epoch (JD 2447891.5, 1989 Dec 31\n"
    "0 h), local sidereal time, altitude and azimuth for many rows, exactly as\n"
    "the Tavik window does.\n"
    "\n"
    "Input: lines of text from the FILEs in order, or from standard input when\n"
    "no FILE is given (or FILE is -).  Each line holds the fourteen input texts\n"
    "separated by TAB characters, in this order:\n"
    "  year, month, day, hours, minutes, time zone, latitude, longitude,\n"
    "  right ascension hours, minutes, seconds,\n"
    "  declination degrees, minutes, seconds.\n"
    "A line with fewer fields has the missing ones empty; a final CR is dropped.\n"
    "The time zone is local minus universal time (east of Greenwich positive);\n"
    "the longitude is a size whose direction comes from the zone's sign (zone 0:\n"
    "east positive); the parts of an angle are added as signed numbers.\n"
    "\n"
    "Output: one line per input line, in order.  A completed calculation gives\n"
    "the five result texts separated by TABs: julian day, days since epoch,\n"
    "sidereal time (hours), altitude and azimuth (degrees, from north through\n"
    "east).  A calculation that stops gives 'error: ' and the text the window\n"
    "would show, for example:\n"
    "  error: You must enter the numbers\n"
    "  error: 'abc' is not a valid floating point value.\n"
    "  error: Floating point overflow.\n"
    "A line with more than fourteen fields gives\n"
    "  error: expected 14 tab-separated fields, got N\n"
    "A field an error line echoes is shown safe to print: control characters\n"
    "and bytes that are not UTF-8 escaped ('\\r', '\\x00'), and a field longer\n"
    "than 80 characters cut after 80 with an ellipsis (U+2026).\n"
    "\n"
    "Numbers are read and written with the decimal separator of your locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the window; LC_ALL=C gives '.'.\n"
    "\n"
    "Exit status: 0 when every line completed, 1 when any line stopped with an\n"
    "error, 2 for a usage or file error (with a message on standard error).\n"
    "\n"
    "Precise mode (--precise): observed places from ERFA, the IAU's reference\n"
    "routines, to the milliarcsecond.  The rows are read as above, except that\n"
    "a field takes '.' as well as the locale's decimal separator, a line that\n"
    "is empty or starts with '#' is written out as it is, and a UTF-8\n"
    "byte-order mark at the start of the input is skipped.  The fields mean:\n"
    "  year, month   whole numbers; the day's whole part must be a day of that\n"
    "                month (29 February only in leap years); the day may carry\n"
    "                a fraction\n"
    "  hours, minutes  the local clock time (UTC + zone), fractions kept;\n"
    "                minutes of 60 or more carry into the hours\n"
    "  zone          signed hours, east of Greenwich positive (5.5 for India),\n"
    "                more than -24 and less than 24\n"
    "  latitude      geodetic degrees, north positive, -90 to 90\n"
    "  longitude     degrees, EAST POSITIVE (the zone gives no direction here,\n"
    "                unlike the rule above); any value, taken modulo 360\n"
    "  right ascension, declination  ICRS (catalogue, J2000 frame); no proper\n"
    "                motion, parallax or radial velocity; polar motion 0\n"
    "                without --eop; the\n"
    "                declination's three parts added must lie from -90 to 90,\n"
    "                the right ascension is taken modulo 24 h\n"
    "The instant is UTC as ERFA counts it: the local date and clock time less\n"
    "the zone give the UTC date and clock time (across a month's or a year's\n"
    "end where they fall there), and ERFA's eraDtf2d makes its quasi Julian\n"
    "day.  On a day with a leap second (or a step of UTC before 1972) ERFA\n"
    "counts the day's seconds over the day's true length, 86,401 s for a leap\n"
    "second, so 2016-12-31 23:59:00 UTC is 2457754.49929399, as ERFA and\n"
    "Astropy give it; on every other day it is the Julian day.\n"
    "Each line gives the columns of --columns (default jd,days,lst,alt,az),\n"
    "separated by TABs:\n"
    "  jd       the quasi Julian day of the instant\n"
    "  days     days since JD 2447891.5\n"
    "  lst      local apparent sidereal time (hours, 0 to 24)\n"
    "  alt, az  observed altitude (degrees, 90 - zenith distance) and azimuth\n"
    "           (degrees, north through east, 0 to 360)\n"
    "  ha       observed hour angle (hours, -12 to 12, west positive)\n"
    "  ra, dec  observed right ascension (hours, 0 to 24, from the CIO) and\n"
    "           declination (degrees), as ERFA's eraAtco13 returns them\n"
    "  pa       parallactic angle (degrees, ERFA's eraHd2pa of ha and dec)\n"
    "  airmass  air mass by Pickering (2002) of the observed altitude h in\n"
    "           degrees, 1 / sin(h + 244 / (165 + 47 h^1.1)); empty below the\n"
    "           horizon\n"
    "A row's results do not depend on the rows before it.  Impossible values\n"
    "give an error naming the field, for example\n"
    "  error: day 30 is not a day of month 2 of 2023\n"
    "  error: latitude 91 is not a latitude (-90 to 90 degrees)\n"
    "Years ERFA finds dubious (before 1960, or years after its leap-second\n"
    "table) still give results.  Refraction (with a --pressure) is ERFA's\n"
    "model: good above about 5 degrees of altitude; below about 3 degrees it\n"
    "is held at its value there, so near and below the horizon it is too\n"
    "small (some 11' where the true refraction is 35').\n"
    "\n"
    "Events (--events): rise, transit and set, and the Sun's twilights, in\n"
    "windows of 24 hours of local clock time, on the precise mode's model.  The\n"
    "rows are read as in --precise; the date and clock time are the start of\n"
    "the first window (2027 3 14 12 0 1 ... = from local noon on 14 March), and\n"
    "--nights N (1 to 36600, default 1) gives N windows, one after another, each\n"
    "from the same clock time: N lines per row.  Instead of a right ascension,\n"
    "the RA-hours field may name a body (in any case), sun, moon, mercury, venus,\n"
    "mars, jupiter, saturn, uranus or neptune, with the other five object fields\n"
    "empty (ERFA's eraEpv00, eraMoon98, eraPlan94; light time, aberration and\n"
    "topocentric parallax).  Each line gives the columns of --columns (default\n"
    "rise,rise_az,transit,transit_alt,set,set_az), separated by TABs:\n"
    "  rise, set  when the geometric (unrefracted) altitude crosses the horizon,\n"
    "           --horizon DEG (default -0.5667, the standard refraction at the\n"
    "           horizon); for the Sun and the Moon their upper limb: the centre\n"
    "           at the horizon minus the topocentric semidiameter (-0.8333 for\n"
    "           the Sun).  With --pressure, the refracted altitude instead, and\n"
    "           the horizon's default is 0\n"
    "  transit  the upper culmination: observed hour angle 0\n"
    "  rise_az, set_az  azimuth (degrees, north through east) at rise and set\n"
    "  transit_alt  altitude (degrees) at transit\n"
    "  state    rises (the object crosses the horizon in the window),\n"
    "           always-up or never-up\n"
    "  civil_dusk, nautical_dusk, astro_dusk, astro_dawn, nautical_dawn,\n"
    "  civil_dawn  for the Sun: its centre's geometric altitude crossing -6,\n"
    "           -12 and -18 degrees downwards (dusk) and upwards (dawn); empty\n"
    "           for any other object\n"
    "Each event is the first of its kind in the window [start, start + 24 h);\n"
    "one the window does not hold is empty.  Times are local clock time (UTC +\n"
    "zone) in ISO 8601, rounded to the nearest second, with the zone's offset\n"
    "(to the second when it has seconds), 2027-03-14T18:02:11+01:00; a leap\n"
    "second is second 60 of its minute (23:59:60 UTC is 00:59:60+01:00).  A\n"
    "window that holds a leap second is 86,401 s long.  An empty line or one\n"
    "starting with '#' is written out once; a row that cannot be read gives its\n"
    "error line once for each night.  With --eop a night needs the file's\n"
    "values from a day before its window to a day after it.  A name that is\n"
    "neither a number nor a body gives\n"
    "  error: 'pluto' is neither a right ascension nor a body (sun, moon, ...)\n"
    "Example: the Sun at latitude 60 on midsummer night, from noon; there is no\n"
    "nautical darkness, so nautical_dusk is empty:\n"
    "  $ printf '2027\\t6\\t21\\t12\\t0\\t1\\t60\\t10\\tsun\\n' | tavik-calc --events \\\n"
    "      --columns set,civil_dusk,nautical_dusk,civil_dawn,rise\n"
    "gives one line, its five texts separated by TABs (the third empty):\n"
    "  2027-06-21T21:47:44+01:00, 2027-06-21T23:34:23+01:00, '',\n"
    "  2027-06-22T01:09:22+01:00, 2027-06-22T02:56:01+01:00\n"
    "\n"
    "Options:\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --jobs N           compute with N threads (default: the cores this\n"
    "                     process may use); the output is the same, in input\n"
    "                     order, for any N\n"
    "  --precise          observed places from ERFA (above)\n"
    "  --events           rise, transit, set and twilight (above)\n"
    "  --nights N         windows per row, 1 to 36600 (default 1; --events)\n"
    "  --horizon DEG      the altitude of rise and set, -90 to 90 (default\n"
    "                     -0.5667, or 0 with --pressure; --events)\n"
    "  --dut1 S           UT1 - UTC in seconds (default 0)\n"
    "  --eop FILE         UT1 - UTC and polar motion for each row from an IERS\n"
    "                     file: the EOP C04 series (eopc04...) or the Rapid\n"
    "                     Service's finals2000A (finals2000A.all, .data,\n"
    "                     .daily), interpolated between its days; a row\n"
    "                     outside them gives 'error: no Earth orientation\n"
    "                     for DATE in FILE'; not with --dut1.  The IERS\n"
    "                     publish both; Debian's python3-astropy installs a\n"
    "                     C04 file: /usr/lib/python3/dist-packages/astropy/\n"
    "                     utils/iers/data/eopc04_IAU2000.62-now\n"
    "  --height M         height above the WGS84 ellipsoid in metres (default 0)\n"
    "  --pressure HPA     air pressure in hPa, 0 to 10000; 0 (the default)\n"
    "                     means no refraction\n"
    "  --temperature C    air temperature in degrees C, -150 to 200 (default 15)\n"
    "  --humidity RH      relative humidity from 0 to 1 (default 0.5)\n"
    "  --wavelength UM    wavelength in micrometres, 0.1 to 1000000 (default\n"
    "                     0.55)\n"
    "  --columns LIST     the result columns, comma-separated, in the order\n"
    "                     given (default jd,days,lst,alt,az; with --events\n"
    "                     rise,rise_az,transit,transit_alt,set,set_az)\n"
    "  --                 end of options\n"
    "Option values take '.' or the locale's decimal separator; --name=VALUE\n"
    "works too.  The settings options and --columns need --precise or\n"
    "--events.\n";

namespace {

constexpr unsigned kMaxJobs = 256;

// The options that set a --precise setting, and the ranges of those that
// ERFA's refraction model (eraRefco) would otherwise clamp without a word.
struct SettingOption {
    const char* name;
    double PreciseSettings::*value;
    const char* quantity = nullptr;  // nullptr: any finite value
    double low = 0.0, high = 0.0;
    const char* unit = "";
};
constexpr SettingOption kSettingOptions[] = {
    {"--dut1", &PreciseSettings::dut1},
    {"--height", &PreciseSettings::height},
    {"--pressure", &PreciseSettings::pressure, "an air pressure", 0.0, 10000.0, " hPa"},
    {"--temperature", &PreciseSettings::temperature, "an air temperature", -150.0, 200.0, " degrees C"},
    {"--humidity", &PreciseSettings::humidity, "a relative humidity", 0.0, 1.0},
    {"--wavelength", &PreciseSettings::wavelength, "a wavelength", 0.1, 1e6, " micrometres"},
};

// A range's end as the usage message writes it, with "." whatever the
// locale.
std::string RangeText(double value)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// A whole number from 1 to `high`: the option's value, in full.
bool ReadCount(std::string_view value, unsigned high, unsigned& count)
{
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    return ec == std::errc{} && end == value.data() + value.size() && count >= 1 && count <= high;
}

std::string CountMessage(const char* option, unsigned high, std::string_view value)
{
    return std::string("option '") + option + "' needs a whole number from 1 to " + std::to_string(high) +
           ", not '" + Echoed(value) + "'";
}

template <class Names>
std::string ColumnNames(const Names& known)
{
    std::string names;
    for (const char* name : known)
        names += names.empty() ? name : std::string(", ") + name;
    return names;
}

// Whether argument k is option `name` with its value, given as "NAME VALUE"
// (then k moves to the value) or "NAME=VALUE".
enum class OptionMatch { Other, Value, Missing };
OptionMatch MatchOption(std::string_view name, int argc, char** argv, int& k, std::string_view& value)
{
    const std::string_view arg = argv[k];
    if (arg == name) {
        if (k + 1 == argc)
            return OptionMatch::Missing;
        value = argv[++k];
        return OptionMatch::Value;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return OptionMatch::Value;
    }
    return OptionMatch::Other;
}

int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "tavik-calc: %s\nTry 'tavik-calc --help' for more information.\n", message.c_str());
    return 2;
}

}  // namespace

int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, NumberFormat format)
{
    std::vector<const char*> files;
    BatchMode mode;
    mode.format = format;
    StreamOptions options;
    options.jobs = std::min(AvailableCores(), kMaxJobs);
    const char* settingGiven = nullptr;
    bool dut1Given = false;
    std::string eopFile;
    bool optionsEnded = false;
    bool events = false;
    EventSettings eventSettings;
    const char* eventOptionGiven = nullptr;
    std::string_view columnsText;
    bool columnsGiven = false;
    for (int k = 0; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            std::fputs(kBatchHelp, out);
            return 0;
        }
        if (!optionsEnded && arg == "--version") {
            std::fputs("tavik-calc " TAVIK_VERSION "\n", out);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || arg.size() <= 1 || arg.front() != '-') {
            files.push_back(argv[k]);
            continue;
        }
        if (arg == "--precise") {
            mode.precise = true;
            continue;
        }
        if (arg == "--events") {
            events = true;
            continue;
        }
        std::string_view value;
        OptionMatch match = MatchOption("--nights", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--nights' needs a number");
        if (match == OptionMatch::Value) {
            unsigned nights = 0;
            if (!ReadCount(value, kMaxNights, nights))
                return UsageError(err, CountMessage("--nights", kMaxNights, value));
            eventSettings.nights = static_cast<int>(nights);
            eventOptionGiven = "--nights";
            continue;
        }
        match = MatchOption("--horizon", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--horizon' needs a number");
        if (match == OptionMatch::Value) {
            double degrees = 0.0;
            if (!ReadOptionNumber(value, format, degrees) || !(std::fabs(degrees) <= 90.0))
                return UsageError(err, "option '--horizon' needs an altitude from -90 to 90 degrees, not '" +
                                           Echoed(value) + "'");
            eventSettings.horizon = degrees;
            eventOptionGiven = "--horizon";
            continue;
        }
        match = MatchOption("--jobs", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--jobs' needs a number");
        if (match == OptionMatch::Value) {
            unsigned jobs = 0;
            if (!ReadCount(value, kMaxJobs, jobs))
                return UsageError(err, CountMessage("--jobs", kMaxJobs, value));
            options.jobs = jobs;
            continue;
        }
        match = MatchOption("--eop", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--eop' needs a file");
        if (match == OptionMatch::Value) {
            eopFile = value;
            settingGiven = "--eop";
            continue;
        }
        match = MatchOption("--columns", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--columns' needs a list of columns");
        if (match == OptionMatch::Value) {
            columnsText = value;  // read once the mode is known
            columnsGiven = true;
            settingGiven = "--columns";
            continue;
        }
        const SettingOption* option = nullptr;
        for (const SettingOption& candidate : kSettingOptions) {
            match = MatchOption(candidate.name, argc, argv, k, value);
            if (match != OptionMatch::Other) {
                option = &candidate;
                break;
            }
        }
        if (option == nullptr)
            return UsageError(err, "unknown option '" + Echoed(arg) + "'");
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number");
        double number = 0.0;
        if (!ReadOptionNumber(value, format, number))
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number, not '" +
                                       Echoed(value) + "'");
        if (option->quantity != nullptr && !(number >= option->low && number <= option->high))
            return UsageError(err, "option '" + std::string(option->name) + "' needs " + option->quantity +
                                       " from " + RangeText(option->low) + " to " + RangeText(option->high) +
                                       option->unit + ", not '" + Echoed(value) + "'");
        mode.settings.*(option->value) = number;
        settingGiven = option->name;
        dut1Given = dut1Given || option->value == &PreciseSettings::dut1;
    }
    if (events && mode.precise)
        return UsageError(err, "options '--events' and '--precise' exclude each other");
    if (eventOptionGiven != nullptr && !events)
        return UsageError(err, "option '" + std::string(eventOptionGiven) + "' needs --events");
    if (settingGiven != nullptr && !mode.precise && !events)
        return UsageError(err, "option '" + std::string(settingGiven) + "' needs --precise or --events");
    if (columnsGiven) {
        std::string unknown;
        if (events ? !ReadEventColumns(columnsText, eventSettings.columns, unknown)
                   : !ReadPreciseColumns(columnsText, mode.columns, unknown))
            return UsageError(err, "option '--columns': unknown column '" + Echoed(unknown) + "' (the columns: " +
                                       (events ? ColumnNames(kEventColumnNames) : ColumnNames(kPreciseColumnNames)) +
                                       ")");
    }
    if (!eopFile.empty() && dut1Given)
        return UsageError(err, "options '--eop' and '--dut1' exclude each other (the file gives UT1 - UTC)");
    if (!eopFile.empty()) {
        // Read once, before any row, and shared by every job.
        auto table = std::make_shared<EarthOrientation>();
        std::string error;
        if (!EarthOrientation::Read(eopFile, *table, error)) {
            std::fprintf(err, "tavik-calc: %s\n", error.c_str());
            return 2;
        }
        mode.settings.earthOrientation = std::move(table);
    }
    if (files.empty())
        files.push_back("-");

    bool allCompleted = true;
    for (const char* name : files) {
        const bool isStdin = std::strcmp(name, "-") == 0;
        std::FILE* file = isStdin ? in : std::fopen(name, "rb");
        if (file == nullptr) {
            std::fprintf(err, "tavik-calc: cannot open '%s': %s\n", name, std::strerror(errno));
            return 2;
        }
        bool readFailed = false;
        if (events) {
            eventSettings.precise = mode.settings;
            allCompleted = ProcessEventStream(file, out, readFailed, eventSettings, format, options) && allCompleted;
        } else {
            allCompleted = ProcessStream(file, out, readFailed, mode, options) && allCompleted;
        }
        const int readErrno = errno;
        if (!isStdin)
            std::fclose(file);
        if (readFailed) {
            std::fprintf(err, "tavik-calc: cannot read '%s': %s\n", name, std::strerror(readErrno));
            return 2;
        }
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tavik-calc: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    return allCompleted ? 0 : 1;
}


}  // namespace tavik
