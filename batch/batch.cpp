#include "batch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver.h"
#include "exceptions.h"
#include "tavik/version.h"

namespace tavik {

const char* const kBatchHelp =
    "Usage: tavik-calc [FILE]...\n"
    "   or: tavik-calc --precise [PRECISE-OPTION]... [FILE]...\n"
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
    "\n"
    "Numbers are read and written with the decimal separator of your locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the window; LC_ALL=C gives '.'.\n"
    "\n"
    "Exit status: 0 when every line completed, 1 when any line stopped with an\n"
    "error, 2 for a usage or file error (with a message on standard error).\n"
    "\n"
    "Precise mode (--precise): observed places from ERFA, the IAU's reference\n"
    "routines, to the milliarcsecond.  The rows are read as above; the fields\n"
    "then mean:\n"
    "  year, month   whole numbers; the day's whole part must be a day of that\n"
    "                month (29 February only in leap years); the day may carry\n"
    "                a fraction\n"
    "  hours, minutes  the local clock time (UTC + zone), fractions kept\n"
    "  zone          signed hours, east of Greenwich positive (5.5 for India)\n"
    "  latitude      geodetic degrees, north positive\n"
    "  longitude     degrees, EAST POSITIVE (the zone gives no direction here)\n"
    "  right ascension, declination  ICRS (catalogue, J2000 frame); no proper\n"
    "                motion, parallax or radial velocity; polar motion 0\n"
    "The instant is the date's 0 h UTC plus the day's fraction plus hours +\n"
    "minutes/60 - zone.  Each line gives: the Julian day of the instant, days\n"
    "since JD 2447891.5, the local apparent sidereal time (hours, 0 to 24),\n"
    "the observed altitude (degrees, 90 - zenith distance) and azimuth\n"
    "(degrees, north through east, 0 to 360).  A row's results do not depend\n"
    "on the rows before it.  A date that is not one gives an error naming the\n"
    "field, for example\n"
    "  error: day 30 is not a day of month 2 of 2023\n"
    "Years ERFA finds dubious (before 1960, or years after its leap-second\n"
    "table) still give results.\n"
    "\n"
    "Options:\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --precise          observed places from ERFA (above)\n"
    "  --dut1 S           UT1 - UTC in seconds (default 0)\n"
    "  --height M         height above the WGS84 ellipsoid in metres (default 0)\n"
    "  --pressure HPA     air pressure in hPa; 0 (the default) means no\n"
    "                     refraction\n"
    "  --temperature C    air temperature in degrees C (default 15)\n"
    "  --humidity RH      relative humidity from 0 to 1 (default 0.5)\n"
    "  --wavelength UM    wavelength in micrometres (default 0.55)\n"
    "  --                 end of options\n"
    "Option values take '.' or the locale's decimal separator; --name=VALUE\n"
    "works too.  The settings options need --precise.\n";

namespace {

// Serves one line's fields to the driver and collects what it writes.
class LineIO final : public CalcIO {
public:
    std::array<std::string_view, kInputCount> fields{};
    std::array<std::string, kResultCount> results{};
    std::string boxText;
    bool boxShown = false;

    std::string InputText(int index) override { return std::string(fields[static_cast<std::size_t>(index)]); }
    void SetResultText(int index, const std::string& text) override
    {
        results[static_cast<std::size_t>(index)] = text;
    }
    void MessageBox(const std::string& text, const std::string&) override
    {
        boxShown = true;
        boxText = text;
    }
};

// Splits a line (without its line end) into its fields, the missing ones
// empty, after dropping one final CR.  Returns false with `out` set to the
// error line when there are more than fourteen.
bool SplitLine(std::string_view line, std::array<std::string_view, kInputCount>& fields, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    fields = {};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        if (count < kInputCount)
            fields[count] = field;
        ++count;
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    out.clear();
    if (count > kInputCount) {
        out = "error: expected 14 tab-separated fields, got " + std::to_string(count);
        return false;
    }
    return true;
}

}  // namespace

bool ProcessLine(std::string_view line, WorkingRecord& record, std::string& out)
{
    LineIO io;
    if (!SplitLine(line, io.fields, out))
        return false;

    try {
        Calculate(record, io);
    } catch (const Exception& e) {
        out = "error: " + ErrorBoxText(e.Message());
        return false;
    }
    if (io.boxShown) {
        out = "error: " + io.boxText;
        return false;
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (k != 0)
            out += '\t';
        out += io.results[k];
    }
    return true;
}

static_assert(kInputCount == kPreciseFieldCount);

LineCalculator::LineCalculator(const BatchMode& mode) : precise_(mode.precise), preciseRows_(mode.settings) {}

bool LineCalculator::Process(std::string_view line, std::string& out)
{
    if (!precise_)
        return ProcessLine(line, record_, out);
    std::array<std::string_view, kInputCount> fields;
    if (!SplitLine(line, fields, out))
        return false;
    return preciseRows_.Process(fields, out);
}

bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const BatchMode& mode)
{
    LineCalculator calculator(mode);
    std::string result;
    char* line = nullptr;
    std::size_t capacity = 0;
    bool allCompleted = true;
    ssize_t length;
    while ((length = getline(&line, &capacity, in)) >= 0) {
        std::string_view text(line, static_cast<std::size_t>(length));
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        allCompleted = calculator.Process(text, result) && allCompleted;
        result += '\n';
        std::fwrite(result.data(), 1, result.size(), out);
    }
    readFailed = std::ferror(in) != 0;
    std::free(line);
    return allCompleted;
}

namespace {

// The options that set a --precise setting.
struct SettingOption {
    const char* name;
    double PreciseSettings::*value;
};
constexpr SettingOption kSettingOptions[] = {
    {"--dut1", &PreciseSettings::dut1},
    {"--height", &PreciseSettings::height},
    {"--pressure", &PreciseSettings::pressure},
    {"--temperature", &PreciseSettings::temperature},
    {"--humidity", &PreciseSettings::humidity},
    {"--wavelength", &PreciseSettings::wavelength},
};

int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "tavik-calc: %s\nTry 'tavik-calc --help' for more information.\n", message.c_str());
    return 2;
}

}  // namespace

int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::vector<const char*> files;
    BatchMode mode;
    const char* settingGiven = nullptr;
    bool optionsEnded = false;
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
        const SettingOption* option = nullptr;
        std::string_view value;
        bool hasValue = false;
        for (const SettingOption& candidate : kSettingOptions) {
            const std::string_view name = candidate.name;
            if (arg == name) {
                option = &candidate;
                if (k + 1 < argc) {
                    value = argv[++k];
                    hasValue = true;
                }
            } else if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
                option = &candidate;
                value = arg.substr(name.size() + 1);
                hasValue = true;
            }
        }
        if (option == nullptr)
            return UsageError(err, "unknown option '" + std::string(arg) + "'");
        if (!hasValue)
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number");
        double number = 0.0;
        if (!ReadOptionNumber(value, number))
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number, not '" +
                                       std::string(value) + "'");
        if (option->value == &PreciseSettings::humidity && !(number >= 0.0 && number <= 1.0))
            return UsageError(err, "option '--humidity' needs a relative humidity from 0 to 1, not '" +
                                       std::string(value) + "'");
        mode.settings.*(option->value) = number;
        settingGiven = option->name;
    }
    if (settingGiven != nullptr && !mode.precise)
        return UsageError(err, "option '" + std::string(settingGiven) + "' needs --precise");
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
        allCompleted = ProcessStream(file, out, readFailed, mode) && allCompleted;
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
