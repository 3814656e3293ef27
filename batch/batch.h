// tavik-calc: the calculation of the window, run over many rows of text.
//
// Each input line holds the fourteen input texts in field order, separated
// by TAB characters (fewer fields: the missing ones are empty; a final CR is
// dropped).  Each line gives one output line: the five result texts joined
// by TABs, or "error: " and the text the window would show in its box, with
// an echoed field made safe to print (AppendEchoedText).  In --precise mode
// an empty line or one starting with "#" is written out as it is.
//
// The stream engine reads the input in large blocks of whole lines, hands
// each block to a line processor, and writes the blocks' output in input
// order.  With several jobs, blocks are computed on worker threads, each with
// its own processor; a fixed number of blocks is in flight, so memory stays
// bounded whatever the input's size.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "driver.h"
#include "precise.h"
#include "record.h"

namespace tavik {

// Turns input lines into output lines, one line at a time.  Each worker has
// its own, so it may keep state from line to line (the working record,
// buffers); lines reach it in input order within a block, but a worker sees
// only some of the blocks, so the output of a line must not depend on the
// lines before it.
class LineProcessor {
public:
    virtual ~LineProcessor() = default;
    // Appends the output line for `line` (without its line end) to `out`,
    // without a line end.  Returns true when the line completed.
    virtual bool Append(std::string_view line, std::string& out) = 0;
};

// Makes one processor per worker; called on the thread that starts the
// stream, once per worker.
using LineProcessorFactory = std::function<std::unique_ptr<LineProcessor>()>;

// Runs the calculation for one input line (without its line end), its
// texts read and written in `format`, and sets `out` to its output line
// (without line end).  Returns true when the calculation completed.
bool ProcessLine(std::string_view line, WorkingRecord& record, NumberFormat format, std::string& out);

// Appends a text echoed in an error line, safe to print: control
// characters, invisible format characters (byte-order mark, direction
// marks and overrides, line and paragraph separators) and bytes that are
// not UTF-8 are shown escaped ("\r", "\t", "\n", or "\xNN" for each byte),
// and a text of more than 80 characters is cut after 80 with "…".
void AppendEchoedText(std::string_view text, std::string& out);

// How the lines are calculated: as the window does, or (--precise) as
// observed places from ERFA with the given settings and columns.
struct BatchMode {
    bool precise = false;
    PreciseSettings settings;
    PreciseColumns columns = DefaultPreciseColumns();
    NumberFormat format;  // of the rows and of the options' numbers
};

// The calculation of one stream's lines, one after another, keeping what
// consecutive lines share (in --precise mode) between them.  The stream
// engine gives each worker its own.
class LineCalculator final : public LineProcessor {
public:
    explicit LineCalculator(const BatchMode& mode);

    // As ProcessLine, in the calculator's mode.
    bool Process(std::string_view line, std::string& out)
    {
        out.clear();
        return Append(line, out);
    }
    bool Append(std::string_view line, std::string& out) override;

private:
    WorkingRecord record_;
    ResultTexts results_{};
    NumberFormat format_;
    bool precise_;
    PreciseRows preciseRows_;
};

struct StreamOptions {
    // Worker threads; 1 computes on the calling thread.
    unsigned jobs = 1;
    // Input bytes per block (a block always ends at a line end, and grows
    // to hold a line longer than this).
    std::size_t blockBytes = std::size_t{1} << 18;
    // Blocks in flight per job (read, computing or waiting to be written).
    unsigned blocksPerJob = 3;
    // Drop a UTF-8 byte-order mark at the start of the input (--precise).
    bool skipByteOrderMark = false;
};

// Reads lines from `in` until its end and writes one output line for each to
// `out`, in input order.  Memory stays bounded by the block size, the
// number of blocks in flight and the longest line.  Returns false when any
// line stopped with an error; sets `readFailed` on a read error (after
// writing the output of everything read before it).  Stops early, with
// `out`'s error flag set, when writing fails.
bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const BatchMode& mode = {},
                   const StreamOptions& options = {});
// The same with any line processor, one made per job.
bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const StreamOptions& options,
                   const LineProcessorFactory& makeProcessor);

// The cores this process may run on (its CPU affinity), at least 1.
unsigned AvailableCores() noexcept;

// The command: arguments as given to main (without the program name),
// standard streams passed in, numbers read and written in `format` (the
// user's, from the locale).  Returns the exit status: 0 every line
// completed, 1 some line stopped, 2 a usage or file error.
int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, NumberFormat format);

// The help text of --help.
extern const char* const kBatchHelp;

}  // namespace tavik
