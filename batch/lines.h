// tavik-calc's lines: one input line to one output line, by the window's
// calculation or (--precise) by the precise rows.
//
// Each input line holds the fourteen input texts in field order, separated
// by TAB characters (fewer fields: the missing ones are empty; a final CR is
// dropped).  Each line gives one output line: the result texts joined by
// TABs, or "error: " and the text the window would show in its box, with an
// echoed field made safe to print (AppendEchoedText).  An empty line (or
// one of only a CR) or one starting with "#" is written out as it is, in
// every mode; a line of fourteen empty fields (thirteen TABs) is a row, and
// an error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "batch/stream.h"
#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/record.h"
#include "batch/precise.h"

namespace tavik {

// Runs the window's calculation for one input line (without its line end),
// its texts read and written in `format`, and sets `out` to its output line
// (without line end).  Returns true when the calculation completed.  Every
// line is a row here: the tool's empty lines and comments are the
// calculator's (LineCalculator).
bool ProcessLine(std::string_view line, WorkingRecord& record, NumberFormat format, std::string& out);

// Appends a text echoed in an error line, safe to print: control
// characters, invisible format characters (byte-order mark, direction
// marks and overrides, line and paragraph separators) and bytes that are
// not UTF-8 are shown escaped ("\r", "\t", "\n", or "\xNN" for each byte),
// and a text of more than 80 characters is cut after 80 with "…".
void AppendEchoedText(std::string_view text, std::string& out);

// The same text as a string of its own (usage and error messages).
std::string Echoed(std::string_view text);

// Splits a line (without its line end) into its fields, the missing ones
// empty, after dropping one final CR.  Returns false with the error line
// appended to `out` when there are more than fourteen.
bool SplitLine(std::string_view line, InputTexts& fields, std::string& out);

// An empty line or one starting with "#" is written out as it is: appends
// it (without a final CR) to `out` and returns true for such a line, false
// for any other.
bool AppendBlankOrComment(std::string_view line, std::string& out);

// Appends a conversion error's line: "error: " and StrToFloat's message,
// the text it quotes shown by AppendEchoedText.
void AppendConversionError(const EConvertError& e, std::string& out);

// How the lines are calculated: as the window does, or (--precise) as
// observed places from ERFA with the given settings and columns.
struct BatchMode {
    bool precise = false;
    PreciseSettings settings;
    PreciseColumns columns = DefaultPreciseColumns();
    NumberFormat format;  // of the rows and of the options' numbers
    RowRules rules;       // --tz (in --precise mode)
    std::shared_ptr<const Ephemeris> bodies;  // DE405 for the bodies named in --precise rows
};

// The calculation of one stream's lines, one after another, keeping what
// consecutive lines share (in --precise mode) between them.  The stream
// engine gives each worker its own.
class LineCalculator final : public LineProcessor {
public:
    explicit LineCalculator(const BatchMode& mode);

    // As ProcessLine, in the calculator's mode, an empty line or a comment
    // written out as it is (AppendBlankOrComment).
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
    std::string scratch_;  // a row's texts, when SplitRow copies them
    std::size_t zoneLeftOut_;  // with --tz, lines on spaces leave the zone field out
};

// ProcessStream with the calculators of `mode`, one per job.  A UTF-8
// byte-order mark at the start of the input is dropped (as spreadsheets'
// and editors' "UTF-8" exports write it).
bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const BatchMode& mode = {},
                   const StreamOptions& options = {});

}  // namespace tavik
