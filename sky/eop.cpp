/*
 * Turns the text of an IERS daily series into a table of UT1 - UTC and pole coordinates, and
 * interpolates that table at a UTC instant. Read loads the file whole and passes it to Parse,
 * which picks one of two layouts from the first non-blank line and sends each accepted day through
 * a common check of range and order. The table replaces the caller's only once the whole text has
 * been accepted, so a failure leaves the old one in place. At relies on the strictly increasing
 * MJD that Parse enforces, and keeps its search position in the caller's variable, not in the
 * table.
 */
#include "sky/eop.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavik {

namespace {

// MJD 0 as a Julian Date.
constexpr double kMjdZero = 2400000.5;

// What the Earth does (note 2 of Read): UT1 - UTC stays within 0.9 s by the
// definition of UTC since 1972 (within 0.1 s before, in the C04 series);
// the pole wanders within about 0.6 arcsec of its mean.
constexpr double kMostDut1 = 1.0;      // s
constexpr double kMostPole = 2.0;      // arcsec

// A number from a text in '.' form, whatever the locale; false for anything
// else (blanks around it are not part of it).
bool Number(std::string_view text, double& value)
{
    // Checked first because the sign test below reads the first character.
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+')  // from_chars takes no plus sign
        ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // The number must use up the whole text, so "1.5x" fails although 1.5 was parsed, and value
    // may then already be overwritten. from_chars also accepts "inf" and "nan", which isfinite
    // turns away.
    return ec == std::errc{} && stop == end && std::isfinite(value);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Columns [first, last] (counted from 1, as the IERS describe them) of a
// line, blanks trimmed; empty where the line is shorter.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last)
{
    if (line.size() < first)
        return {};
    // substr stops at the end of the line, so a line ending inside the field gives the part that
    // is there. Columns 59 to 68 become offset 58, length 10.
    return Trimmed(line.substr(first - 1, last - first + 1));
}

// Splits at runs of blanks and tabs. The words are views into the caller's text and last no longer
// than it does.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            ++k;
        const std::size_t start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '\t')
            ++k;
        if (k > start)
            words.push_back(line.substr(start, k - start));
    }
    return words;
}

// A finals2000A line: the date in 1-6 (two digits each, blank-padded), a
// blank, the MJD with two decimals in 8-15.
bool LooksLikeFinals(std::string_view line)
{
    // The indices count from 0: line[6] is column 7, the blank after the date, and line[12] is
    // column 13, the decimal point of an MJD such as 41684.00.
    if (line.size() < 15 || line[6] != ' ' || line[12] != '.')
        return false;
    for (std::size_t k = 0; k < 6; ++k)
        if (line[k] != ' ' && (line[k] < '0' || line[k] > '9'))
            return false;
    double mjd;
    return Number(Columns(line, 8, 15), mjd);
}

// The file's lines, each without its line end (LF or CR LF).
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line)
    {
        if (at_ >= text_.size())
            return false;
        // Without a final line end, find gives npos and min turns it into the text's length. at_
        // then lands past the end and the next call returns false; a line end at the very end of
        // the text adds no empty line.
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        line = text_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at_ = end + 1;
        ++number_;
        return true;
    }
    std::size_t Number() const noexcept { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    // Counts the lines handed out, blank ones included, so after Next it is the current line's
    // number counted from 1, as error messages need it.
    std::size_t number_ = 0;
};

}  // namespace

bool EarthOrientation::Read(const std::string& path, EarthOrientation& out, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may itself change errno.
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read '" + path + "': " + std::strerror(readErrno);
        return false;
    }
    return Parse(text, path, out, error);
}

bool EarthOrientation::Parse(std::string_view text, const std::string& name, EarthOrientation& out,
                             std::string& error)
{
    std::vector<Day> days;
    Lines lines(text);
    std::string_view line;
    const auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lines.Number()) + ": " + what;
        return false;
    };
    // Both layouts add their days through here. The test !(mjd > last) refuses a repeated day as
    // well as a step back, which keeps the table sorted for At's binary search and its divisor
    // above zero.
    const auto add = [&](double mjd, double dut1, double x, double y) {
        if (std::fabs(dut1) > kMostDut1)
            return fail("UT1-UTC beyond 1 s");
        if (std::fabs(x) > kMostPole || std::fabs(y) > kMostPole)
            return fail("polar motion beyond 2 arcsec");
        if (!days.empty() && !(mjd > days.back().mjd))
            return fail("MJD " + std::to_string(static_cast<long long>(mjd)) + " does not follow MJD " +
                        std::to_string(static_cast<long long>(days.back().mjd)));
        days.push_back({mjd, dut1, x, y});
        return true;
    };

    // The layout, from the first line with something on it.
    bool finals = false;
    {
        Lines probe(text);
        while (probe.Next(line))
            if (!Trimmed(line).empty()) {
                finals = LooksLikeFinals(line);
                break;
            }
    }

    if (finals) {
        while (lines.Next(line)) {
            if (Trimmed(line).empty())
                continue;
            double mjd;
            if (!LooksLikeFinals(line) || !Number(Columns(line, 8, 15), mjd) || mjd != std::floor(mjd))
                return fail("not a line of the finals2000A layout (a whole MJD in columns 8-15)");
            // Dates still waiting for values.
            const std::string_view ut1A = Columns(line, 59, 68);
            // Column 17 is the flag of the Bulletin A polar motion. This test comes before any
            // value is parsed, so a day lacking either Bulletin A entry is passed over even if
            // Bulletin B columns are filled.
            if (ut1A.empty() || Columns(line, 17, 17).empty())
                continue;
            double dut1, x, y;
            if (!Number(ut1A, dut1))
                return fail("columns 59-68 (UT1-UTC) hold no number");
            if (!Number(Columns(line, 19, 27), x) || !Number(Columns(line, 38, 46), y))
                return fail("columns 19-27 and 38-46 (polar motion x, y) hold no numbers");
            const std::string_view xB = Columns(line, 135, 144), yB = Columns(line, 145, 154);
            const std::string_view ut1B = Columns(line, 155, 165);
            // Bulletin B overwrites the pole only as a pair: one coordinate without the other is
            // an error, not a mix of the two bulletins.
            if (!xB.empty() || !yB.empty()) {
                if (!Number(xB, x) || !Number(yB, y))
                    return fail("columns 135-154 (Bulletin B polar motion) hold no numbers");
            }
            if (!ut1B.empty() && !Number(ut1B, dut1))
                return fail("columns 155-165 (Bulletin B UT1-UTC) hold no number");
            if (!add(mjd, dut1, x, y))
                return false;
        }
    } else {
        bool inData = false;
        while (lines.Next(line)) {
            const std::vector<std::string_view> words = Words(line);
            double first;
            if (words.empty())
                continue;
            if (!Number(words[0], first)) {
                // Lines that start with a word are skipped as header only until the first numeric
                // line; after that they are errors.
                if (inData)
                    return fail("not a line of the EOP C04 series");
                continue;  // a header line
            }
            inData = true;
            // EOP 20 C04 has the hour (0 to 23) before the MJD.
            double v[8];
            const std::size_t count = std::min<std::size_t>(words.size(), 8);
            for (std::size_t k = 0; k < count; ++k)
                if (!Number(words[k], v[k]))
                    return fail("column " + std::to_string(k + 1) + " is not a number");
            // The fourth number tells the two forms apart: below 24 it is an hour, otherwise the
            // MJD itself. With 1962 1 1 37665, m is 3 and UT1-UTC is v[6]; with an hour in
            // between, m is 4 and it is v[7], the last element of v. The size check below must
            // precede any use of v[m] to v[m + 3].
            const std::size_t m = count > 3 && v[3] < 24.0 ? 4 : 3;
            if (words.size() < m + 4)
                return fail("not a line of the EOP C04 series (year, month, day, MJD, x, y, UT1-UTC)");
            const double year = v[0], month = v[1], day = v[2], mjd = v[m];
            double djm0, djm;
            // The calendar date is converted and compared with the MJD column, which catches
            // shifted columns: 1962 1 1 must come with 37665.
            if (year != std::floor(year) || month != std::floor(month) || day != std::floor(day) ||
                std::fabs(year) > 1e6 || mjd != std::floor(mjd) ||
                eraCal2jd(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), &djm0, &djm) !=
                    0 ||
                djm != mjd)
                return fail("the date is not MJD " + std::string(words[m]));
            if (!add(mjd, v[m + 3], v[m + 1], v[m + 2]))
                return false;
        }
    }

    if (days.size() < 2) {
        error = name + ": " + (days.empty() ? "no Earth orientation values" : "one day of values, two needed") +
                " (an IERS EOP C04 or finals2000A file)";
        return false;
    }
    // The table holds numbers only, no views, so the text may be freed after this. The pole stays
    // in arcseconds, as read.
    out.days_ = std::move(days);
    out.name_ = name;
    return true;
}

bool EarthOrientation::At(double utc1, double utc2, std::size_t& day, EarthOrientationValues& out) const noexcept
{
    // The instant's day and fraction, in astropy's arithmetic.
    const double mjd = std::floor(utc1 - kMjdZero + utc2);
    // Taking the whole day off utc1 before adding utc2 keeps the digits of a small utc2. For
    // 2460000.5 and 0.75, mjd is 60000 and the fraction 0.75.
    const double fraction = utc1 - (kMjdZero + mjd) + utc2;
    if (!std::isfinite(mjd) || days_.size() < 2)
        return false;

    // The interval days_[day] <= mjd < days_[day + 1]: the one met last, the
    // next one, or searched for.
    const auto holds = [&](std::size_t k) {
        return k + 1 < days_.size() && days_[k].mjd <= mjd && mjd < days_[k + 1].mjd;
    };
    // Rows in time order mostly hit the noted interval or the one after it. The binary search
    // serves jumps, and fails for an instant before the first day or on or after the last.
    if (!holds(day)) {
        if (holds(day + 1)) {
            ++day;
        } else {
            const auto next = std::upper_bound(days_.begin(), days_.end(), mjd,
                                               [](double m, const Day& d) { return m < d.mjd; });
            if (next == days_.begin() || next == days_.end())
                return false;
            // next is the first day later than mjd, so the interval starts one entry before it.
            day = static_cast<std::size_t>(next - days_.begin()) - 1;
        }
    }

    const Day& a = days_[day];
    const Day& b = days_[day + 1];
    // Dividing by the actual spacing carries the line across gaps: between days 101 and 105, noon
    // of day 103 gives (2 + 0.5) / 4 = 0.625.
    const double p = (mjd - a.mjd + fraction) / (b.mjd - a.mjd);
    double dDut1 = b.dut1 - a.dut1;
    // From -0.400 to 0.599 the difference 0.999 becomes -0.001, so halfway gives -0.4005 and not a
    // value near 0.1. This holds as long as UT1 itself drifts by less than half a second between
    // the two days.
    dDut1 -= std::nearbyint(dDut1);  // a leap second between the two days
    out.dut1 = a.dut1 + p * dDut1;
    out.xp = (a.xp + p * (b.xp - a.xp)) * ERFA_DAS2R;
    out.yp = (a.yp + p * (b.yp - a.yp)) * ERFA_DAS2R;
    return true;
}

std::string EarthOrientation::MissingMessage(double utc1, double utc2) const
{
    int year, month, day;
    double fraction;
    char date[64];
    // eraJd2cal returns nonzero for a date outside the range it accepts; the message then gives
    // the MJD instead.
    if (eraJd2cal(utc1, utc2, &year, &month, &day, &fraction) == 0)
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(date, sizeof date, "MJD %.0f", std::floor(utc1 - kMjdZero + utc2));
    return "no Earth orientation for " + std::string(date) + " in " + name_;
}

}  // namespace tavik
