// The three stages of the calculation.  Each numbered step is one
// expression in extended precision ending in a store to a double of the
// record.  Faults are tested (FpCheck) before every comparison and every
// truncation and at the end of each stage: between those points no value is
// looked at, so the calculation still ends where the first fault makes a
// difference, with that fault's exception.  (Within a stretch of steps an
// invalid operation can only follow an overflow or a division by zero,
// through the infinity it leaves, and FpCheck reports those first.)
#include "calc/record.h"

#include <cmath>

#include "calc/constants.h"
#include "calc/fparith.h"
#include "calc/numtext.h"

namespace tavik {

namespace {

// A double widened to extended, exactly.
constexpr ext X(double value) { return static_cast<ext>(value); }

// Brings a value of hours into the day by whole steps of 24, as if adding
// 24 while it is below 0 (RaiseIntoDay) or subtracting 24 while it is above
// 24 (LowerIntoDay), each step stored to double.  Wherever each step is
// exact (every double below 2^56 hours) the exact remainder gives that same
// result; it also finishes at once for values where stepping would take
// billions of steps or no longer change the double at all.  An exact 0
// stays 0 and an exact 24 stays 24.
double RaiseIntoDay(double hours)
{
    if (!Less(hours, 0.0L))
        return hours;
    const double rest = std::fmod(hours, kHoursPerDay);  // exact, in (-24, 0]
    return rest == 0.0 ? 0.0 : Store(rest + X(kHoursPerDay));
}

double LowerIntoDay(double hours)
{
    if (!Greater(hours, X(kHoursPerDay)))
        return hours;
    const double rest = std::fmod(hours, kHoursPerDay);  // exact, in [0, 24)
    return rest == 0.0 ? kHoursPerDay : rest;
}

}  // namespace

__attribute__((noinline)) void WorkingRecord::computeJulianDay()
{
    // Time of day: the local clock gives the day fraction, the zone only
    // the universal time.
    minuteHours = Store(X(clockMinutes) * kInv60);
    dayFraction = Store((X(clockHours) + minuteHours) * kInv24);
    utRaw = Store((X(clockHours) + minuteHours) - X(zoneHours));

    // One step of 24 at most; the date is not moved.  An exact 0 becomes
    // 24, and an exact 24 stays 24 (stepping it up by 24 would give 48).
    if (Greater(utRaw, 0.0L) && Less(utRaw, X(kHoursPerDay)))
        utHours = utRaw;
    else if (Greater(utRaw, X(kHoursPerDay)))
        utHours = Store(X(utRaw) - X(kHoursPerDay));
    else if (Equal(utRaw, X(kHoursPerDay)))
        utHours = utRaw;
    else
        utHours = Store(X(utRaw) + X(kHoursPerDay));

    // January and February count as months 13 and 14 of the year before;
    // only a whole 1 or 2 does.
    if (Equal(monthValue, 1.0L) || Equal(monthValue, 2.0L)) {
        yearValue = Store(X(yearValue) - 1.0L);
        monthValue = Store(X(monthValue) + 12.0L);
    }

    // Julian day.  The Gregorian correction uses the untruncated century
    // (year 150 gives 0, not 1) and applies to every date.
    centuryValue = Store(X(yearValue) * kInv100);
    FpCheck();
    centuryInt = TruncToInt(centuryValue);
    leapInt = centuryInt / 4;  // toward zero: -5 / 4 is -1
    gregorianValue = Store((2.0L - centuryValue) + static_cast<ext>(leapInt));
    FpCheck();
    gregorianInt = TruncToInt(gregorianValue);
    yearDays = Store(X(yearValue) * X(kDaysPerJulianYear));
    FpCheck();
    yearDaysInt = TruncToInt(yearDays);
    monthDays = Store((X(monthValue) + 1.0L) * X(kDaysPerMonthFromMarch));
    FpCheck();
    monthDaysInt = TruncToInt(monthDays);
    julianDay = Store((((static_cast<ext>(gregorianInt) + static_cast<ext>(yearDaysInt)) +
                        static_cast<ext>(monthDaysInt)) +
                       (X(dayValue) + dayFraction)) +
                      X(kJulianDayOfCountStart));
    daysSinceEpoch = Store(X(julianDay) - X(kEpochJulianDay));
    FpCheck();
}

__attribute__((noinline)) void WorkingRecord::computeSiderealTime()
{
    // The polynomial is evaluated at the Julian day of the local clock time;
    // the universal time in sidereal hours is added on top.
    daysFrom2000 = Store(X(julianDay) - X(kJ2000JulianDay));
    centuries = Store(X(daysFrom2000) * kInv36525);
    siderealAtZero =
        Store((X(kSiderealAtZero1) * centuries + X(kSiderealAtZero0)) + (X(centuries) * centuries) * X(kSiderealAtZero2));
    siderealAtZero = LowerIntoDay(RaiseIntoDay(siderealAtZero));
    utSidereal = Store(X(utHours) * X(kSiderealPerSolar));
    greenwichSidereal = Store(X(siderealAtZero) + utSidereal);
    greenwichSidereal = RaiseIntoDay(LowerIntoDay(greenwichSidereal));
    longitudeHours = Store(X(longitudeDeg) * kInv15);

    if (zoneHours == 0 && Equal(longitudeDeg, 0.0L)) {
        localSidereal = greenwichSidereal;
        return;
    }
    // The longitude is entered as a size; the zone's sign says which way it
    // lies: west of Greenwich for a negative zone, east for a positive one.
    if (zoneHours < 0)
        directionCode = Store(X(directionCode) + 1.0L);
    if (zoneHours > 0)
        directionCode = Store(X(directionCode) + 2.0L);
    if (Equal(directionCode, 1.0L))
        localSidereal = Store(X(greenwichSidereal) - longitudeHours);
    else
        // Zone 2 (east), and zone 0, which gives no direction: the
        // longitude is then read with its own sign, east positive.
        localSidereal = Store(X(greenwichSidereal) + longitudeHours);

    // One step back into the day each way; an exact 24 stays 24.
    if (Greater(localSidereal, X(kHoursPerDay)))
        localSidereal = Store(X(localSidereal) - X(kHoursPerDay));
    if (Less(localSidereal, 0.0L))
        localSidereal = Store(X(localSidereal) + X(kHoursPerDay));
    FpCheck();
}

__attribute__((noinline)) void WorkingRecord::computeHorizonCoordinates()
{
    // Right ascension (hours) and declination (degrees) as single numbers;
    // the three parts are added as signed numbers.
    raDecimal = Store(X(raSeconds) * kInv60);
    raDecimal = Store(X(raDecimal) + raMinutes);
    raDecimal = Store(X(raDecimal) * kInv60);
    raDecimal = Store(X(raDecimal) + raHours);
    decDecimal = Store(X(decSeconds) * kInv60);
    decDecimal = Store(X(decDecimal) + decMinutes);
    decDecimal = Store(X(decDecimal) * kInv60);
    decDecimal = Store(X(decDecimal) + decDegrees);

    // Hour angle in degrees, used as it comes out (not brought into a range).
    hourAngle = Store(X(localSidereal) - raDecimal);
    hourAngle = Store(X(hourAngle) * X(kDegreesPerHour));

    // Each angle's sine and cosine are taken once; they are the values the
    // separate functions give.
    const SineCosine declination = SinCos(Rad(decDecimal));
    const SineCosine latitude = SinCos(Rad(latitudeDeg));
    const SineCosine hour = SinCos(Rad(hourAngle));

    // Altitude: the arc sine of its sine, as atan(x / sqrt(1 - x^2)).
    temp.s1 = Store(declination.sin);
    temp.p1 = Store(latitude.sin * temp.s1);
    temp.c1 = Store(declination.cos);
    temp.p2 = Store(latitude.cos * temp.c1);
    sinAltitude = Store(hour.cos * temp.p2 + temp.p1);
    altitudeDeg = Store(OverRootOfOneMinusSquare(sinAltitude));
    altitudeDeg = Store(ArcTan(altitudeDeg));
    altitudeDeg = Store(X(altitudeDeg) * X(kDegPerRad));

    // Azimuth from north through east: the arc cosine of its cosine, as
    // 1.5708 - atan(y / sqrt(1 - y^2)); 1.5708 stands for a right angle, so
    // an object due south shows about 180.00021.
    const SineCosine altitude = SinCos(Rad(altitudeDeg));
    temp.s2 = Store(latitude.sin);
    azimuthDeg = Store(altitude.sin * temp.s2);
    azimuthDeg = Store(declination.sin - azimuthDeg);
    temp.c2 = Store(latitude.cos);
    azimuthDivisor = Store(altitude.cos * temp.c2);
    azimuthDeg = Store(X(azimuthDeg) / azimuthDivisor);
    azimuthDeg = Store(OverRootOfOneMinusSquare(azimuthDeg));
    azimuthDeg = Store(-ArcTan(azimuthDeg) + X(kRightAngle));
    azimuthDeg = Store(X(azimuthDeg) * X(kDegPerRad));

    // West of the meridian (positive sine of the hour angle): 180 to 360.
    // A NaN hour angle makes this comparison an invalid operation.
    sinHourAngle = Store(hour.sin);
    if (Greater(sinHourAngle, 0.0L))
        azimuthDeg = Store(X(kFullTurn) - azimuthDeg);
    FpCheck();
}

}  // namespace tavik
