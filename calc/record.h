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

namespace tavik {

inline constexpr int kInputCount = 14;
inline constexpr int kResultCount = 5;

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

    // Time reduction and Julian day: reads the date, clock time and zone;
    // fills utHours, julianDay, daysSinceEpoch and the values on the way.
    // The date is never moved when the universal time crosses midnight.
    void computeJulianDay();

    // Sidereal time: reads julianDay, utHours, zoneHours, longitudeDeg;
    // fills localSidereal (hours, in [0, 24]).
    void computeSiderealTime();

    // Horizon coordinates: reads localSidereal, latitude and the six
    // right ascension and declination parts; fills altitudeDeg and
    // azimuthDeg (from north through east).
    void computeHorizonCoordinates();
};

}  // namespace tavik
