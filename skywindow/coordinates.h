// Reading an object's place from the text an observer pastes: right
// ascension and declination in the forms catalogues and web pages print.
#pragma once

#include <string>
#include <string_view>

namespace tavik {

// An ICRS place read from a text.
struct EquatorialText {
    double rightAscensionHours = 0.0;  // 0 <= ra < 24
    double declinationDegrees = 0.0;   // -90 <= dec <= 90
};

// Reads a right ascension and a declination from one text.
//
// Given:
//   text  the two angles, in one of the forms
//           18h36m56.3s +38°47′01″   letters and degree, minute, second
//                                    signs (′ ″ or ' " too; "d" for °)
//           18:36:56.3 +38:47:01     colons
//           18 36 56.3 +38 47 01     six numbers
//           279.2346 38.7837         two numbers: both in degrees
//         the two angles may be parted by a comma; trailing parts may be
//         left out (18h36m +38°47′); the declination's sign is "+", "-" or
//         the minus sign "−", or none for north.  Numbers are read with "."
//         as the decimal separator whatever the locale.
// Returned:
//   place  the angles (set only on success)
//   error  on failure, one sentence that says what is wrong, naming the
//          part of the text it concerns
// Returns true when the text is a place.
//
// Notes:
//   Minutes and seconds must be below 60, hours below 24, degrees of
//   right ascension below 360, the declination within ±90°; only the
//   last part given of an angle may carry a fraction.
bool ReadEquatorialText(std::string_view text, EquatorialText& place, std::string& error);

// An hour angle or a right ascension (hours) written as "18h36m56.3s", and
// a declination or altitude (degrees) as "+38°47′01″" (with the minus sign
// "−" for a negative value), rounded to the last part written.
std::string HoursText(double hours, int secondDecimals = 1);
std::string DegreesText(double degrees, bool withSign = true);

}  // namespace tavik
