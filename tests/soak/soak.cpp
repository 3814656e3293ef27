// Soak: many cycles of typing, calculating and appending in the real window
// on the offscreen platform.  Each cycle types fourteen texts from a
// deterministic generator (now and then a bad one that raises the error
// box), presses "calculate", compares the five results and any box with the
// calculation core run on the same texts (the batch tool's line function),
// and chooses "Append Data to File".  The data file is compared byte for
// byte with a copy built here from the typed texts and the results, at
// checkpoints and at the end.
//
// Memory: the heap in use (exact, from the allocator) and the resident size
// are sampled before the appending cycles, at each checkpoint, after them,
// after further cycles that only calculate, and after emptying the memo;
// what emptying gives back is what the lines themselves take, to compare
// the growth with.  Leaks are left to LeakSanitizer or valgrind around the
// run (scripts/soak.sh --asan, --valgrind).
//
//   tavik_soak [--cycles N] [--seed S] [--warmup N] [--calc-only N]
//              [--check-every N] [--reset-history]
// --reset-history empties the fields with setText, which also drops each
// field's undo history, in place of clear() (which, like typing, adds to
// it): the difference is what that history costs.
// Exit status 0 when every check held, 1 at the first one that did not,
// 2 for a usage error.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

#include "batch/lines.h"
#include "calc/driver.h"
#include "calc/numtext.h"
#include "output/datafile.h"
#include "output/screentexts.h"
#include "platform/memolines.h"
#include "testsupport/gui_fixture.h"
#include "testsupport/procstatus.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

// splitmix64: the same sequence on every machine and compiler.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi] (the tiny modulo bias does not matter here).
    int Between(int lo, int hi)
    {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Percent(int percent) { return Between(0, 99) < percent; }

private:
    std::uint64_t state_;
};

// The user's number format, which the window reads its fields in.
NumberFormat UserNumberFormat()
{
    static const NumberFormat format = NumberFormatForLocale(QLocale::system().decimalPoint().toStdString());
    return format;
}

std::string Digits(Generator& gen, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += static_cast<char>('0' + gen.Between(0, 9));
    return text;
}

// A number text with a whole part of at most `maxWhole` and up to
// `maxFraction` fraction digits, in one of the spellings a user might type.
std::string NumberText(Generator& gen, int maxWhole, int maxFraction, bool negative)
{
    const std::string whole = std::to_string(gen.Between(0, maxWhole));
    const std::string fraction = maxFraction > 0 && gen.Percent(40) ? Digits(gen, gen.Between(1, maxFraction)) : "";
    const std::string sep(1, UserNumberFormat().decimalSeparator);
    const std::string sign = negative ? "-" : "";
    const int style = gen.Between(0, 99);
    std::string body;
    if (style < 70) {
        body = fraction.empty() ? whole : whole + sep + fraction;
    } else if (style < 78) {  // the same value with an exponent
        const std::string digits = whole + fraction;
        const int exponent = -static_cast<int>(fraction.size());
        body = digits + (gen.Percent(50) ? "e" : "E") + std::to_string(exponent);
    } else if (style < 84) {  // leading zeros
        body = "00" + whole + (fraction.empty() ? "" : sep + fraction);
    } else if (style < 88) {  // a separator with nothing after it
        body = whole + sep;
    } else if (style < 92) {  // no whole digits
        body = sep + (fraction.empty() ? std::string("5") : fraction);
    } else if (style < 96) {  // blanks around
        return " " + sign + whole + (fraction.empty() ? "" : sep + fraction) + " ";
    } else {  // an explicit plus
        return (negative ? "-" : "+") + whole + (fraction.empty() ? "" : sep + fraction);
    }
    return sign + body;
}

// Texts that stop the calculation (or that look as if they should).
std::string BadText(Generator& gen)
{
    static const char* const kBad[] = {
        "",      "",     "abc",   "12x",    "x12",   "1,5",    "1.2.3", "--3",     "+-1",  "e5",
        "1e300", "-1e300", "1e4000", "1e-4000", "9e99", "1 2",   "0x10",  "#",       "NaN",  "1e308",
    };
    std::string text = kBad[gen.Between(0, static_cast<int>(std::size(kBad)) - 1)];
    for (char& c : text)
        if (c == '.')
            c = UserNumberFormat().decimalSeparator;
    return text;
}

std::array<std::string, kInputCount> CycleTexts(Generator& gen, bool bad)
{
    std::array<std::string, kInputCount> t;
    t[0] = std::to_string(gen.Between(1600, 2400));
    t[1] = std::to_string(gen.Between(1, 12));
    t[2] = std::to_string(gen.Between(1, 28));
    if (gen.Percent(20))
        t[2] += UserNumberFormat().decimalSeparator + Digits(gen, gen.Between(1, 3));
    t[3] = NumberText(gen, 23, 0, false);
    t[4] = NumberText(gen, 59, 2, false);
    const int zone = gen.Between(-12, 14);
    t[5] = std::to_string(zone) + (gen.Percent(10) ? std::string(1, UserNumberFormat().decimalSeparator) + "5" : "");
    t[6] = NumberText(gen, 89, 4, gen.Percent(40));
    t[7] = NumberText(gen, 179, 4, zone == 0 && gen.Percent(50));
    t[8] = NumberText(gen, 23, 0, false);
    t[9] = NumberText(gen, 59, 0, false);
    t[10] = NumberText(gen, 59, 2, false);
    const bool south = gen.Percent(45);
    t[11] = NumberText(gen, 89, 0, south);
    t[12] = NumberText(gen, 59, 0, south);
    t[13] = NumberText(gen, 59, 1, south);
    if (bad) {
        t[static_cast<std::size_t>(gen.Between(0, kInputCount - 1))] = BadText(gen);
        if (gen.Percent(10))
            t[static_cast<std::size_t>(gen.Between(0, kInputCount - 1))] = BadText(gen);
    }
    return t;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Memory in use: the heap blocks allocated and not freed (exact, from the
// allocator) and the resident size after free heap is handed back.
struct Memory {
    double heapKiB;
    double residentKiB;
};

Memory Sample()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ::malloc_trim(0);
    const struct mallinfo2 info = ::mallinfo2();
    return {static_cast<double>(info.uordblks + info.hblkhd) / 1024.0, static_cast<double>(tavik::testing::ProcStatusKiB("VmRSS"))};
}

// Growth in bytes per unit.
double Per(double kib, long count) { return count ? kib * 1024.0 / static_cast<double>(count) : 0.0; }

std::string ReadWholeFile(const char* name)
{
    QFile file(QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll().toStdString();
}

struct Options {
    long cycles = 10000;
    std::uint64_t seed = 20021202;
    long warmup = 200;
    long calcOnly = 2000;
    long checkEvery = 1000;
    bool resetHistory = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--reset-history") {
            options.resetHistory = true;
            continue;
        }
        if (k + 1 >= argc)
            return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[++k], &end, 10);
        if (*end != '\0')
            return false;
        if (arg == "--cycles")
            options.cycles = static_cast<long>(value);
        else if (arg == "--seed")
            options.seed = value;
        else if (arg == "--warmup")
            options.warmup = static_cast<long>(value);
        else if (arg == "--calc-only")
            options.calcOnly = static_cast<long>(value);
        else if (arg == "--check-every")
            options.checkEvery = static_cast<long>(value);
        else
            return false;
    }
    return options.checkEvery > 0;
}

class Soak {
public:
    Soak(const Options& options, WindowFixture& window, BoxRecorder& recorder)
        : gen_(options.seed), resetHistory_(options.resetHistory), window_(window), recorder_(recorder)
    {
        expectedFile_ = "\r\n";
    }

    // One cycle; false at the first check that fails (said on stderr).
    bool Cycle(long number, bool append)
    {
        const bool bad = gen_.Percent(8);
        const auto texts = CycleTexts(gen_, bad);
        MainWindow& form = *window_.form;

        // Type as a user would; now and then with a slip corrected by
        // Backspace.
        recorder_.boxes.clear();
        for (std::size_t k = 0; k < kInputCount; ++k) {
            FieldEdit* edit = form.Inputs()[k];
            if (resetHistory_)
                edit->setText(QString());
            else
                edit->clear();
            if (!texts[k].empty())
                QTest::keyClicks(edit, QString::fromStdString(texts[k]));
            if (gen_.Percent(3)) {
                QTest::keyClick(edit, Qt::Key_Q);
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
            if (edit->text().toStdString() != texts[k])
                return Fail(number, "field " + std::to_string(k + 1) + " holds '" + edit->text().toStdString() +
                                        "' after typing '" + texts[k] + "'");
        }
        if (form.ResultOnDisplay())
            return Fail(number, "results still shown after the fields changed");
        window_.Calculate();

        // The core on the same texts.
        std::string line;
        for (std::size_t k = 0; k < kInputCount; ++k)
            line += (k ? "\t" : "") + texts[k];
        std::string coreOut;
        const bool completed = ProcessLine(line, record_, UserNumberFormat(), coreOut);

        if (completed) {
            ++completed_;
            const auto results = Split(coreOut, '\t');
            if (results.size() != kResultCount)
                return Fail(number, "core gave '" + coreOut + "'");
            for (std::size_t k = 0; k < kResultCount; ++k)
                if (form.Results()[k]->text().toStdString() != results[k])
                    return Fail(number, "result " + std::to_string(k + 1) + " shows '" +
                                            form.Results()[k]->text().toStdString() + "', the core gives '" + results[k] +
                                            "' for '" + line + "'");
            if (!recorder_.boxes.empty())
                return Fail(number, "a box '" + recorder_.boxes[0].text + "' after a completed calculation");
        } else {
            ++stopped_;
            const std::string message = coreOut.substr(std::strlen("error: "));
            const bool empty = message == kEmptyFieldMessage;
            (empty ? emptyBoxes_ : errorBoxes_)++;
            if (recorder_.boxes.size() != 1)
                return Fail(number, std::to_string(recorder_.boxes.size()) + " boxes for '" + line + "'");
            const MessageBoxRecord& box = recorder_.boxes[0];
            const std::string caption = empty ? std::string(kEmptyFieldCaption) : ApplicationTitle();
            const BoxIcon icon = empty ? BoxIcon::None : BoxIcon::Stop;
            if (box.text != message || box.caption != caption || box.icon != icon)
                return Fail(number, "box '" + box.text + "' / '" + box.caption + "', the core says '" + message +
                                        "' for '" + line + "'");
            if (form.ResultOnDisplay())
                return Fail(number, "azimuth shown after a stopped calculation");
        }

        if (append) {
            // Chosen after a stopped calculation too: then nothing is added.
            const std::size_t boxes = recorder_.boxes.size();
            form.AppendToFileAction()->trigger();
            if (recorder_.boxes.size() != boxes)
                return Fail(number, "appending showed '" + recorder_.boxes.back().text + "'");
            if (completed) {
                const auto results = Split(coreOut, '\t');
                std::size_t input = 0, result = 0;
                for (std::size_t row = 0; row < kRowCount; ++row) {
                    AddExpected(kRows[row].caption);
                    for (int f = 0; f < kRows[row].count; ++f)
                        AddExpected(row < std::size_t{kInputRowCount} ? texts[input++] : results[result++]);
                }
                ++appended_;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return true;
    }

    bool CheckFile(long number)
    {
        const std::string actual = ReadWholeFile(kDataFileName);
        if (appended_ == 0 ? actual != "(missing)" : actual != expectedFile_) {
            std::size_t at = 0;
            while (at < actual.size() && at < expectedFile_.size() && actual[at] == expectedFile_[at])
                ++at;
            return Fail(number, "tavik.dat (" + std::to_string(actual.size()) + " bytes) differs from the expected " +
                                    std::to_string(expectedFile_.size()) + " bytes at byte " + std::to_string(at));
        }
        const int lines = window_.form->DataLines()->Lines()->Count();
        if (appended_ > 0 && lines != 1 + kRecordLineCount * appended_)
            return Fail(number, "the memo holds " + std::to_string(lines) + " lines");
        return true;
    }

    const std::string& ExpectedFile() const { return expectedFile_; }
    long completed_ = 0, stopped_ = 0, emptyBoxes_ = 0, errorBoxes_ = 0, appended_ = 0;

private:
    void AddExpected(const std::string& text)
    {
        expectedFile_ += text;
        expectedFile_ += "\r\n";
    }
    static bool Fail(long number, const std::string& what)
    {
        std::fprintf(stderr, "soak: cycle %ld: %s\n", number, what.c_str());
        return false;
    }

    Generator gen_;
    bool resetHistory_;
    WindowFixture& window_;
    BoxRecorder& recorder_;
    WorkingRecord record_;
    std::string expectedFile_;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int RunSoak(const Options& options)
{
    BoxRecorder recorder;
    recorder.Install();
    WindowFixture window;
    Soak soak(options, window, recorder);
    const auto start = std::chrono::steady_clock::now();
    long number = 0;

    for (long k = 0; k < options.warmup; ++k)
        if (!soak.Cycle(++number, false))
            return 1;
    const Memory before = Sample();
    // Under AddressSanitizer or valgrind the allocator is theirs and the C
    // library's reports nothing: no memory figures then, only the leak check.
    const bool memoryFigures = before.heapKiB > 0;
    const double copyBefore = static_cast<double>(soak.ExpectedFile().capacity()) / 1024.0;
    std::printf("soak: seed %llu, %ld warm-up cycles", static_cast<unsigned long long>(options.seed), options.warmup);
    if (memoryFigures)
        std::printf(", heap %.0f KiB, resident %.0f KiB", before.heapKiB, before.residentKiB);
    std::printf("\n");

    struct Stopped {
        long stopped, empty, error;
    } stoppedInAppends{-soak.stopped_, -soak.emptyBoxes_, -soak.errorBoxes_};
    const auto appendStart = std::chrono::steady_clock::now();
    auto checkStart = appendStart;
    long lastCheckCycles = 0;
    double lastCheckSeconds = 0;
    for (long k = 1; k <= options.cycles; ++k) {
        if (!soak.Cycle(++number, true))
            return 1;
        if (k % options.checkEvery == 0 || k == options.cycles) {
            lastCheckCycles = k % options.checkEvery == 0 ? options.checkEvery : k % options.checkEvery;
            lastCheckSeconds = Seconds(checkStart);
            if (!soak.CheckFile(number))
                return 1;
            checkStart = std::chrono::steady_clock::now();
            std::printf("soak: %6ld cycles, %7.1f s, %ld appended, %ld boxes, file %zu bytes", k,
                        Seconds(appendStart), soak.appended_, soak.emptyBoxes_ + soak.errorBoxes_,
                        soak.ExpectedFile().size());
            if (memoryFigures) {
                const Memory now = Sample();
                std::printf(", heap %.0f KiB, resident %.0f KiB", now.heapKiB, now.residentKiB);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    const double appendSeconds = Seconds(appendStart);
    stoppedInAppends.stopped += soak.stopped_;
    stoppedInAppends.empty += soak.emptyBoxes_;
    stoppedInAppends.error += soak.errorBoxes_;
    const Memory afterAppends = Sample();
    // The soak's own copy of the expected file is on the same heap.
    const double copy = static_cast<double>(soak.ExpectedFile().capacity()) / 1024.0 - copyBefore;

    for (long k = 0; k < options.calcOnly; ++k)
        if (!soak.Cycle(++number, false))
            return 1;
    if (!soak.CheckFile(number))
        return 1;
    const Memory afterCalcOnly = Sample();

    const std::size_t fileBytes = soak.ExpectedFile().size();
    const long lines = window.form->DataLines()->Lines()->Count();
    std::printf("soak: %ld appending cycles in %.1f s (%.2f ms each, the last %ld in %.1f s): %ld records "
                "appended, %ld stopped with a box (%ld empty field, %ld error)\n",
                options.cycles, appendSeconds,
                options.cycles ? appendSeconds * 1000.0 / static_cast<double>(options.cycles) : 0.0,
                lastCheckCycles, lastCheckSeconds, soak.appended_, stoppedInAppends.stopped,
                stoppedInAppends.empty, stoppedInAppends.error);
    std::printf("soak: all %ld cycles (warm-up, appending, calculating only): %ld completed, %ld stopped, "
                "each matching the core\n",
                number, soak.completed_, soak.stopped_);
    if (soak.appended_ > 0)
        std::printf("soak: tavik.dat is byte-exact: %zu bytes, %ld memo lines\n", fileBytes, lines);
    else
        std::printf("soak: nothing appended, no tavik.dat\n");
    const double peakKiB = static_cast<double>(tavik::testing::ProcStatusKiB("VmHWM"));
    if (memoryFigures) {
        const double windowHeap = afterAppends.heapKiB - before.heapKiB - copy;
        std::printf("soak: appending cycles: heap %.0f -> %.0f KiB, of which %.0f KiB the soak's copy of the file; "
                    "the window's %.0f KiB is %.0f bytes a cycle, %.0f a memo line (the file grows %.0f bytes a "
                    "cycle); resident %.0f -> %.0f KiB\n",
                    before.heapKiB, afterAppends.heapKiB, copy, windowHeap, Per(windowHeap, options.cycles),
                    Per(windowHeap, lines), Per(static_cast<double>(fileBytes) / 1024.0, options.cycles),
                    before.residentKiB, afterAppends.residentKiB);
        std::printf("soak: %ld cycles that only calculate: heap %+.1f bytes a cycle, resident %+.1f bytes a cycle\n",
                    options.calcOnly, Per(afterCalcOnly.heapKiB - afterAppends.heapKiB, options.calcOnly),
                    Per(afterCalcOnly.residentKiB - afterAppends.residentKiB, options.calcOnly));

        // What the memo's lines themselves take: empty it and see what the heap
        // gets back.
        window.form->DataLines()->clear();
        const Memory emptied = Sample();
        const double lineHeap = afterCalcOnly.heapKiB - emptied.heapKiB;
        std::printf("soak: emptying the memo gives back %.0f KiB of heap (%.0f bytes a line); the appending cycles "
                    "grew %.0f KiB beyond the lines (%.1f bytes a cycle)\n",
                    lineHeap, Per(lineHeap, lines), windowHeap - lineHeap, Per(windowHeap - lineHeap, options.cycles));
    }
    std::printf("soak: peak resident %.0f KiB, total %.1f s\n", peakKiB, Seconds(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: tavik_soak [--cycles N] [--seed S] [--warmup N] [--calc-only N] "
                     "[--check-every N] [--reset-history]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto application = StartApplication(argc, argv);
    const int status = RunSoak(options);
    std::fflush(stdout);
    return status;
}
