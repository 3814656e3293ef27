/*
 * Turns a line of tab-separated fields into a line of results, or into an "error: " text in its
 * place. LineCalculator::Append first passes through blank and comment lines, then sends the rest
 * either through SplitLine and CalculateTexts or, in precise mode, through the row calculator,
 * which is first asked whether the line repeats the one before. Field texts are views into the
 * line, so the line has to outlive the calculation. Text from the input reaches conversion errors
 * through AppendEchoedText, which decodes it as UTF-8, escapes what a terminal would act on and
 * cuts it short.
 */
#include "batch/lines.h"

#include <charconv>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "calc/exceptions.h"

namespace tavik {

namespace {

// How many characters of an echoed text an error line shows.
constexpr std::size_t kEchoedCharacters = 80;

// The length of the UTF-8 sequence at the start of `text` and its code
// point, or 0 when it does not start with one (a stray continuation byte,
// an overlong form, a surrogate, beyond U+10FFFF, or cut short).
std::size_t DecodeUtf8(std::string_view text, char32_t& code) noexcept
{
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative. The text
    // must not be empty, as byte(0) is read unchecked.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // give a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so that no byte past the end is read.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
    // 80 A6 gives 2, then 0x80, then 0x2026.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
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
            const auto b = static_cast<unsigned char>(c);
            const char escaped[] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
}

}  // namespace

void AppendConversionError(const EConvertError& e, std::string& out)
{
    const std::string_view message = e.Message();
    std::string shown;
    // The size test keeps the opening quote and the ending from overlapping. Only the text between
    // them is echoed, so a long field is cut but the ending still shows.
    if (message.size() >= 1 + kNotANumberEnding.size() && message.front() == '\'' &&
        message.substr(message.size() - kNotANumberEnding.size()) == kNotANumberEnding) {
        shown += '\'';
        AppendEchoedText(message.substr(1, message.size() - 1 - kNotANumberEnding.size()), shown);
        shown += kNotANumberEnding;
    } else {
        AppendEchoedText(message, shown);
    }
    out += "error: ";
    out += ErrorBoxText(shown);
}

// The TABs are found sixteen bytes at a time (a row's fields are short: one
// library call per field would cost more than the search).
bool SplitLine(std::string_view line, InputTexts& fields, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Counts on past kInputCount without storing, so that the error can give the real number of
    // fields.
    std::size_t count = 0;
    const char* const begin = line.data();
    const std::size_t size = line.size();
    std::size_t fieldStart = 0;
    const auto tabAt = [&](std::size_t k) {
        if (count < kInputCount)
            fields[count] = std::string_view(begin + fieldStart, k - fieldStart);
        ++count;
        fieldStart = k + 1;
    };
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    const auto tabsIn = [&](std::size_t from, unsigned mask) {
        // Takes the lowest set bit and clears it, so the TABs come in ascending order, as tabAt
        // needs for fieldStart.
        for (; mask != 0; mask &= mask - 1)
            tabAt(from + static_cast<std::size_t>(__builtin_ctz(mask)));
    };
    const auto tabMask = [&](std::size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + from));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)));
    };
    for (; k + 16 <= size; k += 16)
        tabsIn(k, tabMask(k));
    if (k < size && size >= 16) {
        // The last sixteen bytes, without those already looked at.
        const std::size_t seen = k - (size - 16);
        // With 20 bytes, k is 16 and the load covers bytes 4 to 19; shifting out the 12 seen
        // leaves byte 16 at bit 0, matching the offset k.
        tabsIn(k, tabMask(size - 16) >> seen);
        k = size;
    }
#endif
    // Reached with bytes left only when the line is shorter than 16 bytes or there is no SSE2.
    for (; k < size; ++k)
        if (begin[k] == '\t')
            tabAt(k);
    // The last field has no TAB after it. An empty line thus counts as one empty field.
    if (count < kInputCount)
        fields[count] = std::string_view(begin + fieldStart, size - fieldStart);
    ++count;
    // A short line is accepted here, its missing fields being empty.
    for (std::size_t missing = count; missing < kInputCount; ++missing)
        fields[missing] = {};
    if (count > kInputCount) {
        out += "error: expected 14 tab-separated fields, got ";
        char number[24];
        out.append(number, std::to_chars(number, number + sizeof number, count).ptr);
        return false;
    }
    return true;
}

namespace {

// One line as the window calculates it, its texts appended to `out`.
bool AppendLine(std::string_view line, WorkingRecord& record, ResultTexts& results, NumberFormat format,
                std::string& out)
{
    InputTexts fields;
    if (!SplitLine(line, fields, out))
        return false;
    try {
        if (!CalculateTexts(record, fields, results, format)) {
            out += "error: ";
            out += kEmptyFieldMessage;
            return false;
        }
    } catch (const EConvertError& e) {
        AppendConversionError(e, out);
        return false;
    } catch (const Exception& e) {
        out += "error: ";
        out += ErrorBoxText(e.Message());
        return false;
    }
    // The five texts and their TABs in one piece.
    std::size_t length = kResultCount - 1;
    for (std::size_t k = 0; k < kResultCount; ++k)
        length += results.size[k];
    const std::size_t start = out.size();
    out.resize(start + length);
    // Taken after the resize, which may move the buffer.
    char* to = out.data() + start;
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (k != 0)
            *to++ = '\t';
        std::memcpy(to, results.text[k].data(), results.size[k]);
        to += results.size[k];
    }
    return true;
}

}  // namespace

// Replaces what `out` held, where LineCalculator::Append adds to it.
bool ProcessLine(std::string_view line, WorkingRecord& record, NumberFormat format, std::string& out)
{
    out.clear();
    ResultTexts results{};
    return AppendLine(line, record, results, format, out);
}

static_assert(kInputCount == kPreciseFieldCount);

LineCalculator::LineCalculator(const BatchMode& mode)
    : format_(mode.format), precise_(mode.precise), preciseRows_(mode.settings, mode.format, mode.columns, mode.rules, mode.bodies),
      zoneLeftOut_(mode.rules.zone != nullptr ? IndexOf(Field::TimeZone) : kRowFieldCount)
{
}

bool LineCalculator::Append(std::string_view line, std::string& out)
{
    if (AppendBlankOrComment(line, out))
        return true;
    if (!precise_)
        return AppendLine(line, record_, results_, format_, out);
    // A plan's row that repeats the instant of the row before, without
    // splitting it.
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    // The call's return value tells whether the row was dealt with; `completed` tells how it
    // ended.
    bool completed = false;
    if (preciseRows_.AppendIfRepeated(text, out, completed))
        return completed;
    RowTexts fields;
    if (!SplitRow(line, fields, scratch_, out, zoneLeftOut_))
        return false;
    try {
        return preciseRows_.Append(fields, out);
    } catch (const EConvertError& e) {
        AppendConversionError(e, out);
        return false;
    }
}

bool AppendBlankOrComment(std::string_view line, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // A line of only "\r" counts as empty: nothing is added, and the result is still true.
    if (!line.empty() && line.front() != '#')
        return false;
    out += line;
    return true;
}

void AppendEchoedText(std::string_view text, std::string& out)
{
    std::size_t shown = 0;
    while (!text.empty()) {
        // Tested only while text remains, so exactly 80 characters get no ellipsis and 81 do. An
        // escaped character counts as one, however long its escape.
        if (shown == kEchoedCharacters) {
            out += "\xE2\x80\xA6";  // "…"
            return;
        }
        char32_t code = 0;
        std::size_t length = DecodeUtf8(text, code);
        if (length == 0) {
            // Skipping a single byte lets decoding pick up again at the next valid character, and
            // keeps the loop advancing.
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
    // Set on a copy, whatever the caller chose: a mark left in place would become part of the
    // first field, or hide a leading "#".
    modeOptions.skipByteOrderMark = true;
    // Each call of this function makes a separate calculator, so the working record and results
    // are not shared between them.
    return ProcessStream(in, out, readFailed, modeOptions,
                         [&mode] { return std::make_unique<LineCalculator>(mode); });
}

std::string Echoed(std::string_view text)
{
    std::string shown;
    AppendEchoedText(text, shown);
    return shown;
}

}  // namespace tavik
