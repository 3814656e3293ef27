// Earth orientation from the IERS daily series: UT1 - UTC and polar motion
// at an instant of UTC, for the observed places of tavik-calc --precise.
//
// Two layouts are read, told apart by the file's lines:
//   - the IERS EOP C04 series (EOP 14 C04, as in eopc04_IAU2000.62-now;
//     EOP 20 C04 with its hour column): header lines, then one line per day
//     of numbers separated by blanks: year month day [hour] MJD x y UT1-UTC
//     and further columns that are not used;
//   - the IERS Rapid Service finals2000A layout (finals2000A.all, .data,
//     .daily): fixed columns, MJD in 8-15, Bulletin A x, y in 19-27 and
//     38-46 (arcsec), UT1-UTC in 59-68 (s), Bulletin B x, y, UT1-UTC in
//     135-144, 145-154, 155-165 where given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// UT1 - UTC and the coordinates of the pole at one instant.
struct EarthOrientationValues {
    double dut1 = 0.0;  // UT1 - UTC (s)
    double xp = 0.0;    // polar motion x (radians)
    double yp = 0.0;    // polar motion y (radians)
};

class EarthOrientation {
public:
    // Reads an IERS file of either layout.
    //
    // Given:
    //    path    the file
    // Returned:
    //    out     its daily values (replaced)
    //    error   when the function value is false: what is wrong, naming
    //            the file and, for a line that is not one of the layout's,
    //            its line number ("FILE:LINE: ...")
    //
    // Notes:
    // 1) The days must follow one another in increasing MJD; the date of a
    //    C04 line must be its MJD's.  Gaps are allowed (the values are
    //    interpolated across them, as IERS tables are).
    // 2) Values beyond what the Earth does (|UT1 - UTC| above 1 s, a pole
    //    more than 2 arcsec away) make the line malformed: a column taken
    //    for another.
    // 3) finals2000A: the last lines of a file hold only dates, waiting for
    //    values; lines without a Bulletin A UT1 - UTC or polar motion are
    //    left out, as astropy's IERS_A does.  Bulletin B values are used
    //    where a line has them, Bulletin A's elsewhere (UT1 - UTC and the
    //    pole each on its own).
    static bool Read(const std::string& path, EarthOrientation& out, std::string& error);

    // The same for a file's text; `name` is what error messages call it.
    static bool Parse(std::string_view text, const std::string& name, EarthOrientation& out, std::string& error);

    // UT1 - UTC and polar motion at a UTC instant.
    //
    // Given:
    //    utc1, utc2  UTC as a two-part quasi Julian Date (as ERFA's
    //                eraDtf2d gives it: on a day with a leap second the
    //                fraction counts 86,401 s)
    // Given and returned:
    //    day         the caller's note of the interval met last (start it
    //                at 0; any value gives the same result, the right one
    //                saves the search)
    // Returned:
    //    out         the values at the instant
    //    (function value) false when the file has no values around the
    //                instant (then `out` is unchanged)
    //
    // Notes:
    // 1) As astropy's IERS tables (astropy.utils.iers.IERS._interpolate):
    //    the instant's MJD is split into its day d = floor(MJD) and the
    //    fraction; the values are those of the last tabulated day at or
    //    before d and of the next, interpolated linearly.  The difference
    //    of UT1 - UTC between the two days has its whole seconds removed
    //    (a leap second between them) before the interpolation, so UT1 -
    //    UTC runs on without a jump across the leap second.
    // 2) An instant is covered from the file's first day at 0 h to the
    //    end of the day before its last: the last day's values are only
    //    the far end of the interval before it.
    // 3) With `day` kept from one call to the next, the table is searched
    //    once per day met, not once per row; the table itself is never
    //    changed, so one table serves any number of threads, each with its
    //    own `day`.
    bool At(double utc1, double utc2, std::size_t& day, EarthOrientationValues& out) const noexcept;

    // The first and last tabulated MJD, and the number of days.
    double FirstMjd() const noexcept { return days_.empty() ? 0.0 : days_.front().mjd; }
    double LastMjd() const noexcept { return days_.empty() ? 0.0 : days_.back().mjd; }
    std::size_t DayCount() const noexcept { return days_.size(); }

    // The name given to Read or Parse, for messages.
    const std::string& Name() const noexcept { return name_; }

    // "no Earth orientation for YYYY-MM-DD in NAME", the date the UTC
    // date of the instant.
    std::string MissingMessage(double utc1, double utc2) const;

private:
    struct Day {
        double mjd;
        double dut1;  // s
        double xp;    // radians
        double yp;    // radians
    };
    std::vector<Day> days_;
    std::string name_;
};

}  // namespace tavik
