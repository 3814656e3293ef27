// The Sun, the Moon and the planets seen from a terrestrial observer, from
// JPL's DE405 (Ephemeris) or ERFA's theories (eraEpv00, eraMoon98,
// eraPlan94), as directions the observed-place model
// (ObservedPlace::Observe) turns into altitude and azimuth.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavik {

class Ephemeris;
class ObservedPlace;

enum class Body : std::uint8_t { Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

// "sun" ... "neptune" as typed in the RA-hours field, in any case ("Sun",
// "MOON"), nothing around them; nullopt otherwise.
std::optional<Body> BodyFromName(std::string_view name);
// The name BodyFromName reads ("sun" ... "neptune").
const char* BodyName(Body body);

// The direction to hand ObservedPlace::Observe for a body seen from the
// observer.
struct BodyDirection {
    double rc = 0.0, dc = 0.0;  // ICRS RA, Dec (radians) of the light-time-retarded body as seen from the
                                // observer (topocentric astrometric; see ObserveBody's note 4)
    double distance = 0.0;      // observer-body distance (au)
    double semidiameter = 0.0;  // apparent angular radius (radians; Sun, Moon; 0 for planets)
};

// A body's direction from the observer, for ObservedPlace::Observe.
//
// Given:
//    body                 the body
//    tt1, tt2             TT as a two-part Julian Date
//    observerBarycentric  the observer's barycentric position at that
//                         instant (au, BCRS; ObservedPlace::ObserverBarycentric)
//    ephemeris            DE405, or null for ERFA's theories; the caller
//                         has checked that it covers the instant
//                         (Ephemeris::Covers)
// Returned (function value):
//    the direction, distance and semidiameter
//
// Notes:
// 1) Barycentric positions from DE405: the Sun's, Mercury's and Venus's
//    own, the barycentres of the systems of Mars to Neptune (the planet's
//    centre differs by up to about 80 mas for Jupiter, 50 mas for Saturn
//    as seen from the Earth), the Moon the Earth-Moon barycentre's share
//    (Ephemeris::EarthAndMoon), at TDB (Ephemeris::TdbMinusTt).  From
//    ERFA's theories: the Sun is eraEpv00's Earth barycentric minus its
//    heliocentric position; the Moon eraMoon98's geocentric position plus
//    the Earth's barycentric one; a planet eraPlan94's heliocentric
//    position plus the Sun's barycentric one; all at TDB = TT.
// 2) Light time: the body is taken at t - tau, tau its distance from the
//    observer's position at t divided by c, solved to 1e-8 s.  DE405 is
//    evaluated at t - tau at each step.  With ERFA's theories the Sun and
//    the Moon are moved back along their velocity at t (over tau < 9 min;
//    the curvature of the path is below a metre), a planet is evaluated at
//    t - tau once and moved along its velocity from there for the last
//    correction (a few seconds).
// 3) The distance is the observer-body distance at emission; the
//    semidiameter is asin(R / distance) with the Sun's nominal radius
//    695,700 km (IAU 2015 Resolution B3) and the Moon's mean radius
//    1,737.4 km (IAU Working Group on Cartographic Coordinates and
//    Rotational Elements 2009).
// 4) The observed-place model deflects every direction by the Sun's
//    gravity as for a body at infinity (eraLdsun).  A body in the solar
//    system is deflected only by what its light passes on its way to the
//    observer: eraLd with the Sun-to-body direction, as the reference
//    library Astropy applies it (no deflection at all for the Sun itself).
//    The direction returned is the topocentric astrometric direction moved
//    by the difference, so that eraLdsun in the model gives that
//    deflection.  The difference reaches 3 arcsec for Venus in front of the
//    Sun, 1 arcsec near inferior conjunction, tenths for Mercury,
//    hundredths for the Moon; elsewhere it is milliarcseconds.
// 5) Aberration, the Earth's rotation and refraction are the model's
//    (ObservedPlace::Observe at the same instant): with the observer's
//    barycentric velocity, the aberration is that of the topocentric
//    direction, and the Moon's topocentric parallax is in the direction
//    itself.
// 6) ERFA gives the planets for 1000 to 3000 AD (eraPlan94's status +1
//    outside, not reported here) and the Moon best within a few centuries
//    of 2000; the directions stay finite at any date.
// 7) This evaluates the Earth's ephemeris (eraEpv00 some 25 us, DE405
//    about 1 us); the overload below takes the Earth from the prepared
//    model instead (about 2 us with the Sun, 4 us with the Moon): an event
//    solver wants that one.
BodyDirection ObserveBody(Body body, double tt1, double tt2, const double observerBarycentric[3],
                          const Ephemeris* ephemeris = nullptr);

// The same at the instant `place` has prepared (its TT, the observer's
// position, and the Earth's position and velocity as the model has them,
// from the ephemeris it used: ObservedPlace::BodyEphemeris), without
// evaluating the Earth again: for the Sun from ERFA no ephemeris is
// evaluated at all.  ERFA's Earth comes from the model's table
// (ObservedPlace::Prepare, note 2; tables/slow_terms.h): within 7e-13 au of
// eraEpv00's, 1.5e-4 mas or less in a body's direction from 1900 to 2100.
BodyDirection ObserveBody(Body body, const ObservedPlace& place);

// The Earth's heliocentric and barycentric position (au) and velocity
// (au/d) at TT, as eraEpv00 gives them, from DE405 when `ephemeris` is
// given (Ephemeris::Earth at TDB), from eraEpv00 otherwise (TDB taken as
// TT).  Returns TDB - TT (days) as used: Ephemeris::TdbMinusTt, or 0.
double EarthFromEphemeris(const Ephemeris* ephemeris, double tt1, double tt2, double heliocentric[2][3],
                        double barycentric[2][3]) noexcept;

}  // namespace tavik
