// tavik-calc: the calculation of the window, run over many rows of text.
//
// Each input line holds the fourteen input texts in field order, separated
// by TAB characters (fewer fields: the missing ones are empty; a final CR is
// dropped).  Each line gives one output line: the five result texts joined
// by TABs, or "error: " and the text the window would show in its box.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "precise.h"
#include "record.h"

namespace tavik {

// Runs the calculation for one input line (without its line end) and sets
// `out` to its output line (without line end).  Returns true when the
// calculation completed.
bool ProcessLine(std::string_view line, WorkingRecord& record, std::string& out);

// How the lines are calculated: as the window does, or (--precise) as
// observed places from ERFA with the given settings.
struct BatchMode {
    bool precise = false;
    PreciseSettings settings;
};

// The calculation of one stream's lines, one after another, keeping what
// consecutive lines share (in --precise mode) between them.
class LineCalculator {
public:
    explicit LineCalculator(const BatchMode& mode);

    // As ProcessLine, in the calculator's mode.
    bool Process(std::string_view line, std::string& out);

private:
    WorkingRecord record_;
    bool precise_;
    PreciseRows preciseRows_;
};

// Reads lines from `in` until its end and writes one output line for each to
// `out`.  Memory stays bounded by the longest line.  Returns false when any
// line stopped with an error; sets `readFailed` on a read error.
bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const BatchMode& mode = {});

// The command: arguments as given to main (without the program name),
// standard streams passed in.  Returns the exit status: 0 every line
// completed, 1 some line stopped, 2 a usage or file error.
int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err);

// The help text of --help.
extern const char* const kBatchHelp;

}  // namespace tavik
