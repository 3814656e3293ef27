// tavik-calc: one line in, one line out; streams of lines; and the real
// program under a comma locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "batch.h"
#include "numtext.h"

using tavik::ProcessLine;
using tavik::ProcessStream;
using tavik::WorkingRecord;

namespace {

constexpr const char* kWorked = "2002\t12\t2\t21\t30\t-5\t40\t75\t5\t35\t17.3\t-5\t-23\t-28";
constexpr const char* kWorkedResults =
    "2452611.39583333\t4719.89583333349\t2.2769022956494\t25.671121536764\t122.642358270162";

std::string Worked(const std::string& suffix) { return kWorked + suffix; }

// The worked example with one field (1-based) replaced.
std::string WorkedWith(int field, const std::string& text)
{
    std::string line;
    int current = 1;
    for (const char* p = kWorked;; ++p) {
        if (*p == '\t' || *p == '\0') {
            if (current == field)
                line += text;
            if (*p == '\0')
                break;
            line += '\t';
            ++current;
        } else if (current != field) {
            line += *p;
        }
    }
    return line;
}

// Restores the separator whatever a test did.
class BatchSeparator : public ::testing::Test {
protected:
    void TearDown() override { tavik::DecimalSeparator = '.'; }
};

struct LineCase {
    std::string line;
    const char* out;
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
        {"2002\t12\t2\t21\t30\t0\t51.48\t0\t5\t55\t10\t7\t24\t25",
         "2452611.39583333\t4719.89583333349\t2.3289225666494\t27.7174746074193\t115.227924101003", true},
        {WorkedWith(2, ""), "error: You must enter the numbers", false},
        {WorkedWith(7, " 40 "), kWorkedResults, true},
        {Worked("\t"), "error: expected 14 tab-separated fields, got 15", false},
        {Worked("\t1\t2\t3\t4\t5\t6"), "error: expected 14 tab-separated fields, got 20", false},
        {WorkedWith(1, "abc"), "error: 'abc' is not a valid floating point value.", false},
        {WorkedWith(14, "-28x"), "error: '-28x' is not a valid floating point value.", false},
        // Only the one CR before the line end is dropped.
        {Worked("\r\r"), "error: '-28\r' is not a valid floating point value.", false},
        {WorkedWith(1, "2002\r"), "error: '2002\r' is not a valid floating point value.", false},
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
        EXPECT_EQ(ProcessLine(c.line, record, out), c.completed);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(BatchSeparator, CommaSeparatorReadsAndWritesCommas)
{
    tavik::DecimalSeparator = ',';
    WorkingRecord record;
    std::string out;
    EXPECT_TRUE(ProcessLine(WorkedWith(11, "17,3"), record, out));
    EXPECT_EQ(out, "2452611,39583333\t4719,89583333349\t2,2769022956494\t25,671121536764\t122,642358270162");
    EXPECT_FALSE(ProcessLine(kWorked, record, out));
    EXPECT_EQ(out, "error: '17.3' is not a valid floating point value.");
}

namespace {

// Runs ProcessStream over `input`; returns its output text.
std::string Stream(const std::string& input, bool& allCompleted, bool& readFailed)
{
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (in == nullptr || out == nullptr)
        ADD_FAILURE() << "cannot open the memory streams";
    allCompleted = ProcessStream(in, out, readFailed);
    std::fclose(in);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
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

    // An empty line is a line of empty fields; one stop makes the stream fail.
    EXPECT_EQ(Stream(Worked("\n\n") + kWorked + "\n", allCompleted, readFailed),
              std::string(kWorkedResults) + "\nerror: You must enter the numbers\n" + kWorkedResults + "\n");
    EXPECT_FALSE(allCompleted);
    EXPECT_FALSE(readFailed);

    EXPECT_EQ(Stream("", allCompleted, readFailed), "");
    EXPECT_TRUE(allCompleted);
}

// The real program takes the separator from the locale named in the
// environment, through Qt's own locale data (glibc need not know it).
TEST(TavikCalc, GermanLocaleReadsAndWritesCommas)
{
    if (QLocale(QStringLiteral("de_DE")).decimalPoint() != QStringLiteral(","))
        GTEST_SKIP() << "Qt does not know the locale de_DE";

    const std::string input = ::testing::TempDir() + "tavik_batch_de.tsv";
    {
        std::ofstream file(input, std::ios::binary);
        file << WorkedWith(11, "17,3") << "\n" << kWorked << "\n";
    }
    const std::string command = "LC_ALL=de_DE.UTF-8 '" TAVIK_CALC_EXE "' '" + input + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);
    std::remove(input.c_str());

    EXPECT_EQ(out,
              "2452611,39583333\t4719,89583333349\t2,2769022956494\t25,671121536764\t122,642358270162\n"
              "error: '17.3' is not a valid floating point value.\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
