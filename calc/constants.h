// The constants of the calculation, one home for each, shared by the
// calculation (calc/) and the precise mode (batch/precise.h, sky/).  Each is the value
// the method uses, taken first as its nearest double; the stage headers in
// record.h say how each step uses them.
#pragma once

namespace tavik {

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// Time and calendar.
//
//   kHoursPerDay, kMinutesPerHour  24 and 60; minutes per degree and seconds
//                   per minute of angle are 60 too.
//   kEpochJulianDay 2447891.5, the epoch of the second result: the Julian
//                   day of 1989 Dec 31, 0 h (also written "1990 January
//                   0.0"), as in P. Duffett-Smith, "Practical Astronomy
//                   with your Calculator", 3rd ed., Cambridge University
//                   Press 1988.
//   kDaysPerJulianYear  365.25.
//   kDaysPerMonthFromMarch  30.6001: days per month counted from March
//                   (30.6); the extra 0.0001 keeps (month + 1) x 30.6 from
//                   truncating a day low where the product, a whole number,
//                   is computed a hair below it (Duffett-Smith; J. Meeus,
//                   "Astronomical Algorithms", Willmann-Bell 1991, ch. 7).
//   kJulianDayOfCountStart  1720994.5: the Julian day from which the
//                   truncated year, month and correction counts plus the day
//                   of the month are measured (the same sources).
//   kJ2000JulianDay 2451545.0, J2000.0: 2000 Jan 1, 12 h.
//   kDaysPerJulianCentury  36525.
inline constexpr double kHoursPerDay = 24.0;
inline constexpr double kMinutesPerHour = 60.0;
inline constexpr double kEpochJulianDay = 2447891.5;
inline constexpr double kDaysPerJulianYear = 365.25;
inline constexpr double kDaysPerMonthFromMarch = 30.6001;
inline constexpr double kJulianDayOfCountStart = 1720994.5;
inline constexpr double kJ2000JulianDay = 2451545.0;
inline constexpr double kDaysPerJulianCentury = 36525.0;

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// Sidereal time.
//
//   kSiderealAtZero0, kSiderealAtZero1, kSiderealAtZero2
//                   6.697374558, 2400.051336, 0.000025862: Greenwich mean
//                   sidereal time at 0 h universal time, in hours, as a
//                   polynomial in Julian centuries from J2000.0: the IAU 1982
//                   expression (24110.54841 s + 8640184.812866 s T +
//                   0.093104 s T^2; Aoki et al., Astron. Astrophys. 105,
//                   359, 1982) divided by 3600, as Duffett-Smith's
//                   conversion of universal to Greenwich sidereal time gives
//                   it (2400.051336 cut, not rounded, from 2400.0513369).
//   kSiderealPerSolar  1.002737909: sidereal hours in an hour of universal
//                   time, from the same conversion.
//   kDegreesPerHour 15: degrees of longitude or hour angle per hour.
inline constexpr double kSiderealAtZero0 = 6.697374558;
inline constexpr double kSiderealAtZero1 = 2400.051336;
inline constexpr double kSiderealAtZero2 = 0.000025862;
inline constexpr double kSiderealPerSolar = 1.002737909;
inline constexpr double kDegreesPerHour = 15.0;

// - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
// Angles.
//
//   kDegPerRad      57.29577951: degrees per radian, 180/pi to ten digits.
//                   Degrees become radians by the extended reciprocal of its
//                   nearest double, radians degrees by the double itself.
//   kRightAngle     1.5708: a right angle in radians to five digits; it
//                   exceeds pi/2 by 3.67e-6 radians, which every azimuth
//                   carries (record.h, computeHorizonCoordinates, Note 3).
//   kFullTurn       360 degrees.
inline constexpr double kDegPerRad = 57.29577951;
inline constexpr double kRightAngle = 1.5708;
inline constexpr double kFullTurn = 360.0;

}  // namespace tavik
