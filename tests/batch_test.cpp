// tavik-calc: one line in, one line out; streams of lines; and the real
// program under a comma locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "batch/lines.h"
#include "calc/numtext.h"
#include "testsupport/tempfolder.h"
#include "testsupport/workedexample.h"

using tavik::ProcessLine;
using tavik::ProcessStream;
using tavik::WorkingRecord;

namespace {

using tavik::testing::TabSeparated;

const std::string kWorked = TabSeparated(tavik::testing::kWorkedExample);
const std::string kWorkedResults = TabSeparated(tavik::testing::kWorkedResults);

std::string Worked(const std::string& suffix) { return kWorked + suffix; }

// The worked example with one field (1-based) replaced.
std::string WorkedWith(int field, const std::string& text)
{
    return tavik::testing::WorkedExampleLineWith(static_cast<std::size_t>(field - 1), text);
}

struct LineCase {
    std::string line;
    std::string out;
    bool completed;
};

}  // namespace

// One record serves every line, as in the tool: a line that stopped must not
// leave anything behind for the next one, so stops and completions alternate.
TEST(ProcessLine, OneOutputLinePerInputLine)
{
    const LineCase cases[] = {
        {kWorked, kWorkedResults, true},
        {"2002\t12\t2", "error: You must enter the numbers", false},
        {Worked("\r"), kWorkedResults, true},
        {"", "error: You must enter the numbers", false},
        {TabSeparated(tavik::testing::kGreenwichExample), TabSeparated(tavik::testing::kGreenwichResults), true},
        {WorkedWith(2, ""), "error: You must enter the numbers", false},
        {WorkedWith(7, " 40 "), kWorkedResults, true},
        {Worked("\t"), "error: expected 14 tab-separated fields, got 15", false},
        {Worked("\t1\t2\t3\t4\t5\t6"), "error: expected 14 tab-separated fields, got 20", false},
        {WorkedWith(1, "abc"), "error: 'abc' is not a valid floating point value.", false},
        {WorkedWith(14, "-28x"), "error: '-28x' is not a valid floating point value.", false},
        // Only the one CR before the line end is dropped; one inside a field
        // is shown escaped.
        {Worked("\r\r"), "error: '-28\\r' is not a valid floating point value.", false},
        {WorkedWith(1, "2002\r"), "error: '2002\\r' is not a valid floating point value.", false},
        {WorkedWith(9, "1e400"), "error: Floating point overflow.", false},
        {WorkedWith(6, "1e19"), "error: Invalid floating point operation.", false},
        // The declination's parts are added as signed numbers.
        {"2002\t12\t2\t21\t30\t-5\t40\t75\t5\t35\t17.3\t-20\t30\t0",
         "2452611.39583333\t4719.89583333349\t2.2769022956494\t14.6424132456545\t132.037471213047", true},
        {kWorked, kWorkedResults, true},
    };
    WorkingRecord record;
    std::string out = "left over";
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProcessLine(c.line, record, tavik::NumberFormat{}, out), c.completed);
        EXPECT_EQ(out, c.out);
    }
}

// An echoed field is safe to print: controls, invisible marks and bytes that
// are not UTF-8 escaped, and cut after 80 characters; printable text (UTF-8
// included) and every other message as they were.
TEST(ProcessLine, EchoedFieldsAreSafeToPrint)
{
    const std::string tail = "' is not a valid floating point value.";
    const std::string eighty = std::string(79, '7') + "x";
    const std::string cut = std::string(80, '7') + "\xE2\x80\xA6";  // "…"
    const struct {
        std::string field;
        std::string shown;
    } cases[] = {
        {std::string("1\0002", 3), "1\\x002"},
        {"\xEF\xBB\xBF" "2002", "\\xef\\xbb\\xbf2002"},           // a byte-order mark
        {"20\xFF\xC3", "20\\xff\\xc3"},                              // not UTF-8, cut short
        {"\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, surrogate
        {"a\x1B[31mb\x7F", "a\\x1b[31mb\\x7f"},                      // escape sequence, DEL
        {"\xE2\x80\xAEx\xC2\x85", "\\xe2\\x80\\xaex\\xc2\\x85"},  // override, C1 control
        {"Gr\xC3\xBC\xC3\x9F" "e \\ 'x'", "Gr\xC3\xBC\xC3\x9F" "e \\ 'x'"},  // printable as it is
        {eighty, eighty},
        {eighty + "9", std::string(79, '7') + "x\xE2\x80\xA6"},
        {std::string(10000, '7') + "x", cut},
        // Characters are counted, not bytes, nor the escapes' length.
        {std::string(100, '\x01'), [] {
             std::string s;
             for (int k = 0; k < 80; ++k)
                 s += "\\x01";
             return s + "\xE2\x80\xA6";
         }()},
    };
    WorkingRecord record;
    std::string out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_FALSE(ProcessLine(WorkedWith(1, c.field), record, tavik::NumberFormat{}, out));
        EXPECT_EQ(out, "error: '" + c.shown + tail);
    }
}

// The comma of the run's number format, by the line and by the calculator
// that the stream engine gives each job.
TEST(BatchSeparator, CommaSeparatorReadsAndWritesCommas)
{
    const tavik::NumberFormat comma{','};
    const std::string results = "2452611,39583333\t4719,89583333349\t2,2769022956494\t25,671121536764\t122,642358270162";
    WorkingRecord record;
    std::string out;
    EXPECT_TRUE(ProcessLine(WorkedWith(11, "17,3"), record, comma, out));
    EXPECT_EQ(out, results);
    EXPECT_FALSE(ProcessLine(kWorked, record, comma, out));
    EXPECT_EQ(out, "error: '17.3' is not a valid floating point value.");

    tavik::BatchMode mode;
    mode.format = comma;
    tavik::LineCalculator calculator(mode);
    EXPECT_TRUE(calculator.Process(WorkedWith(11, "17,3"), out));
    EXPECT_EQ(out, results);
}

// The tool's lines: an empty line and a comment are written out as they are
// (ProcessLine, the window's calculation, takes every line for a row); a
// row of fourteen empty fields is a row.
TEST(LineCalculator, CopiesEmptyLinesAndComments)
{
    const LineCase cases[] = {
        {"", "", true},
        {"2002", "error: You must enter the numbers", false},
        {"# site\t2\r", "# site\t2", true},
        {"\r", "", true},
        {std::string(13, '\t'), "error: You must enter the numbers", false},
        {"#", "#", true},
        {" #", "error: ' #' is not a valid floating point value.", false},
        {kWorked, kWorkedResults, true},
    };
    tavik::LineCalculator calculator(tavik::BatchMode{});
    std::string out = "left over";
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(calculator.Process(c.line, out), c.completed);
        EXPECT_EQ(out, c.out);
    }
}

namespace {

// Runs the stream engine with the calculation over `input`, from a memory
// stream, with the given jobs and block size; returns its output text.
std::string RunStream(const std::string& input, const tavik::StreamOptions& options, bool& allCompleted,
                      bool& readFailed)
{
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (in == nullptr || out == nullptr) {
        ADD_FAILURE() << "cannot open the memory streams";
        if (in != nullptr)
            std::fclose(in);
        if (out != nullptr)
            std::fclose(out);
        std::free(buffer);
        allCompleted = readFailed = false;
        return {};
    }
    allCompleted = ProcessStream(in, out, readFailed, tavik::BatchMode{}, options);
    std::fclose(in);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The same with the engine's default jobs and block size.
std::string Stream(const std::string& input, bool& allCompleted, bool& readFailed)
{
    return RunStream(input, tavik::StreamOptions{}, allCompleted, readFailed);
}

}  // namespace

TEST(ProcessStream, EveryLineIncludingAnUnterminatedLastOne)
{
    bool allCompleted = false;
    bool readFailed = true;
    EXPECT_EQ(Stream(Worked("\n") + Worked("\r\n") + kWorked, allCompleted, readFailed),
              std::string(kWorkedResults) + "\n" + kWorkedResults + "\n" + kWorkedResults + "\n");
    EXPECT_TRUE(allCompleted);
    EXPECT_FALSE(readFailed);

    // A byte-order mark at the start is dropped; empty lines and comments
    // are copied, a file ending in an empty line included.
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(Stream(mark + Worked("\n") + "\n# night 2\r\n" + kWorked + "\n\n", allCompleted, readFailed),
              kWorkedResults + "\n\n# night 2\n" + kWorkedResults + "\n\n");
    EXPECT_TRUE(allCompleted);
    EXPECT_EQ(Stream(mark + "# rows\n" + kWorked, allCompleted, readFailed), "# rows\n" + kWorkedResults + "\n");
    EXPECT_TRUE(allCompleted);

    // Only there: a mark later on is a field's text; a row of fourteen empty
    // fields is a row; one stop makes the stream fail.
    EXPECT_EQ(Stream(kWorked + "\n" + mark + kWorked + "\n" + std::string(13, '\t') + "\n", allCompleted, readFailed),
              kWorkedResults + "\nerror: '\\xef\\xbb\\xbf2002' is not a valid floating point value.\n" +
                  "error: You must enter the numbers\n");
    EXPECT_FALSE(allCompleted);
    EXPECT_FALSE(readFailed);

    EXPECT_EQ(Stream("", allCompleted, readFailed), "");
    EXPECT_TRUE(allCompleted);
}

namespace {

// The same with the given jobs and block size, where no read can fail.
std::string StreamWith(const std::string& input, const tavik::StreamOptions& options, bool& allCompleted)
{
    bool readFailed = false;
    std::string text = RunStream(input, options, allCompleted, readFailed);
    EXPECT_FALSE(readFailed);
    return text;
}

// Completed and stopped lines, CRs, a line far longer than a block, an empty
// line, and a last line without its line end.
std::string MixedInput()
{
    std::string input;
    for (int k = 0; k < 400; ++k) {
        switch (k % 7) {
        case 0: input += Worked("\n"); break;
        case 1: input += WorkedWith(1 + k % 14, "abc") + "\n"; break;
        case 2: input += Worked("\r\n"); break;
        case 3: input += WorkedWith(2 + k % 13, "") + "\n"; break;
        case 4: input += Worked("\t" + std::to_string(k)) + "\n"; break;
        case 5: input += WorkedWith(9, "1e400") + "\n"; break;
        default: input += WorkedWith(1 + k % 14, std::to_string(k)) + "\n"; break;
        }
    }
    input += WorkedWith(3, std::string(5000, '7')) + "\n\n";
    input += WorkedWith(11, "17");
    return input;
}

}  // namespace

// Any number of jobs and any block size give the one-job output, in input
// order, and the same answer whether every line completed.
TEST(StreamJobs, SameOutputInInputOrderForAnyJobs)
{
    const std::string input = MixedInput();
    bool oneCompleted = true;
    const std::string one = StreamWith(input, {}, oneCompleted);
    EXPECT_FALSE(oneCompleted);
    ASSERT_EQ(std::count(one.begin(), one.end(), '\n'), 403);

    for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
        for (const std::size_t blockBytes : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", block " + std::to_string(blockBytes));
            tavik::StreamOptions options;
            options.jobs = jobs;
            options.blockBytes = blockBytes;
            bool completed = true;
            EXPECT_EQ(StreamWith(input, options, completed), one);
            EXPECT_FALSE(completed);
        }
    }

    // Only completed lines: every job count says so.
    std::string good;
    for (int k = 0; k < 300; ++k)
        good += Worked("\n");
    for (const unsigned jobs : {1u, 3u}) {
        tavik::StreamOptions options;
        options.jobs = jobs;
        options.blockBytes = 256;
        bool completed = false;
        StreamWith(good, options, completed);
        EXPECT_TRUE(completed) << "jobs " << jobs;
    }
}

namespace {

// A processor that holds its first line until released, so nothing after
// the first block can be written meanwhile.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

class HeldProcessor final : public tavik::LineProcessor {
public:
    explicit HeldProcessor(Gate& gate) : gate_(gate) {}
    bool Append(std::string_view line, std::string& out) override
    {
        if (line == "first") {
            std::unique_lock lock(gate_.mutex);
            gate_.opened.wait(lock, [&] { return gate_.open; });
        }
        out += line;
        return true;
    }

private:
    Gate& gate_;
};

// Counts the bytes the engine has taken from the input.
ssize_t CountingRead(void* cookie, char* buffer, std::size_t size)
{
    auto* source = static_cast<std::pair<std::string, std::atomic<std::size_t>>*>(cookie);
    const std::size_t at = source->second.load();
    const std::size_t n = std::min(size, source->first.size() - at);
    std::memcpy(buffer, source->first.data() + at, n);
    source->second += n;
    return static_cast<ssize_t>(n);
}

}  // namespace

// While the oldest block cannot be finished, the engine reads no more than
// its fixed number of blocks: memory stays bounded however long the input.
TEST(StreamJobs, BlocksInFlightAreBounded)
{
    std::pair<std::string, std::atomic<std::size_t>> source;
    source.first = "first\n";
    for (int k = 0; k < 20000; ++k)
        source.first += "line " + std::to_string(k) + "\n";
    source.second = 0;
    cookie_io_functions_t functions{};
    functions.read = CountingRead;
    std::FILE* in = fopencookie(&source, "r", functions);
    ASSERT_NE(in, nullptr);
    std::setvbuf(in, nullptr, _IONBF, 0);  // every byte read is the engine's
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);

    tavik::StreamOptions options;
    options.jobs = 2;
    options.blockBytes = 64;
    options.blocksPerJob = 2;
    const std::size_t bound = (options.jobs * options.blocksPerJob + 1) * options.blockBytes;
    Gate gate;
    bool readFailed = false;
    bool completed = false;
    std::thread stream([&] {
        completed = ProcessStream(in, out, readFailed, options,
                                  [&] { return std::make_unique<HeldProcessor>(gate); });
    });
    // However long the reader has had, it has stopped at the bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(source.second.load(), bound);
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.opened.notify_all();
    stream.join();
    std::fclose(in);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(readFailed);
    EXPECT_EQ(text, source.first);
}

// The real program takes the separator from the locale named in the
// environment, through Qt's own locale data (glibc need not know it).
TEST(TavikCalc, GermanLocaleReadsAndWritesCommas)
{
    if (QLocale(QStringLiteral("de_DE")).decimalPoint() != QStringLiteral(","))
        GTEST_SKIP() << "Qt does not know the locale de_DE";

    tavik::testing::TempFolder folder;
    ASSERT_TRUE(folder.Ok()) << folder.Error();
    const std::string input = folder.File("de.tsv");
    ASSERT_TRUE(folder.Write("de.tsv", WorkedWith(11, "17,3") + "\n" + kWorked + "\n")) << folder.Error();
    const std::string command = "LC_ALL=de_DE.UTF-8 '" TAVIK_CALC_EXE "' '" + input + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);

    EXPECT_EQ(out,
              "2452611,39583333\t4719,89583333349\t2,2769022956494\t25,671121536764\t122,642358270162\n"
              "error: '17.3' is not a valid floating point value.\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
