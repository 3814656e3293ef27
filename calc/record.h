// The working record: every number of one calculation, and its three stages.
//
// Inputs come first, in field order; then the working values in the order
// the stages fill them.  Doubles unless marked int32.  Units: hours for clock
// time, zone, universal and sidereal time and right ascension; degrees for
// latitude, longitude, declination, hour angle, altitude and azimuth.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "calc/fields.h"

namespace tavik {

struct WorkingRecord {
    // Inputs, from the fourteen fields in this order.
    double yearValue = 0;       // calendar year (lowered by 1 for Jan/Feb)
    double monthValue = 0;      // 1 = January (raised by 12 for Jan/Feb)
    double dayValue = 0;        // day of month, a fraction is kept
    double clockHours = 0;      // local clock time, hours
    double clockMinutes = 0;    // local clock time, minutes
    std::int32_t zoneHours = 0; // local minus universal time, east positive
    double latitudeDeg = 0;     // north positive
    double longitudeDeg = 0;    // a size; its direction comes from the zone
    double raHours = 0;
    double raMinutes = 0;
    double raSeconds = 0;
    double decDegrees = 0;      // the three parts are added as signed numbers
    double decMinutes = 0;
    double decSeconds = 0;

    // Time reduction and Julian day.
    double minuteHours = 0;
    double dayFraction = 0;     // local clock time as a fraction of a day
    double utRaw = 0;
    double utHours = 0;
    double centuryValue = 0;
    std::int32_t centuryInt = 0;
    std::int32_t leapInt = 0;
    double gregorianValue = 0;
    std::int32_t gregorianInt = 0;
    double yearDays = 0;
    std::int32_t yearDaysInt = 0;
    double monthDays = 0;
    std::int32_t monthDaysInt = 0;
    double julianDay = 0;
    double daysSinceEpoch = 0;  // days since JD 2447891.5 (1989 Dec 31, 0 h)

    // Sidereal time.
    double daysFrom2000 = 0;
    double centuries = 0;
    double siderealAtZero = 0;
    double utSidereal = 0;
    double greenwichSidereal = 0;
    double longitudeHours = 0;
    double directionCode = 0;   // 0, 1 (zone west) or 2 (zone east)
    double localSidereal = 0;

    // Horizon coordinates.
    double raDecimal = 0;       // hours
    double decDecimal = 0;      // degrees
    double hourAngle = 0;       // degrees (hours before its last step)
    double sinAltitude = 0;
    double altitudeDeg = 0;
    double azimuthDivisor = 0;  // cos(altitude) * cos(latitude)
    double azimuthDeg = 0;      // holds the azimuth's cosine on the way
    double sinHourAngle = 0;

    // The stage's own double temporaries, kept here so that every step
    // ends in a store to memory before its fault test.
    struct Temporaries {
        double s1 = 0, p1 = 0, c1 = 0, p2 = 0, s2 = 0, c2 = 0;
    } temp;

    // - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
    // computeJulianDay: time reduction and Julian day (the first stage).
    //
    // Given (fields of the record):
    //   yearValue     double  calendar year (Note 3)
    //   monthValue    double  month, 1 = January (Note 3)
    //   dayValue      double  day of the month; a fraction is kept
    //   clockHours    double  local clock time, hours
    //   clockMinutes  double  local clock time, minutes
    //   zoneHours     int32   local minus universal time, hours, east positive
    //
    // Returned (fields of the record):
    //   utHours         double  universal time, hours (Note 2)
    //   julianDay       double  Julian day of the date at the local clock
    //                           time, days (Note 1)
    //   daysSinceEpoch  double  days since JD 2447891.5
    //   minuteHours, dayFraction, utRaw, centuryValue, centuryInt, leapInt,
    //   gregorianValue, gregorianInt, yearDays, yearDaysInt, monthDays,
    //   monthDaysInt: the values on the way, in step order
    //   yearValue, monthValue: lowered by 1 and raised by 12 for January and
    //                          February (Note 3)
    //
    // Faults: EInvalidOp from a truncation beyond 2^63 (a year of about
    // 2.5e16 or more), EOverflow from a value beyond the double range when
    // it is stored.
    //
    // Notes:
    // 1) The Julian day is that of the date at the LOCAL clock time: the zone
    //    enters the universal time only, and the date is never moved when the
    //    universal time crosses midnight.  21:30 in zone -5 on 2002 Dec 2
    //    gives utHours 2.5 and julianDay 2452611.3958333335 (Dec 2, 21:30).
    // 2) utHours takes one step of 24 at most: a utRaw in (0, 24) is kept, one
    //    above 24 is lowered by 24, an exact 24 stays 24, and one of 0 or
    //    below is raised by 24 (an exact 0 becomes 24).  A utRaw below -24 or
    //    above 48 stays outside the day.
    // 3) Only a whole 1 or 2 counts as January or February; they become months
    //    13 and 14 of the year before.  No input is checked for range: month
    //    0 or 13, minute 75, zone 30 all compute.
    // 4) The Gregorian correction is trunc((2 - year/100) + trunc(year/100)/4)
    //    with the untruncated year/100, so year 150 gives 0, not 1; it is
    //    applied to every date (no switch to the Julian calendar).  Every
    //    truncation is TruncToInt: toward zero, low 32 bits kept; the
    //    integer division rounds toward zero (-5 / 4 is -1).
    // 5) When a fault ends the stage, the fields of the steps before it hold
    //    their new values and no later field is written.  No result text has
    //    been written yet: the window keeps all five previous texts.
    //
    // Constants (constants.h, with their sources): kDaysPerJulianYear,
    // kDaysPerMonthFromMarch, kJulianDayOfCountStart, kEpochJulianDay,
    // kMinutesPerHour, kHoursPerDay.  The method is that of the conversion
    // of a calendar date to a Julian day number in Duffett-Smith, "Practical
    // Astronomy with your Calculator", which also uses this epoch.
    void computeJulianDay();

    // - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
    // computeSiderealTime: Greenwich and local sidereal time (the second
    // stage).
    //
    // Given (fields of the record):
    //   julianDay     double  Julian day of the date at the local clock time
    //                         (Note 1)
    //   utHours       double  universal time, hours
    //   zoneHours     int32   local minus universal time, hours (Note 2)
    //   longitudeDeg  double  observer's longitude, degrees, a size (Note 2)
    //
    // Returned (fields of the record):
    //   localSidereal  double  local sidereal time, hours, in [0, 24] (Note 3)
    //   daysFrom2000, centuries, siderealAtZero, utSidereal,
    //   greenwichSidereal, longitudeHours, directionCode: the values on the
    //   way, in step order
    //
    // Faults: EOverflow when the polynomial of an absurdly large Julian day
    // is beyond the double range.
    //
    // Notes:
    // 1) The polynomial is evaluated at julianDay as the first stage made it,
    //    the date at the local clock time, not at 0 h universal time; the
    //    universal time in sidereal hours is then added on top.  What this
    //    costs against the sidereal time of the universal instant is measured
    //    in docs/accuracy.md.
    // 2) The longitude is entered as a size; the zone's sign says where it
    //    lies: a negative zone subtracts it (west), a positive zone adds it
    //    (east).  Zone 0 with longitude 0 takes the Greenwich time as it is;
    //    zone 0 with any other longitude gives no direction, so the longitude
    //    is read with its own sign, east positive.  directionCode counts 1
    //    (zone west) or 2 (zone east) up from the record's reset 0.
    // 3) siderealAtZero and greenwichSidereal end where stepping by 24 would
    //    end (an exact 0 stays 0, an exact 24 stays 24), at once even for
    //    values that would need billions of steps.  localSidereal then takes
    //    one step of 24 each way, so an exact 24 stays 24 (shown "24").
    // 4) When a fault ends the stage, the fields of the steps before it hold
    //    their new values and no later field is written.  The Julian day is
    //    already on display; the other four result texts stay as they were.
    //
    // Constants (constants.h, with their sources): kJ2000JulianDay,
    // kDaysPerJulianCentury, kSiderealAtZero0 to 2 (the IAU 1982 mean
    // sidereal time at 0 h UT, in hours), kSiderealPerSolar,
    // kDegreesPerHour, kHoursPerDay.
    void computeSiderealTime();

    // - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
    // computeHorizonCoordinates: altitude and azimuth (the last stage).
    //
    // Given (fields of the record):
    //   localSidereal  double  local sidereal time, hours
    //   latitudeDeg    double  observer's latitude, degrees, north positive
    //   raHours, raMinutes, raSeconds     double  right ascension (Note 1)
    //   decDegrees, decMinutes, decSeconds  double  declination (Note 1)
    //
    // Returned (fields of the record):
    //   altitudeDeg  double  altitude, degrees, -90 to 90
    //   azimuthDeg   double  azimuth, degrees, from north through east
    //                        (Note 3)
    //   raDecimal (hours), decDecimal (degrees), hourAngle (degrees, Note 2),
    //   sinAltitude, azimuthDivisor, sinHourAngle, temp: the values on the way
    //
    // Faults: EOverflow when the hour angle is beyond the double range (a
    // right ascension near 1e308 hours), EInvalidOp when its sine is NaN
    // (Note 6).
    //
    // Notes:
    // 1) The three parts of each angle are added as signed numbers: no sign
    //    passes from the degrees to the minutes and seconds (-20, 30, 0 is
    //    -19.5 degrees; a southern -20 30 is typed -20, -30, 0).
    // 2) The hour angle is used as it comes out, between -360 and 360 degrees
    //    for a right ascension between 0 and 24 hours.
    // 3) The azimuth is the arc cosine of its cosine written as
    //    1.5708 - atan(y / sqrt(1 - y^2)), and 1.5708 exceeds a right angle by
    //    3.67e-6 radians: every azimuth carries +0.00021 degrees before the
    //    turn to the west (360 - azimuth) and -0.00021 after it.  An object
    //    due south shows about 180.00021.
    // 4) At the zenith or nadir, or on the meridian, the computed sine or
    //    cosine can come out as exactly +-1 or a unit beyond by rounding: the
    //    angle is then a right angle (OverRootOfOneMinusSquare), with neither
    //    a division by zero nor a square root of a negative number.
    // 5) azimuthDivisor is never 0: at latitude +-90 its cosine is about -8e-11
    //    (57.29577951 is not exactly 180/pi), so an observer at a pole gets a
    //    finite azimuth whose digits beyond the fifth carry no meaning.
    // 6) An hour angle of 2^53 radians or more (absurd inputs) has a NaN sine
    //    and cosine, silently; the stage then ends at its last comparison
    //    with EInvalidOp, every field before it written.  A NaN altitude from
    //    an absurd latitude or declination passes silently ("NAN").  The
    //    Julian day is on display; the other four texts stay as they were.
    //
    // Constants (constants.h, with their sources): kDegPerRad
    // (57.29577951), kRightAngle (1.5708, Note 3), kDegreesPerHour,
    // kMinutesPerHour, kFullTurn.
    void computeHorizonCoordinates();
};

}  // namespace tavik
