/*
 * Runs tavik-calc, the batch command that turns lines of fourteen TAB-separated texts into lines
 * of results or "error: " lines, in input order. RunBatchCommand reads the arguments in full, then
 * passes the files one by one to ProcessStream. There a Reader cuts the input into Blocks of whole
 * lines, Compute passes the lines to a LineProcessor, and WriteBlock writes the block's output.
 * With one job this is a plain loop; with more, a Pipeline shares a ring of Blocks between the
 * reading thread and the workers, under one mutex and one condition variable. Failed rows are
 * counted through allCompleted and end up in the exit status.
 */
#include "batch.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "driver.h"
#include "exceptions.h"
#include "tavik/version.h"

namespace tavik {

// Printed on `out`, not `err`, by --help. Several figures in it repeat values held elsewhere and
// must change with them: the 80 of kEchoedCharacters, the 14 in SplitLine's message, and the
// ranges in kSettingOptions.
const char* const kBatchHelp =
    "Usage: tavik-calc [--jobs N] [FILE]...\n"
    "   or: tavik-calc --precise [PRECISE-OPTION]... [--jobs N] [FILE]...\n"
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
    "A field an error line echoes is shown safe to print: control characters\n"
    "and bytes that are not UTF-8 escaped ('\\r', '\\x00'), and a field longer\n"
    "than 80 characters cut after 80 with an ellipsis (U+2026).\n"
    "\n"
    "Numbers are read and written with the decimal separator of your locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the window; LC_ALL=C gives '.'.\n"
    "\n"
    "Exit status: 0 when every line completed, 1 when any line stopped with an\n"
    "error, 2 for a usage or file error (with a message on standard error).\n"
    "\n"
    "Precise mode (--precise): observed places from ERFA, the IAU's reference\n"
    "routines, to the milliarcsecond.  The rows are read as above, except that\n"
    "a field takes '.' as well as the locale's decimal separator, a line that\n"
    "is empty or starts with '#' is written out as it is, and a UTF-8\n"
    "byte-order mark at the start of the input is skipped.  The fields mean:\n"
    "  year, month   whole numbers; the day's whole part must be a day of that\n"
    "                month (29 February only in leap years); the day may carry\n"
    "                a fraction\n"
    "  hours, minutes  the local clock time (UTC + zone), fractions kept;\n"
    "                minutes of 60 or more carry into the hours\n"
    "  zone          signed hours, east of Greenwich positive (5.5 for India),\n"
    "                more than -24 and less than 24\n"
    "  latitude      geodetic degrees, north positive, -90 to 90\n"
    "  longitude     degrees, EAST POSITIVE (the zone gives no direction here,\n"
    "                unlike the rule above); any value, taken modulo 360\n"
    "  right ascension, declination  ICRS (catalogue, J2000 frame); no proper\n"
    "                motion, parallax or radial velocity; polar motion 0; the\n"
    "                declination's three parts added must lie from -90 to 90,\n"
    "                the right ascension is taken modulo 24 h\n"
    "The instant is UTC as ERFA counts it: the local date and clock time less\n"
    "the zone give the UTC date and clock time (across a month's or a year's\n"
    "end where they fall there), and ERFA's eraDtf2d makes its quasi Julian\n"
    "day.  On a day with a leap second (or a step of UTC before 1972) ERFA\n"
    "counts the day's seconds over the day's true length, 86,401 s for a leap\n"
    "second, so 2016-12-31 23:59:00 UTC is 2457754.49929399, as ERFA and\n"
    "Astropy give it; on every other day it is the Julian day.\n"
    "Each line gives the columns of --columns (default jd,days,lst,alt,az),\n"
    "separated by TABs:\n"
    "  jd       the quasi Julian day of the instant\n"
    "  days     days since JD 2447891.5\n"
    "  lst      local apparent sidereal time (hours, 0 to 24)\n"
    "  alt, az  observed altitude (degrees, 90 - zenith distance) and azimuth\n"
    "           (degrees, north through east, 0 to 360)\n"
    "  ha       observed hour angle (hours, -12 to 12, west positive)\n"
    "  ra, dec  observed right ascension (hours, 0 to 24, from the CIO) and\n"
    "           declination (degrees), as ERFA's eraAtco13 returns them\n"
    "  pa       parallactic angle (degrees, ERFA's eraHd2pa of ha and dec)\n"
    "  airmass  air mass by Pickering (2002) of the observed altitude h in\n"
    "           degrees, 1 / sin(h + 244 / (165 + 47 h^1.1)); empty below the\n"
    "           horizon\n"
    "A row's results do not depend on the rows before it.  Impossible values\n"
    "give an error naming the field, for example\n"
    "  error: day 30 is not a day of month 2 of 2023\n"
    "  error: latitude 91 is not a latitude (-90 to 90 degrees)\n"
    "Years ERFA finds dubious (before 1960, or years after its leap-second\n"
    "table) still give results.  Refraction (with a --pressure) is ERFA's\n"
    "model: good above about 5 degrees of altitude, held at its value for\n"
    "about 3 degrees below that, so near and below the horizon it is too\n"
    "small (some 11' where the true refraction is 35').\n"
    "\n"
    "Options:\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --jobs N           compute with N threads (default: the cores this\n"
    "                     process may use); the output is the same, in input\n"
    "                     order, for any N\n"
    "  --precise          observed places from ERFA (above)\n"
    "  --dut1 S           UT1 - UTC in seconds (default 0)\n"
    "  --height M         height above the WGS84 ellipsoid in metres (default 0)\n"
    "  --pressure HPA     air pressure in hPa, 0 to 10000; 0 (the default)\n"
    "                     means no refraction\n"
    "  --temperature C    air temperature in degrees C, -150 to 200 (default 15)\n"
    "  --humidity RH      relative humidity from 0 to 1 (default 0.5)\n"
    "  --wavelength UM    wavelength in micrometres, 0.1 to 1000000 (default\n"
    "                     0.55)\n"
    "  --columns LIST     the result columns, comma-separated, in the order\n"
    "                     given (default jd,days,lst,alt,az)\n"
    "  --                 end of options\n"
    "Option values take '.' or the locale's decimal separator; --name=VALUE\n"
    "works too.  The settings options and --columns need --precise.\n";

namespace {

// Caps both the default taken from AvailableCores and what --jobs accepts. Each job is a thread
// with its own LineProcessor and at least one Block in the ring.
constexpr unsigned kMaxJobs = 256;

// How many characters of an echoed text an error line shows.
constexpr std::size_t kEchoedCharacters = 80;

// The length of the UTF-8 sequence at the start of `text` and its code
// point, or 0 when it does not start with one (a stray continuation byte,
// an overlong form, a surrogate, beyond U+10FFFF, or cut short).
std::size_t DecodeUtf8(std::string_view text, char32_t& code) noexcept
{
    // Precondition: `text` is not empty, as byte(0) is read at once. The cast keeps bytes from
    // 0x80 up positive where char is signed.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // A lead byte fixes the length. C0 and C1 could only start overlong forms and F5 to FF only
    // code points beyond U+10FFFF, so they fall through to the final return of 0, as stray
    // continuation bytes 80 to BF do.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes, so a smaller second
        // byte would be an overlong form. ED 9F BF is U+D7FF, the last one before the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // In the same way F0 90 80 80 is U+10000, the first that needs four bytes, and F4 8F BF BF
        // is U+10FFFF, the last there is.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so byte(1) is read only when it exists; the later bytes are
    // covered by the same test.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    // The shift leaves the lead byte's payload bits: mask 1F for two bytes, 0F for three, 07 for
    // four. For E2 80 A6 the value goes 2, then 2 * 64 + 0 = 128, then 128 * 64 + 0x26 = 8230,
    // which is U+2026.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        // The second byte already passed its narrower range above, so only the third and fourth
        // still need the test for a continuation byte.
        if (k > 1 && (byte(k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(k) & 0x3Fu);
    }
    code = value;
    return length;
}

// Characters a terminal acts on or does not show: C0 and C1 controls, DEL,
// direction marks, embeddings, overrides and isolates, the line and
// paragraph separators, and the byte-order mark.
bool IsUnsafeToShow(char32_t c) noexcept
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Works on bytes, not characters: U+0085, stored as C2 85, comes out as "\xc2\x85". CR, TAB and LF
// get their short forms, so no echoed text can break the output's lines or columns.
void AppendEscapedBytes(std::string_view bytes, std::string& out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default: {
            // Unsigned before the shift, since a negative char would index in front of kHex.
            const auto b = static_cast<unsigned char>(c);
            // The array has no terminating zero, hence the append with an explicit size.
            const char escaped[] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
}

// A conversion error's line: StrToFloat's message with the text it quotes
// shown by AppendEchoedText.
void AppendConversionError(const EConvertError& e, std::string& out)
{
    // Only the quoted text goes through AppendEchoedText, so the ending stays whole however long
    // the field was. The size test comes first because the substr positions are unsigned and would
    // wrap on a message shorter than the quote and the ending together.
    const std::string_view message = e.Message();
    std::string shown;
    if (message.size() >= 1 + kNotANumberEnding.size() && message.front() == '\'' &&
        message.substr(message.size() - kNotANumberEnding.size()) == kNotANumberEnding) {
        shown += '\'';
        AppendEchoedText(message.substr(1, message.size() - 1 - kNotANumberEnding.size()), shown);
        shown += kNotANumberEnding;
    } else {
        // A message of another form is escaped and cut as a whole, so it too shows at most 80
        // characters.
        AppendEchoedText(message, shown);
    }
    out += "error: ";
    out += ErrorBoxText(shown);
}

// Splits a line (without its line end) into its fields, the missing ones
// empty, after dropping one final CR.  Returns false with the error line
// appended to `out` when there are more than fourteen.
bool SplitLine(std::string_view line, InputTexts& fields, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Clearing first is what leaves the missing fields empty, since the loop assigns only those
    // the line has.
    fields = {};
    std::size_t count = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    // Runs once more than there are TABs, so an empty line counts as one empty field and "a<TAB>"
    // as two, "a" and "". The test p == end spares memchr an empty range, whose pointer may be
    // null.
    while (true) {
        const auto* tab =
            p == end ? nullptr : static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
        const char* fieldEnd = tab != nullptr ? tab : end;
        if (count < kInputCount)
            fields[count] = std::string_view(p, static_cast<std::size_t>(fieldEnd - p));
        // Counts on past fourteen without storing, so that the error line can give the real number
        // of fields.
        ++count;
        if (tab == nullptr)
            break;
        p = tab + 1;
    }
    if (count > kInputCount) {
        out += "error: expected 14 tab-separated fields, got ";
        // Room enough for the 20 digits of the largest 64-bit count; to_chars writes no
        // terminating zero, so its end pointer bounds the append.
        char number[24];
        out.append(number, std::to_chars(number, number + sizeof number, count).ptr);
        return false;
    }
    return true;
}

// One line as the window calculates it, its texts appended to `out`.
bool AppendLine(std::string_view line, WorkingRecord& record, ResultTexts& results, NumberFormat format,
                std::string& out)
{
    InputTexts fields;
    if (!SplitLine(line, fields, out))
        return false;
    try {
        // A false return means that a needed text was empty; the other ways a calculation stops
        // arrive as exceptions.
        if (!CalculateTexts(record, fields, results, format)) {
            out += "error: ";
            out += kEmptyFieldMessage;
            return false;
        }
    } catch (const EConvertError& e) {
        // This clause stands before the one for Exception because clauses are tried in order, and
        // a conversion error quotes the field, which has to be escaped and cut.
        AppendConversionError(e, out);
        return false;
    } catch (const Exception& e) {
        out += "error: ";
        out += ErrorBoxText(e.Message());
        return false;
    }
    // The five texts and their TABs in one piece.
    std::size_t length = kResultCount - 1;
    // Sums the sizes first so that `out` grows once: texts of 13, 8, 7, 6 and 7 characters with 4
    // TABs take 45. The rows that failed returned above, so sizes left in `results` by an earlier
    // row are not read here.
    for (std::size_t k = 0; k < kResultCount; ++k)
        length += results.size[k];
    const std::size_t start = out.size();
    out.resize(start + length);
    char* to = out.data() + start;
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (k != 0)
            *to++ = '\t';
        std::memcpy(to, results.text[k].data(), results.size[k]);
        to += results.size[k];
    }
    return true;
}

// A block of whole input lines and, once computed, their output lines.
struct Block {
    // A buffer whose size() is the room, not the content: only the first `size` bytes are valid.
    // It keeps its room when the slot is used again.
    std::vector<char> input;
    std::size_t size = 0;
    std::string output;
    bool allCompleted = true;
    // In a Pipeline the two flags change only under its mutex. While `queued` is false the block
    // belongs to the reading thread; from then until `computed` is true it belongs to the worker
    // that took it.
    bool queued = false;    // read, not yet written
    bool computed = false;  // output ready
};

// Gives one output line per input line, failed ones included, so the two stay in step. "a\nb" and
// "a\nb\n" both give two lines: a missing last line end is supplied, and a final one starts no
// extra empty line.
void Compute(Block& block, LineProcessor& processor)
{
    block.output.clear();
    block.allCompleted = true;
    const char* p = block.input.data();
    const char* const end = p + block.size;
    while (p < end) {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = newline != nullptr ? newline : end;
        // Append stands on the left of && so that it runs for every line; the other way round, the
        // first failed line would stop the rest of the block from being computed.
        block.allCompleted =
            processor.Append(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), block.output) &&
            block.allCompleted;
        block.output += '\n';
        p = newline != nullptr ? newline + 1 : end;
    }
}

// Cuts the input into blocks of whole lines.  Reads the file descriptor
// directly where there is one (a terminal or pipe gives what is there, so
// typed lines are answered at once), through stdio otherwise.
class Reader {
public:
    // fileno gives -1 for a stream with no descriptor, such as one from fmemopen, and ReadSome
    // then uses fread. Where there is a descriptor, reading it goes past stdio's buffer, so
    // nothing may have been read from `in` through stdio before, or those bytes would be missed.
    Reader(std::FILE* in, std::size_t blockBytes, bool skipByteOrderMark)
        : in_(in), fd_(fileno(in)), blockBytes_(blockBytes), skipByteOrderMark_(skipByteOrderMark)
    {
    }

    // Fills `block` with the next lines (the last one possibly without a
    // line end), the byte-order mark dropped from the first when asked;
    // returns false at the end of the input.
    bool Fill(Block& block)
    {
        if (!FillLines(block))
            return false;
        // The flag is cleared on the first block whether or not a mark was there, so the same
        // three bytes later in the input stay data. Each input has its own Reader, so with several
        // files the mark of each is dropped.
        if (skipByteOrderMark_) {
            // The first block holds the whole first line, so the mark too.
            skipByteOrderMark_ = false;
            static constexpr char kMark[] = "\xEF\xBB\xBF";
            if (block.size >= 3 && std::memcmp(block.input.data(), kMark, 3) == 0) {
                // memmove, because source and target overlap. A file holding nothing but the mark
                // leaves an empty block, which gives no output.
                std::memmove(block.input.data(), block.input.data() + 3, block.size - 3);
                block.size -= 3;
            }
        }
        return true;
    }

    // True after a read error, which otherwise looks like the end of the input: lines read before
    // it are still handed out, and the caller asks here once Fill has returned false.
    bool Failed() const noexcept { return failed_; }
    int Errno() const noexcept { return errno_; }

private:
    // Starts with the tail carried over from the last block, then reads until it holds a whole
    // line and either the read came up short or the buffer is full. What follows the last line end
    // goes to carry_. At the end of the input everything left is given out, even without a line
    // end.
    bool FillLines(Block& block)
    {
        if (block.input.size() < blockBytes_)
            block.input.resize(blockBytes_);
        // Makes sure that room is left after the carried bytes: a tail of 100 bytes in a buffer of
        // 64 gives a buffer of 200.
        if (carry_.size() >= block.input.size())
            block.input.resize(carry_.size() * 2);
        if (!carry_.empty())  // memcpy from an empty vector's null data is undefined
            std::memcpy(block.input.data(), carry_.data(), carry_.size());
        block.size = carry_.size();
        carry_.clear();

        std::size_t lastLineEnd = 0;  // one past the last '\n' found
        std::size_t scanned = 0;
        while (true) {
            bool shortRead = false;
            if (!ended_) {
                if (block.size == block.input.size())
                    block.input.resize(block.input.size() * 2);  // a line longer than a block
                // Never zero here. A read into no room would return 0, which ReadSome takes for
                // the end of the input.
                const std::size_t room = block.input.size() - block.size;
                const std::size_t got = ReadSome(block.input.data() + block.size, room);
                block.size += got;
                shortRead = got < room;
            }
            // Searches only the bytes added since the last pass, backwards, so a line that spans
            // many reads is not scanned again and again. lastLineEnd keeps its old value when the
            // new bytes hold no line end.
            if (const void* found = memrchr(block.input.data() + scanned, '\n', block.size - scanned))
                lastLineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - block.input.data()) + 1;
            scanned = block.size;
            // Tested after the scan, so bytes that arrived together with the end are kept. The
            // next call then finds no carried bytes and reads nothing, so it returns false.
            if (ended_)
                return block.size > 0;
            // A short read means that no more is waiting, so complete lines go out at once instead
            // of waiting for a full block. Without a line end so far the loop reads on, doubling
            // the buffer when it is full.
            if (lastLineEnd > 0 && (shortRead || block.size == block.input.size())) {
                // With "ab\ncd" read, lastLineEnd is 3: the block keeps "ab\n" and "cd" opens the
                // next one.
                carry_.assign(block.input.data() + lastLineEnd, block.input.data() + block.size);
                block.size = lastLineEnd;
                return true;
            }
        }
    }

    // Returns 0 only at the end or on an error, and sets ended_ in both cases so that it is not
    // called again. A terminal could give more after its end-of-file key, and ended_ keeps that
    // out.
    std::size_t ReadSome(char* to, std::size_t room)
    {
        if (fd_ < 0) {
            const std::size_t got = std::fread(to, 1, room, in_);
            if (got < room) {
                ended_ = true;
                failed_ = std::ferror(in_) != 0;
                errno_ = errno;
            }
            return got;
        }
        while (true) {
            const ssize_t got = ::read(fd_, to, room);
            if (got > 0)
                return static_cast<std::size_t>(got);
            // A signal that interrupts the read before any byte arrived is no error; the read is
            // simply made again.
            if (got < 0 && errno == EINTR)
                continue;
            ended_ = true;
            if (got < 0) {
                failed_ = true;
                errno_ = errno;
            }
            return 0;
        }
    }

    std::FILE* in_;
    int fd_;
    std::size_t blockBytes_;
    bool skipByteOrderMark_;
    // The start of a line whose end has not been read yet. It holds no '\n', as it is cut after
    // the last one.
    std::vector<char> carry_;
    bool ended_ = false;
    bool failed_ = false;
    int errno_ = 0;
};

// The result of fwrite is not needed: the stream's error flag stays set once a write failed, so
// this also returns false after an earlier failure.
bool WriteBlock(const Block& block, std::FILE* out)
{
    if (!block.output.empty())
        std::fwrite(block.output.data(), 1, block.output.size(), out);
    return std::ferror(out) == 0;
}

// One job: read, compute and write on the calling thread.
bool RunOneJob(Reader& reader, std::FILE* out, LineProcessor& processor)
{
    Block block;
    bool allCompleted = true;
    // A failed write ends the loop early, as further results could not be delivered;
    // RunBatchCommand finds the same error flag after its last file.
    while (reader.Fill(block)) {
        Compute(block, processor);
        allCompleted = block.allCompleted && allCompleted;
        if (!WriteBlock(block, out))
            break;
    }
    return allCompleted;
}

// Several jobs: this thread reads blocks into a ring of slots; workers
// compute them; whichever worker finishes the oldest unwritten block writes
// it and every finished block after it, so the output keeps input order and
// nobody waits on input to write output.  A slot is reused only after its
// block was written: at most `slots` blocks are in memory.
class Pipeline {
public:
    // The ring is sized once and never resized, so pointers and references to its blocks stay good
    // while the lock is released. `slots` must be at least 1, as it is the divisor that maps a
    // sequence number to a slot.
    Pipeline(std::FILE* out, std::size_t slots) : out_(out), blocks_(slots) {}

    // Call once per Pipeline: the sequence numbers and the end flags are not reset. Each worker
    // gets a processor of its own, so their state needs no lock.
    bool Run(Reader& reader, std::vector<std::unique_ptr<LineProcessor>>& processors)
    {
        std::vector<std::thread> workers;
        workers.reserve(processors.size());
        for (auto& processor : processors)
            workers.emplace_back([this, &processor] { Work(*processor); });

        std::uint64_t next = 0;
        while (true) {
            Block* block;
            {
                std::unique_lock lock(mutex_);
                // With 8 slots, block 9 goes into slot 1 and so waits here until block 1 has been
                // written. This is also what holds reading back when output is slow. stop_ ends
                // the wait when no more output is wanted.
                changed_.wait(lock, [&] { return !blocks_[next % blocks_.size()].queued || stop_; });
                if (stop_)
                    break;
                block = &blocks_[next % blocks_.size()];
            }
            // Filled without the lock, since a read may block for long and the workers must go on
            // computing and writing meanwhile. No worker touches the block until its number is in
            // work_.
            if (!reader.Fill(*block))
                break;
            std::lock_guard lock(mutex_);
            block->queued = true;
            block->computed = false;
            work_.push_back(next++);
            changed_.notify_all();
        }
        {
            // Reached at the end of the input and after a stop alike. Without this flag the
            // workers would wait for ever and the joins below would not return.
            std::lock_guard lock(mutex_);
            inputEnded_ = true;
            changed_.notify_all();
        }
        for (auto& worker : workers)
            worker.join();
        // Rethrown only after the joins, when no worker uses the blocks or `failure_` any more.
        if (failure_)
            std::rethrow_exception(failure_);
        return allCompleted_;
    }

private:
    void Work(LineProcessor& processor)
    {
        std::unique_lock lock(mutex_);
        while (true) {
            // The end of the input alone does not end a worker: blocks still in work_ are taken
            // first, and it returns only when none is left.
            changed_.wait(lock, [&] { return !work_.empty() || inputEnded_; });
            if (work_.empty())
                return;
            const std::uint64_t sequence = work_.front();
            work_.pop_front();
            Block& block = blocks_[sequence % blocks_.size()];
            // Computing without the lock is what lets the workers run side by side; the block is
            // this worker's alone until it is marked computed.
            lock.unlock();
            try {
                Compute(block, processor);
            } catch (...) {
                lock.lock();
                // Only the first exception is kept. The block still goes on to be marked computed,
                // so that nextToWrite_ can move past it, while stop_ keeps its output from being
                // written.
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
                block.output.clear();
                lock.unlock();
            }
            lock.lock();
            block.computed = true;
            WriteFinished(lock);
        }
    }

    // Called with the lock held; writes finished blocks in order unless
    // another worker is already doing so (it will see this one too).
    void WriteFinished(std::unique_lock<std::mutex>& lock)
    {
        if (writing_)
            return;
        // Marks this worker as the one writer while the lock is released below, so output order
        // holds without blocking the others. The flag is cleared under the same hold of the lock
        // that found no finished block, so a block finished in between cannot be left behind.
        writing_ = true;
        while (true) {
            Block& block = blocks_[nextToWrite_ % blocks_.size()];
            if (!block.queued || !block.computed)
                break;
            lock.unlock();
            // After a stop the remaining blocks pass through unwritten, which still frees their
            // slots and advances the order.
            const bool written = stop_ || WriteBlock(block, out_);
            lock.lock();
            allCompleted_ = block.allCompleted && allCompleted_;
            if (!written)
                stop_ = true;
            block.queued = false;
            ++nextToWrite_;
            // Wakes the reading thread, which may be waiting for this very slot or for stop_.
            changed_.notify_all();
        }
        writing_ = false;
    }

    std::FILE* out_;
    std::vector<Block> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Sequence numbers of blocks read but not yet taken by a worker, oldest first. They count up
    // without wrapping at the ring's size; the modulo gives the slot.
    std::deque<std::uint64_t> work_;
    std::uint64_t nextToWrite_ = 0;
    bool writing_ = false;
    bool inputEnded_ = false;
    bool stop_ = false;
    bool allCompleted_ = true;
    std::exception_ptr failure_;
};

}  // namespace

// Replaces what `out` held, unlike AppendLine, and adds no line end. The text is the same as the
// batch gives for the line outside precise mode.
bool ProcessLine(std::string_view line, WorkingRecord& record, NumberFormat format, std::string& out)
{
    out.clear();
    ResultTexts results{};
    return AppendLine(line, record, results, format, out);
}

// SplitLine and InputTexts serve both modes, so both must want the same number of fields.
static_assert(kInputCount == kPreciseFieldCount);

LineCalculator::LineCalculator(const BatchMode& mode)
    : format_(mode.format), precise_(mode.precise), preciseRows_(mode.settings, mode.format, mode.columns)
{
}

bool LineCalculator::Append(std::string_view line, std::string& out)
{
    if (!precise_)
        return AppendLine(line, record_, results_, format_, out);
    // An empty line and a comment are written out as they are (without the
    // line end, as every line).
    std::string_view text = line;
    // The CR is dropped here only to recognise an empty line or a comment. SplitLine below gets
    // the untouched `line` and drops its own CR; given `text`, it would take off a second one.
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.empty() || text.front() == '#') {
        out += text;
        return true;
    }
    InputTexts fields;
    if (!SplitLine(line, fields, out))
        return false;
    try {
        // Only conversion errors become an error line here. Another exception leaves Append; with
        // several jobs Pipeline::Work catches it and Run throws it again on the calling thread.
        return preciseRows_.Append(fields, out);
    } catch (const EConvertError& e) {
        AppendConversionError(e, out);
        return false;
    }
}

void AppendEchoedText(std::string_view text, std::string& out)
{
    // Counts characters of the input, not of the output: an escape such as "\x00" counts as one.
    std::size_t shown = 0;
    while (!text.empty()) {
        // Tested only while text remains, so exactly 80 characters are shown whole and the
        // ellipsis appears from the 81st on.
        if (shown == kEchoedCharacters) {
            out += "\xE2\x80\xA6";  // "…"
            return;
        }
        char32_t code = 0;
        std::size_t length = DecodeUtf8(text, code);
        if (length == 0) {
            // Steps over a single byte, so decoding starts afresh at the next one: E2 followed by
            // "A" gives "\xe2A" and the letter is not lost.
            length = 1;
            AppendEscapedBytes(text.substr(0, 1), out);
        } else if (IsUnsafeToShow(code)) {
            AppendEscapedBytes(text.substr(0, length), out);
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
        ++shown;
    }
}

bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const BatchMode& mode,
                   const StreamOptions& options)
{
    StreamOptions modeOptions = options;
    // Precise mode skips the mark whatever the caller's options say; otherwise their choice
    // stands. The factory below holds `mode` by reference, which is enough as it is used only
    // during this call.
    modeOptions.skipByteOrderMark = options.skipByteOrderMark || mode.precise;
    return ProcessStream(in, out, readFailed, modeOptions,
                         [&mode] { return std::make_unique<LineCalculator>(mode); });
}

bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const StreamOptions& options,
                   const LineProcessorFactory& makeProcessor)
{
    // At least one byte, because a buffer of size 0 would stay at 0 when doubled, and the first
    // read would look like the end of the input.
    Reader reader(in, options.blockBytes == 0 ? 1 : options.blockBytes, options.skipByteOrderMark);
    bool allCompleted;
    if (options.jobs <= 1) {
        const auto processor = makeProcessor();
        allCompleted = RunOneJob(reader, out, *processor);
    } else {
        // One processor for each worker, all made on this thread before a worker starts, so the
        // factory need not cope with calls from several threads.
        std::vector<std::unique_ptr<LineProcessor>> processors;
        for (unsigned k = 0; k < options.jobs; ++k)
            processors.push_back(makeProcessor());
        // 4 jobs with 2 blocks each give 8 slots. The max keeps the ring from being empty when
        // blocksPerJob is 0.
        Pipeline pipeline(out, std::size_t{options.jobs} * std::max(1u, options.blocksPerJob));
        allCompleted = pipeline.Run(reader, processors);
    }
    readFailed = reader.Failed();
    // errno is set last, and only on failure, so that the caller can name the cause; it must read
    // it before another call changes it.
    if (readFailed)
        errno = reader.Errno();
    return allCompleted;
}

// Counts the cores in the process's affinity mask, which taskset or a container may have narrowed,
// not those of the machine. A failed call, for one because the kernel's mask is larger than
// cpu_set_t, gives 1.
unsigned AvailableCores() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

namespace {

// The options that set a --precise setting, and the ranges of those that
// ERFA's refraction model (eraRefco) would otherwise clamp without a word.
struct SettingOption {
    const char* name;
    // A pointer to member, so one loop in RunBatchCommand can store any of the settings without a
    // branch for each.
    double PreciseSettings::*value;
    const char* quantity = nullptr;  // nullptr: any finite value
    // Both ends are allowed values, and they are read only when `quantity` is set.
    double low = 0.0, high = 0.0;
    const char* unit = "";
};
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
    // Fixed notation writes 1e6 as "1000000" rather than "1e+06", and 0.1 as "0.1". The buffer is
    // ample for the ends in kSettingOptions; a much larger value would need more room.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// An argument as a usage message echoes it.
std::string Echoed(std::string_view argument)
{
    std::string text;
    AppendEchoedText(argument, text);
    return text;
}

// Built from kPreciseColumnNames, so the message for an unknown column follows that table.
std::string ColumnNames()
{
    std::string names;
    for (const char* name : kPreciseColumnNames)
        names += names.empty() ? name : std::string(", ") + name;
    return names;
}

// Returns the exit status for a usage error, so that a caller can report and leave in one
// statement.
int UsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "tavik-calc: %s\nTry 'tavik-calc --help' for more information.\n", message.c_str());
    return 2;
}

}  // namespace

// `argv` starts at the first argument, without the program's name. The arguments are checked in
// full before a file is opened, so a usage error leaves no partial results. --help and --version
// act as soon as they are met, while an error in an earlier argument comes first.
int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, NumberFormat format)
{
    std::vector<const char*> files;
    BatchMode mode;
    mode.format = format;
    StreamOptions options;
    options.jobs = std::min(AvailableCores(), kMaxJobs);
    // The last option seen that only precise mode uses. It is checked after the loop, so --precise
    // may stand before or after it.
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
        // A lone "-" and an empty argument count as files, as does whatever follows "--". Files
        // and options may be mixed.
        if (optionsEnded || arg.size() <= 1 || arg.front() != '-') {
            files.push_back(argv[k]);
            continue;
        }
        if (arg == "--precise") {
            mode.precise = true;
            continue;
        }
        if (arg == "--jobs" || arg.substr(0, 7) == "--jobs=") {
            std::string_view number;
            if (arg == "--jobs") {
                if (k + 1 == argc)
                    return UsageError(err, "option '--jobs' needs a number");
                number = argv[++k];
            } else {
                number = arg.substr(7);
            }
            unsigned jobs = 0;
            // from_chars takes no leading blank or '+', and the end must be reached, so "4x" is
            // refused; a number too large for unsigned comes back as an error in `ec`.
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), jobs);
            if (ec != std::errc{} || end != number.data() + number.size() || jobs < 1 || jobs > kMaxJobs)
                return UsageError(err, "option '--jobs' needs a whole number from 1 to " + std::to_string(kMaxJobs) +
                                           ", not '" + std::string(number) + "'");
            options.jobs = jobs;
            continue;
        }
        if (arg == "--columns" || arg.substr(0, 10) == "--columns=") {
            std::string_view list;
            if (arg == "--columns") {
                if (k + 1 == argc)
                    return UsageError(err, "option '--columns' needs a list of columns");
                list = argv[++k];
            } else {
                list = arg.substr(10);
            }
            std::string unknown;
            if (!ReadPreciseColumns(list, mode.columns, unknown))
                return UsageError(err, "option '--columns': unknown column '" + Echoed(unknown) + "' (the columns: " +
                                           ColumnNames() + ")");
            settingGiven = "--columns";
            continue;
        }
        const SettingOption* option = nullptr;
        std::string_view value;
        bool hasValue = false;
        // Goes on after a match, which does no harm: the names differ and `arg` still views the
        // option itself, so `k` moves on at most once.
        for (const SettingOption& candidate : kSettingOptions) {
            const std::string_view name = candidate.name;
            if (arg == name) {
                option = &candidate;
                if (k + 1 < argc) {
                    // The next argument is taken as the value whatever it looks like, so that
                    // "--dut1 -0.2" works.
                    value = argv[++k];
                    hasValue = true;
                }
            } else if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
                // The '=' must follow the full name directly, so neither "--heights=1" nor a
                // shortened name matches.
                option = &candidate;
                value = arg.substr(name.size() + 1);
                hasValue = true;
            }
        }
        if (option == nullptr)
            return UsageError(err, "unknown option '" + Echoed(arg) + "'");
        if (!hasValue)
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number");
        double number = 0.0;
        if (!ReadOptionNumber(value, format, number))
            return UsageError(err, "option '" + std::string(option->name) + "' needs a number, not '" +
                                       Echoed(value) + "'");
        // Written as a negated "inside the range" so that a NaN, for which both comparisons are
        // false, would be refused too.
        if (option->quantity != nullptr && !(number >= option->low && number <= option->high))
            return UsageError(err, "option '" + std::string(option->name) + "' needs " + option->quantity +
                                       " from " + RangeText(option->low) + " to " + RangeText(option->high) +
                                       option->unit + ", not '" + Echoed(value) + "'");
        // An option given twice keeps its last value.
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
        // Files are opened one at a time, when their turn comes, so the results of earlier files
        // have been produced by the time a later one proves missing.
        std::FILE* file = isStdin ? in : std::fopen(name, "rb");
        if (file == nullptr) {
            std::fprintf(err, "tavik-calc: cannot open '%s': %s\n", name, std::strerror(errno));
            return 2;
        }
        bool readFailed = false;
        // ProcessStream stands on the left of && so that a failed row in one file does not keep
        // the next file from being computed.
        allCompleted = ProcessStream(file, out, readFailed, mode, options) && allCompleted;
        // Saved at once, because fclose may change errno before the message below uses it.
        const int readErrno = errno;
        if (!isStdin)
            std::fclose(file);
        if (readFailed) {
            std::fprintf(err, "tavik-calc: cannot read '%s': %s\n", name, std::strerror(readErrno));
            return 2;
        }
    }
    // The flush sends out what stdio still holds, so a full disk is noticed here and not lost at
    // exit; ferror also catches a write that failed earlier.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tavik-calc: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    return allCompleted ? 0 : 1;
}

}  // namespace tavik
