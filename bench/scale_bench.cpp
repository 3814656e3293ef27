// scale_bench: the data file and its printout at scale, in the real window
// on the offscreen platform.
//
//   scale_bench [--appends N] [--pdf FILE]
//
// Types and calculates the worked example once, then chooses "Append Data
// to File" N times (1000 by default) in a scratch working directory and
// "Print Data File" once, printed to a PDF file.  Reports the time of every
// append (the handler, and the handler with the event processing that
// follows it), the printout's time and page count (pdfinfo), the peak
// resident memory of each phase, and checks the data file byte for byte,
// the line store's line count and the printout's last page.
//
// The last line of output is "RESULT key=value ...", for scripts.  Exit
// status 0 when every check passed (whatever the timings), 1 otherwise.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/printout.h"
#include "platform/memolines.h"
#include "platform/printer.h"
#include "testsupport/gui_fixture.h"
#include "testsupport/procstatus.h"

using namespace tavik;
using namespace tavik::testing;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// CPU time of the process so far, ms: steadier than wall time on a busy
// machine.
double CpuMs()
{
    // This clock adds up the CPU time of every thread in the process, so work handed to a helper
    // thread counts too, while time spent waiting does not.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Starts a new peak: VmHWM falls back to the current resident size.
void ResetPeak()
{
    // The kernel acts on a "5" written here by resetting the peak resident size. The stream is
    // flushed and closed by its destructor, so the reset has been requested by the time the
    // function returns and the caller starts its phase.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The worked example's record as the data file must hold it: each line
// followed by CR LF.
std::string WorkedExampleRecord()
{
    // 33 lines: 14 captions, 14 inputs and 5 results. The line count check in main uses the same
    // 33, so a change here must be made there as well.
    const char* const lines[] = {
        "year", "2002", "month", "12", "day", "2", "time/hr mn", "21", "30", "time zone", "-5",
        "latitude", "40", "longitude", "75", "ra hr mn sec", "5", "35", "17.3", "decl deg mn sec", "-5",
        "-23", "-28", "julian day", "2452611.39583333", "days since epoch", "4719.89583333349",
        "sidereal time", "2.2769022956494", "altitude", "25.671121536764", "azimuth", "122.642358270162"};
    std::string record;
    for (const char* line : lines) {
        record += line;
        record += "\r\n";
    }
    return record;
}

// Runs a tool without a shell and returns its standard output, whatever the outcome. `ok` becomes
// true only if the tool started, ended within 120 seconds, did not crash and returned 0; callers
// must look at it before relying on the text.
QString Run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess tool;
    tool.start(program, arguments);
    *ok = tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Milliseconds throughout; all zero when there were no samples.
struct Stats {
    double max = 0;
    double median = 0;
    double last = 0;
    double total = 0;
};

// Takes its own copy because it sorts: the caller's vector keeps the order in which the samples
// were taken.
Stats Summarise(std::vector<double> times)
{
    Stats stats;
    if (times.empty())
        return stats;
    // Must be read before the sort, while the back element is still the latest sample and not the
    // largest.
    stats.last = times.back();
    for (double t : times)
        stats.total += t;
    std::sort(times.begin(), times.end());
    stats.max = times.back();
    // With an even count this is the upper of the two middle values: 1000 samples give index 500,
    // the 501st smallest.
    stats.median = times[times.size() / 2];
    return stats;
}

// Returns the number of appends, or -1 for a command line it does not accept; a valid count is at
// least 1, so the two cannot be confused. `pdf` is left untouched unless --pdf is given. An option
// repeated takes its last value.
int Appends(int argc, char** argv, QString* pdf)
{
    int appends = 1000;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg(argv[k]);
        if (arg == "--appends" && k + 1 < argc) {
            const std::string_view value(argv[++k]);
            // Parsing must use up the whole value: "10x" stops at the x and is refused, as are an
            // empty value, one beyond the int range, zero and negatives.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), appends);
            if (error != std::errc() || end != value.data() + value.size() || appends < 1)
                return -1;
        } else if (arg == "--pdf" && k + 1 < argc) {
            *pdf = QString::fromLocal8Bit(argv[++k]);
        } else {
            // Reached by an unknown argument and also by a known option standing last without its
            // value.
            return -1;
        }
    }
    return appends;
}

}  // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept. Both variables must be set before
    // StartApplication, since Qt reads them as the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The expected bytes are written with a decimal point.
    qputenv("LC_ALL", "C.UTF-8");

    QString pdf;
    const int appends = Appends(argc, argv, &pdf);
    if (appends < 0) {
        std::fputs("usage: scale_bench [--appends N] [--pdf FILE]\n", stderr);
        // Status 2 keeps a usage error apart from a failed check, which gives 1.
        return 2;
    }

    const auto application = StartApplication(argc, argv);
    BoxRecorder boxes;
    boxes.Install();
    int failures = 0;
    // Counts and prints a failure but does not stop the run, so the later phases and the RESULT
    // line still appear.
    const auto check = [&failures](bool ok, const std::string& what) {
        if (!ok) {
            ++failures;
            std::printf("CHECK FAILED: %s\n", what.c_str());
        }
    };

    const auto runStart = Clock::now();
    WindowFixture window;  // a scratch working directory
    if (pdf.isEmpty())
        pdf = window.scratch.filePath(QStringLiteral("datafile.pdf"));
    window.Type(kWorkedExample);
    window.Calculate();
    check(window.form->ResultOnDisplay(), "the worked example gives a result");
    // Read before the first ResetPeak, which would wipe out the peak of starting up and
    // calculating.
    const long windowHwm = tavik::testing::ProcStatusKiB("VmHWM");

    // The appends.
    ResetPeak();
    std::vector<double> handlerMs;
    std::vector<double> appendMs;
    std::vector<double> appendCpuMs;
    // Room for every sample is reserved up front so that no vector reallocates inside the loop,
    // whose whole length appendsTotalMs measures.
    handlerMs.reserve(static_cast<std::size_t>(appends));
    appendMs.reserve(static_cast<std::size_t>(appends));
    appendCpuMs.reserve(static_cast<std::size_t>(appends));
    const auto appendsStart = Clock::now();
    for (int k = 0; k < appends; ++k) {
        // The CPU reading is taken outside the wall clock readings, here and after `end`, so its
        // own cost stays out of the wall times.
        const double cpuStart = CpuMs();
        const auto start = Clock::now();
        window.form->AppendToFileAction()->trigger();
        const auto handled = Clock::now();
        // Delivers the events the handler left pending, such as repaints, so that their cost is
        // charged to the append that caused them.
        QCoreApplication::processEvents();
        const auto end = Clock::now();
        appendCpuMs.push_back(CpuMs() - cpuStart);
        handlerMs.push_back(MsSince(start, handled));
        appendMs.push_back(MsSince(start, end));
    }
    const double appendsTotalMs = MsSince(appendsStart, Clock::now());
    const long appendsHwm = tavik::testing::ProcStatusKiB("VmHWM");

    const std::string record = WorkedExampleRecord();
    // The file begins with one empty line, written once however many records follow.
    std::string expected = "\r\n";
    // `expected`, and `bytes` below, are built after the appends' peak was read, so they do not
    // count in it. Both live until main ends, so the printout's peak includes them.
    expected.reserve(2 + record.size() * static_cast<std::size_t>(appends));
    for (int k = 0; k < appends; ++k)
        expected += record;
    QFile file(QStringLiteral("tavik.dat"));
    // Opened without the Text flag: line end translation would turn CR LF into LF and defeat the
    // byte comparison.
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    check(opened, "tavik.dat can be read");
    // The sizes are compared first, so memcmp runs only over bytes that both buffers have. An
    // unopened file gives an empty array, which never matches.
    const bool exact = bytes.size() == static_cast<qsizetype>(expected.size()) &&
                       std::memcmp(bytes.data(), expected.data(), expected.size()) == 0;
    check(exact,
          "tavik.dat holds an empty line and " + std::to_string(appends) + " worked-example records, byte for byte");
    const int lineCount = window.form->DataLines()->Lines()->Count();
    // The empty line plus 33 for each record: 1000 appends give 33001.
    const int expectedLines = 1 + 33 * appends;
    check(lineCount == expectedLines, "the line store holds " + std::to_string(expectedLines) + " lines");

    // The printout.
    ResetPeak();
    // Must come before the print action is triggered, so that the job goes to the PDF file.
    PrintJob::SetOutputFileForTests(pdf);
    const double printCpuStart = CpuMs();
    const auto printStart = Clock::now();
    window.form->PrintDataFileAction()->trigger();
    const auto printHandled = Clock::now();
    QCoreApplication::processEvents();
    const auto printEnd = Clock::now();
    const double printCpuMs = CpuMs() - printCpuStart;
    const long printHwm = tavik::testing::ProcStatusKiB("VmHWM");
    // Taken before pdfinfo and pdftotext run, so the total leaves out the checking tools.
    const double totalMs = MsSince(runStart, Clock::now());

    // The division rounds up: one line beyond the first page gives (1 + kLaterPageLines - 1) /
    // kLaterPageLines = 1 later page, and kLaterPageLines + 1 lines beyond it give 2.
    const int expectedPages = lineCount <= kFirstPageLines
                                  ? 1
                                  : 1 + (lineCount - kFirstPageLines + kLaterPageLines - 1) / kLaterPageLines;
    bool ok = false;
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    // The multiline option lets ^ and $ match at each line of pdfinfo's output, not just at its
    // two ends.
    const auto pagesMatch = QRegularExpression(QStringLiteral(R"(^Pages:\s+(\d+)$)"),
                                               QRegularExpression::MultilineOption)
                                .match(info);
    // -1 stands for no answer from pdfinfo; expectedPages is at least 1, so the check then fails.
    // `ok` has to be used here, because the next Run overwrites it.
    const int pages = ok && pagesMatch.hasMatch() ? pagesMatch.captured(1).toInt() : -1;
    check(pages == expectedPages, "the printout has " + std::to_string(expectedPages) + " pages (pdfinfo: " +
                                      std::to_string(pages) + ")");
    const QString lastPage = Run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pages),
                                  QStringLiteral("-l"), QString::number(pages), pdf, QStringLiteral("-")},
                                 &ok);
    // The last page's printed lines; on the first page the first line is the empty one.
    const int lastPageStart = pages <= 1 ? 0 : kFirstPageLines + (pages - 2) * kLaterPageLines;
    const int expectedLastLines = lineCount - lastPageStart - (lastPageStart == 0 ? 1 : 0);
    // trimmed() also removes the form feed that pdftotext puts after a page, which would otherwise
    // count as a line and hide the azimuth from endsWith.
    const qsizetype lastPageLines = lastPage.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    check(ok && lastPage.trimmed().endsWith(QStringLiteral("122.642358270162")) && lastPageLines == expectedLastLines,
          "the last page holds " + std::to_string(expectedLastLines) + " lines, ending with the last azimuth");
    // The message is built even when the check passes, hence the guard before boxes[0].
    check(boxes.boxes.empty(),
          "no message box (first: " + (boxes.boxes.empty() ? std::string("none") : boxes.boxes[0].text) + ")");

    const Stats handler = Summarise(handlerMs);
    const Stats append = Summarise(appendMs);
    const Stats appendCpu = Summarise(appendCpuMs);
    const double printMs = MsSince(printStart, printEnd);
    // Each reset lowers VmHWM, so the peak of the whole run has to be put together from the three
    // phases.
    const long peakKb = std::max({windowHwm, appendsHwm, printHwm});
    // Only a word for the report: a missed goal does not add to `failures`. For appends it judges
    // the slowest one, not the median.
    const auto verdict = [](double ms) { return ms <= 1000.0 ? "met" : "MISSED"; };

    std::printf("appends:             %d, total %.1f ms\n", appends, appendsTotalMs);
    std::printf("  one append:        median %.2f ms, max %.2f ms, last %.2f ms   goal <= 1000 ms: %s\n",
                append.median, append.max, append.last, verdict(append.max));
    std::printf("  its handler alone: median %.2f ms, max %.2f ms, last %.2f ms\n", handler.median, handler.max,
                handler.last);
    std::printf("  its CPU time:      median %.2f ms, max %.2f ms, last %.2f ms\n", appendCpu.median, appendCpu.max,
                appendCpu.last);
    std::printf("tavik.dat:           %lld bytes = 2 + %d x %zu, %s\n", static_cast<long long>(bytes.size()), appends,
                record.size(), exact ? "byte-exact" : "NOT EXACT");
    std::printf("line store:          %d lines (1 empty + %d x 33)\n", lineCount, appends);
    std::printf("Print Data File:     %.1f ms (handler %.1f ms, CPU %.1f ms), %d pages, PDF %lld bytes   "
                "goal <= 1000 ms: %s\n",
                printMs, MsSince(printStart, printHandled), printCpuMs, pages,
                static_cast<long long>(QFile(pdf).size()), verdict(printMs));
    std::printf("peak memory (VmHWM): window up %ld kB, appends %ld kB, printout %ld kB\n", windowHwm, appendsHwm,
                printHwm);
    std::printf("whole run:           %.1f ms\n", totalMs);
    std::printf("RESULT appends=%d append_median_ms=%.3f append_max_ms=%.3f append_last_ms=%.3f "
                "handler_max_ms=%.3f handler_last_ms=%.3f append_cpu_median_ms=%.3f append_cpu_max_ms=%.3f "
                "append_cpu_last_ms=%.3f appends_total_ms=%.1f file_bytes=%lld record_bytes=%zu "
                "file_exact=%d lines=%d print_ms=%.1f print_cpu_ms=%.1f pages=%d hwm_window_kb=%ld hwm_appends_kb=%ld "
                "hwm_print_kb=%ld hwm_peak_kb=%ld total_ms=%.1f failures=%d\n",
                appends, append.median, append.max, append.last, handler.max, handler.last, appendCpu.median,
                appendCpu.max, appendCpu.last, appendsTotalMs,
                static_cast<long long>(bytes.size()), record.size(), exact ? 1 : 0, lineCount, printMs, printCpuMs, pages,
                windowHwm, appendsHwm, printHwm, peakKb, totalMs, failures);
    return failures == 0 ? 0 : 1;
}
