/*
 * Turns the command line into settings, runs the chosen calculation over the inputs in turn and
 * gives the exit status. Arguments are read one by one into local settings, and rules that join
 * several options are checked after the last one, so an option may stand before the mode it needs.
 * Then the zone, the Earth orientation table and the ephemeris are opened once, the header is
 * written, and each file goes through ProcessStream or, with --events, ProcessEventStream. Usage
 * and file errors return 2 at once, while a row's error only turns the final status into 1.
 */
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
#include "batch/stars.h"
#include "batch/zone.h"
#include "sky/eop.h"
#include "sky/ephemeris.h"
#include "tavik/version.h"

namespace tavik {

// Printed as it is by --help. The ranges and defaults in it are written out by hand, so a change
// to kMaxNights, to the default columns or to an option's meaning has to be repeated here.
const char* const kBatchHelp =
    "Usage: tavik-calc [--jobs N] [FILE]...\n"
    "   or: tavik-calc --precise [--eop FILE | --dut1 S] [--height M]\n"
    "                  [--pressure HPA] [--temperature C] [--humidity RH]\n"
    "                  [--wavelength UM] [--columns LIST] [--tz ZONE] [--header]\n"
    "                  [--jobs N] [FILE]...\n"
    "   or: tavik-calc --events [--nights N] [--horizon DEG] [--each] [--utc]\n"
    "                  [PRECISE-OPTION]... [--jobs N] [FILE]...\n"
    "   or: tavik-calc --list-stars\n"
    "Compute the Julian day, days since the epoch (JD 2447891.5), local sidereal\n"
    "time, altitude and azimuth for many rows, exactly as the Tavik window does.\n"
    "\n"
    "Each line of the FILEs (of standard input without a FILE, or for -) holds\n"
    "the fourteen input texts separated by TABs: year, month, day, hours,\n"
    "minutes, time zone, latitude, longitude, right ascension hours, minutes,\n"
    "seconds, declination degrees, minutes, seconds.  Each gives one output\n"
    "line (with --events, one a night): the results separated by TABs, or\n"
    "'error: ' and the text the window would show.  A line that is empty or\n"
    "starts with '#' is written out as it is; a UTF-8 byte-order mark at the\n"
    "start is skipped.  Numbers are read and written with the locale's decimal\n"
    "separator (LC_ALL=C gives '.').\n"
    "\n"
    "Modes:\n"
    "  (none)      the window's calculation: julian day, days since epoch,\n"
    "              sidereal time (hours), altitude and azimuth (degrees)\n"
    "  --precise   observed places from ERFA to the milliarcsecond; zone and\n"
    "              longitude east positive, ICRS right ascension and declination\n"
    "  --events    rise, transit and set, and the Sun's twilights, in windows of\n"
    "              24 hours from each row's date and clock time: to the second\n"
    "              for stars, and for bodies on DE405 (1960-2059); with ERFA's\n"
    "              planet theory (other years, --ephemeris erfa) planets to some\n"
    "              14 s, the theory being up to 89\" from DE405\n"
    "\n"
    "In --precise and --events a line without a TAB splits on runs of spaces;\n"
    "the RA-hours field may name a body (sun, moon, mercury ... neptune) or a\n"
    "star (Vega, Rigil_Kentaurus: '_' for a space; see --list-stars), the other\n"
    "object fields empty; a minus on the declination's degrees applies to the\n"
    "whole angle (-5 23 28); optional fields 15-18 give the star's proper motion\n"
    "(RA*cos Dec, Dec; mas/yr), parallax (mas) and radial velocity (km/s):\n"
    "  echo '2024 8 1 22 30 2 52.5 13.4 Vega' | tavik-calc --precise --header\n"
    "  echo '2024 3 30 12 0 52.5 13.4 sun' | tavik-calc --events --tz Europe/Berlin\n"
    "\n"
    "Main options:\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --jobs N           compute with N threads (default: the cores this process\n"
    "                     may use); the output is the same for any N\n"
    "  --columns LIST     the result columns, comma-separated, in order (default\n"
    "                     jd,days,lst,alt,az; with --events\n"
    "                     rise,rise_az,transit,transit_alt,set,set_az)\n"
    "  --header           a first line naming the columns, TAB-separated\n"
    "  --nights N         windows per row with --events, 1 to 36600 (default 1)\n"
    "  --each             with --events, every event of a window on its own line\n"
    "  --tz ZONE          rows in local time of an IANA zone (Europe/Berlin),\n"
    "                     summer time included, the zone field empty or left out;\n"
    "                     --tz-earlier or --tz-later for a skipped or repeated hour\n"
    "  --utc              --events times in UTC ('Z')\n"
    "  --list-stars       print the named stars as TSV and exit\n"
    "  --eop FILE         UT1 - UTC and polar motion from an IERS file\n"
    "  --pressure HPA     air pressure for refraction (default 0: none): ERFA's\n"
    "                     model for --precise places (valid above about 5 degrees),\n"
    "                     Bennett's at the horizon for --events rise and set\n"
    "  --ephemeris NAME   the bodies from de405 (JPL's DE405, the default where\n"
    "                     it is installed; ERFA's theories outside 1960-2059)\n"
    "                     or erfa (ERFA's theories)\n"
    "  --                 end of options\n"
    "\n"
    "Exit status: 0 when every line completed, 1 when any line stopped with an\n"
    "error, 2 for a usage or file error.\n"
    "\n"
    "The manual page tells the rest (each field's meaning and range, the errors,\n"
    "the columns, every option, the model, examples): man tavik-calc\n";

namespace {

// Bounds --jobs and also the default taken from the number of cores: with 300 cores and no --jobs
// the run uses 256 threads.
constexpr unsigned kMaxJobs = 256;

// The options that set a --precise setting, and the ranges of those that
// ERFA's refraction model (eraRefco) would otherwise clamp without a word.
struct SettingOption {
    const char* name;
    // The member of PreciseSettings that receives the number; as a pointer to member it lets one
    // loop store every option of the table.
    double PreciseSettings::*value;
    // The words for the range message, article included. Setting it also switches the range check
    // on.
    const char* quantity = nullptr;  // nullptr: any finite value
    // Both ends are allowed values. They are read only when quantity is set.
    double low = 0.0, high = 0.0;
    // Starts with a space where it is not empty, because the message puts it straight after the
    // upper bound.
    const char* unit = "";
};
// A row here is all that the option loop needs to read one more numeric setting. Members left out
// keep their defaults, which is why --dut1 and --height have no range.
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
    // to_chars writes no terminating null, so the string is built from the start of the buffer and
    // the returned end. Fixed notation gives 1000000 for 1e6, where the general form could give an
    // exponent.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// A whole number from 1 to `high`: the option's value, in full.
bool ReadCount(std::string_view value, unsigned high, unsigned& count)
{
    // For an unsigned number from_chars accepts neither a sign nor a leading space, so -2 and +2
    // are refused.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    // The number must reach the end of the value, which refuses 3x; an empty value, or one too
    // large for unsigned, fails through ec. count can hold a number above high when this returns
    // false, so callers use it only after true.
    return ec == std::errc{} && end == value.data() + value.size() && count >= 1 && count <= high;
}

// Takes the same limit as ReadCount, so the range in the message is the range that was tested.
std::string CountMessage(const char* option, unsigned high, std::string_view value)
{
    return std::string("option '") + option + "' needs a whole number from 1 to " + std::to_string(high) +
           ", not '" + Echoed(value) + "'";
}

// Accepts any list of C strings, so the event columns and the precise columns share it. The result
// has the form "jd, days, lst".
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
// On a match the value is a view into argv, not a copy. k moves only in the two-argument form and
// then rests on the value, so the caller's own ++k goes on to the next argument.
OptionMatch MatchOption(std::string_view name, int argc, char** argv, int& k, std::string_view& value)
{
    const std::string_view arg = argv[k];
    if (arg == name) {
        // The name is the last argument and has no value. The message is left to the caller, which
        // knows what kind of value the option needs.
        if (k + 1 == argc)
            return OptionMatch::Missing;
        // The next argument is taken whatever it looks like. So --horizon -6 works, and --jobs
        // --header yields --header as the value, which ReadCount then refuses.
        value = argv[++k];
        return OptionMatch::Value;
    }
    // The character after the name must be '=', or a longer option with the same beginning would
    // match: --tz-earlier is not --tz. With nothing after the '=' the value is empty but still
    // counts as given.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return OptionMatch::Value;
    }
    return OptionMatch::Other;
}

// Returns the status as well as writing the message, so that a caller can report and leave in one
// return statement.
int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "tavik-calc: %s\nTry 'tavik-calc --help' for more information.\n", message.c_str());
    return 2;
}

}  // namespace

int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, NumberFormat format)
{
    // These pointers, like the string views kept below, refer to argv's own text, which lasts
    // until the return.
    std::vector<const char*> files;
    BatchMode mode;
    mode.format = format;
    StreamOptions options;
    options.jobs = std::min(AvailableCores(), kMaxJobs);
    // The last option seen that needs --precise or --events, or null. The name is kept instead of
    // a flag so that the check after the loop can quote it.
    const char* settingGiven = nullptr;
    bool dut1Given = false;
    std::string eopFile;
    bool optionsEnded = false;
    bool events = false;
    EventSettings eventSettings;
    // The same for options that need --events alone.
    const char* eventOptionGiven = nullptr;
    std::string_view columnsText;
    bool columnsGiven = false;
    // Lives as long as the whole run, because mode.rules and eventSettings.rules keep a pointer to
    // it while the streams are processed.
    ClockZone zone;
    std::string_view zoneName;
    const char* zoneChoiceGiven = nullptr;
    ZoneChoice zoneChoice = ZoneChoice::Refuse;
    bool utc = false;
    bool header = false;
    std::string_view ephemerisName;  // empty: DE405 where installed
    for (int k = 0; k < argc; ++k) {
        const std::string_view arg = argv[k];
        // Help and version end the run where they are met. Arguments after them are not looked at,
        // but a bad option before them has already returned 2.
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
        // A lone "-" is a file name here and later means standard input; an empty argument counts
        // as a name too. After "--" even a name that starts with '-' arrives here.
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
        if (arg == "--each") {
            eventSettings.each = true;
            eventOptionGiven = "--each";
            continue;
        }
        if (arg == "--list-stars") {
            std::fputs(StarListText().c_str(), out);
            // The list is the whole output of this run, so a failed write has to show in the
            // status.
            return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
        }
        if (arg == "--tz-earlier" || arg == "--tz-later") {
            // This compares the text, not the pointers, so giving the same choice twice is
            // accepted and only the opposite one is refused.
            if (zoneChoiceGiven != nullptr && arg != zoneChoiceGiven)
                return UsageError(err, "options '--tz-earlier' and '--tz-later' exclude each other");
            zoneChoice = arg == "--tz-earlier" ? ZoneChoice::Earlier : ZoneChoice::Later;
            zoneChoiceGiven = argv[k];
            continue;
        }
        if (arg == "--utc") {
            utc = true;
            eventOptionGiven = "--utc";
            continue;
        }
        if (arg == "--header") {
            header = true;
            settingGiven = "--header";
            continue;
        }
        std::string_view value;
        // From here on the options take a value. MatchOption leaves k and value alone unless it
        // finds one, so the attempts can follow one another on the same argument.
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
            // Written as a negated comparison so that a NaN, for which every comparison is false,
            // is refused as well.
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
        match = MatchOption("--tz", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--tz' needs a time zone");
        if (match == OptionMatch::Value) {
            zoneName = value;
            settingGiven = "--tz";
            continue;
        }
        match = MatchOption("--ephemeris", argc, argv, k, value);
        if (match == OptionMatch::Missing)
            return UsageError(err, "option '--ephemeris' needs de405 or erfa");
        if (match == OptionMatch::Value) {
            if (value != "de405" && value != "erfa")
                return UsageError(err, "option '--ephemeris' needs de405 or erfa, not '" + Echoed(value) + "'");
            ephemerisName = value;
            settingGiven = "--ephemeris";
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
        // The remaining options only store a number and are looked up in the table. The search
        // stops at the first match, since match and value must still belong to that option
        // afterwards.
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
        // The negated form refuses NaN along with values outside the range. For --humidity 1.5 the
        // message says that it needs a relative humidity from 0 to 1, not '1.5'.
        if (option->quantity != nullptr && !(number >= option->low && number <= option->high))
            return UsageError(err, "option '" + std::string(option->name) + "' needs " + option->quantity +
                                       " from " + RangeText(option->low) + " to " + RangeText(option->high) +
                                       option->unit + ", not '" + Echoed(value) + "'");
        mode.settings.*(option->value) = number;
        settingGiven = option->name;
        // The option is recognised by the member it sets. Once true the flag stays true, because
        // --eop may come before or after --dut1 and the conflict is only checked when the loop is
        // done.
        dut1Given = dut1Given || option->value == &PreciseSettings::dut1;
    }
    if (events && mode.precise)
        return UsageError(err, "options '--events' and '--precise' exclude each other");
    if (eventOptionGiven != nullptr && !events)
        return UsageError(err, "option '" + std::string(eventOptionGiven) + "' needs --events");
    // Refused in the plain mode, so that nobody takes the window's calculation for one made with
    // these settings.
    if (settingGiven != nullptr && !mode.precise && !events)
        return UsageError(err, "option '" + std::string(settingGiven) + "' needs --precise or --events");
    if (columnsGiven) {
        std::string unknown;
        // The modes have different column names, so the list is read by the reader of the mode
        // that was chosen, into that mode's own settings.
        if (events ? !ReadEventColumns(columnsText, eventSettings.columns, unknown)
                   : !ReadPreciseColumns(columnsText, mode.columns, unknown))
            return UsageError(err, "option '--columns': unknown column '" + Echoed(unknown) + "' (the columns: " +
                                       (events ? ColumnNames(kEventColumnNames) : ColumnNames(kPreciseColumnNames)) +
                                       ")");
    }
    if (zoneChoiceGiven != nullptr && zoneName.empty())
        return UsageError(err, "option '" + std::string(zoneChoiceGiven) + "' needs --tz");
    // The order matters: the zone is opened before its address goes into the rules, and the rules
    // are complete before eventSettings takes its copy of them.
    if (!zoneName.empty()) {
        std::string error;
        if (!zone.Open(zoneName, error))
            return UsageError(err, "option '--tz': " + error);
        mode.rules.zone = &zone;
        mode.rules.zoneChoice = zoneChoice;
        eventSettings.rules = mode.rules;
    }
    eventSettings.utc = utc;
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
    std::shared_ptr<const Ephemeris> ephemeris;
    // Tried by default as well as for de405. Only a request for de405 by name makes its absence an
    // error; otherwise the null pointer is passed on and the run continues without it.
    if ((events || mode.precise) && ephemerisName != "erfa") {
        // Mapped once, shared by every job; a millisecond's work is only
        // done for a row that names a body.
        std::string error;
        ephemeris = Ephemeris::OpenInstalled(error);
        if (ephemeris == nullptr && ephemerisName == "de405") {
            std::fprintf(err, "tavik-calc: --ephemeris de405: %s; installing casacore-data-jpl-de405 brings DE405\n",
                         error.c_str());
            return 2;
        }
        // --precise rows that name no body keep their standard error as it was.
        if (ephemeris == nullptr && events)
            std::fputs(Ephemeris::MissingNote("tavik-calc", error).c_str(), err);
    }
    mode.bodies = ephemeris;  // --precise: for the bodies only, not the stars' Earth
    if (files.empty())
        files.push_back("-");

    if (header) {
        std::string line;
        // Puts a TAB before each name but the first, which it knows by the line still being empty.
        const auto add = [&line](const char* name) {
            if (!line.empty())
                line += '\t';
            line += name;
        };
        // With --each the three fields of a line are fixed, and the chosen columns only decide
        // which twilights get a line.
        if (events && eventSettings.each)
            line = "event\ttime\tdegrees";  // --each: kind, time, azimuth or altitude
        else if (events)
            for (const EventColumn column : eventSettings.columns)
                add(kEventColumnNames[static_cast<std::size_t>(column)]);
        else
            for (const PreciseColumn column : mode.columns)
                add(kPreciseColumnNames[static_cast<std::size_t>(column)]);
        line += '\n';
        // Written once, ahead of all the files, so several files give one table under one header.
        std::fputs(line.c_str(), out);
    }

    bool allCompleted = true;
    for (const char* name : files) {
        const bool isStdin = std::strcmp(name, "-") == 0;
        // Binary mode hands the bytes over unchanged. Standard input is the stream the caller
        // passed in, so it is neither opened nor closed here.
        std::FILE* file = isStdin ? in : std::fopen(name, "rb");
        if (file == nullptr) {
            // One file that cannot be opened ends the run, although the files before it have
            // already been processed.
            std::fprintf(err, "tavik-calc: cannot open '%s': %s\n", name, std::strerror(errno));
            return 2;
        }
        bool readFailed = false;
        if (events) {
            // Copied here because mode.settings is complete by now. The event search receives the
            // ephemeris inside these settings, while --precise finds it in mode.bodies.
            eventSettings.precise = mode.settings;
            eventSettings.precise.ephemeris = ephemeris;
            // The call stands to the left of && on purpose: the other way round, one bad row in a
            // file would keep all later files from being processed.
            allCompleted = ProcessEventStream(file, out, readFailed, eventSettings, format, options) && allCompleted;
        } else {
            allCompleted = ProcessStream(file, out, readFailed, mode, options) && allCompleted;
        }
        // Saved before fclose, which may set errno itself and would then change the reason printed
        // below.
        const int readErrno = errno;
        if (!isStdin)
            std::fclose(file);
        if (readFailed) {
            std::fprintf(err, "tavik-calc: cannot read '%s': %s\n", name, std::strerror(readErrno));
            return 2;
        }
    }
    // Buffered output may fail only at this flush, and ferror also reports writes that failed
    // earlier, which the loop over the files does not check.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tavik-calc: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    // Reached only when the files were read and the output was written, so the one thing left to
    // tell is whether some row stopped.
    return allCompleted ? 0 : 1;
}


}  // namespace tavik
