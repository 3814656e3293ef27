#include "batch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver.h"
#include "exceptions.h"

namespace tavik {

const char* const kBatchHelp =
    "Usage: tavik-calc [FILE]...\n"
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
    "Options:\n"
    "  -h, --help  show this help and exit\n"
    "  --          end of options\n";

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

}  // namespace

bool ProcessLine(std::string_view line, WorkingRecord& record, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);

    LineIO io;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        if (count < kInputCount)
            io.fields[count] = field;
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

bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed)
{
    WorkingRecord record;
    std::string result;
    char* line = nullptr;
    std::size_t capacity = 0;
    bool allCompleted = true;
    ssize_t length;
    while ((length = getline(&line, &capacity, in)) >= 0) {
        std::string_view text(line, static_cast<std::size_t>(length));
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        allCompleted = ProcessLine(text, record, result) && allCompleted;
        result += '\n';
        std::fwrite(result.data(), 1, result.size(), out);
    }
    readFailed = std::ferror(in) != 0;
    std::free(line);
    return allCompleted;
}

int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::vector<const char*> files;
    bool optionsEnded = false;
    for (int k = 0; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            std::fputs(kBatchHelp, out);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            std::fprintf(err, "tavik-calc: unknown option '%s'\nTry 'tavik-calc --help' for more information.\n",
                         argv[k]);
            return 2;
        } else {
            files.push_back(argv[k]);
        }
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
        allCompleted = ProcessStream(file, out, readFailed) && allCompleted;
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
