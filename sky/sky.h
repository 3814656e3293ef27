// The sky for a terrestrial observer, as typed values: observed places,
// rise, transit and set, twilights and altitude charts.  No Qt, no text.
//
// This is the library's front door.  Its model is ERFA's (the IAU SOFA
// routines): sky/observed.h (the observed place of a direction, ERFA's
// eraApco13 / eraAtciq / eraAtioq chain), sky/bodies.h (the Sun, the Moon
// and the planets from JPL's DE405, sky/ephemeris.h, or from ERFA's
// eraEpv00, eraMoon98, eraPlan94) and sky/eop.h (the IERS Earth orientation
// tables).  The searches are skyfield's way: the
// model is a function of time, one generic search turns it into instants,
// and the caller formats them.
//
// Conventions, everywhere in the library:
//   - angles in radians; altitude positive up, azimuth from north through
//     east (0 <= A < 2 pi), hour angle west positive (-pi <= h < pi), east
//     longitude positive, geodetic latitude (WGS84) north positive;
//   - instants are UTC as ERFA counts it (a two-part quasi Julian Date, a
//     day with a leap second 86,401 s long), Instant below;
//   - time differences in days of TT (86,400 SI seconds);
//   - errors: every function that can fail returns a Result (a value or an
//     Error); nothing in the library throws for bad input or dates the model
//     does not hold, and nothing prints.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sky/bodies.h"
#include "sky/eop.h"
#include "sky/ephemeris.h"

namespace tavik::sky {

// ---------------------------------------------------------------------------
// Instants

template <class T>
class Result;

// An instant of UTC as ERFA counts it: utc1 + utc2 is a quasi Julian Date
// (eraDtf2d's): on a day of 86,400 s the Julian Date, on a day with a leap
// second one whose fraction counts 86,401 s.
struct Instant {
    double utc1 = 0.0;
    double utc2 = 0.0;

    // From a UTC calendar date and clock time.
    //
    // Given:
    //    year, month, day   Gregorian calendar date (-4799 onwards, as ERFA)
    //    hour, minute       whole numbers, 0-23, 0-59
    //    second             0 <= s < 60, or < 61 in the last minute of a day
    //                       with a leap second
    // Returned (function value):
    //    the instant, or InvalidArgument / DateOutsideModel
    static Result<Instant> FromCalendar(int year, int month, int day, int hour, int minute, double second);

    // From the Julian Date of 0 h UTC of a date and a clock time since then
    // in days of 86,400 s of any size (a clock time of 25 h is 1 h the next
    // date; fractions kept), as an observer's date and clock less the zone
    // give it: the clock carries over into the date as arithmetic, and the
    // result is the quasi Julian Date of the date and clock it lands on.
    //
    // Given:
    //    date   JD of 0 h UTC of a date (a whole number + 0.5)
    //    clock  days since then, |clock| < 1e7
    // Returned (function value):
    //    the instant (dates ERFA refuses are kept as the plain Julian Date,
    //    for the searches to refuse with DateOutsideModel)
    static Instant FromDateAndClock(double date, double clock);
};

// ---------------------------------------------------------------------------
// Errors

enum class ErrorCode : std::uint8_t {
    InvalidArgument,     // a value that cannot be one (a latitude beyond 90 degrees, a step of 0, ...)
    DateOutsideModel,    // ERFA refuses the date (eraDtf2d, eraUtctai status -1)
    NoEarthOrientation,  // the loaded table has no values for the instant
    NoPlace,             // the model gives no finite place (e.g. a height of 1e300 m)
};

struct Error {
    ErrorCode code = ErrorCode::InvalidArgument;
    std::string message;  // plain English, no trailing full stop, for the caller to show
    // DateOutsideModel, NoEarthOrientation: the instant concerned (a caller
    // writing its own message in its own number format reads it here).
    Instant at;
};

// A value or an Error (the library's one error style).  Test it before
// taking the value: value() on an error, or error() on a value, is a
// programming fault (it aborts in every build).
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }
    const T& value() const& { return ok() ? std::get<0>(state_) : Fail<const T&>(); }
    T& value() & { return ok() ? std::get<0>(state_) : Fail<T&>(); }
    T&& value() && { return ok() ? std::get<0>(std::move(state_)) : Fail<T&&>(); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return !ok() ? std::get<1>(state_) : Fail<const Error&>(); }

private:
    template <class R>
    [[noreturn]] static R Fail() { std::abort(); }
    std::variant<T, Error> state_;
};

// Result<void>: nothing or an Error.
struct Done {};
using Status = Result<Done>;

// The quasi Julian Date of a UTC instant given as the Julian Date utc1 +
// utc2, utc1 0 h of a date and utc2 any size (Instant::FromDateAndClock's
// arithmetic), in place.
//
// Notes:
// 1) On a day of 86,400 s ERFA's quasi Julian Date is the Julian Date and
//    the two parts stay as they are.  On a day with a step in TAI - UTC,
//    eraDtf2d("UTC", ...) of the calendar date and clock time counts the
//    day's seconds over its true length: 23:59:00 on a leap-second day is
//    86,340 / 86,401 of the day.  Instants outside ERFA's calendar are left
//    as they are, for ERFA to refuse.
// 2) `lastDay` and `lastDayHasStep` keep the UTC day looked up last (its 0 h
//    as a Julian Date; start with NaN), so that a run of instants looks
//    each day up once.
void ToQuasiJulianDate(double& utc1, double& utc2, double& lastDay, bool& lastDayHasStep);

// UT1 - UTC and polar motion: from a loaded IERS table (EarthOrientation),
// interpolated at each instant, or given.  Without a table the given values
// hold for every instant (default: UT1 = UTC, no polar motion).
struct Orientation {
    std::shared_ptr<const EarthOrientation> table;  // shared, never changed; any number of threads
    EarthOrientationValues given;                    // dut1 (s), xp, yp (radians), when there is no table
};

// ---------------------------------------------------------------------------
// The observer

// The air at the site.  A pressure of 0 turns refraction off.
struct Weather {
    double pressure = 0.0;     // hPa, 0 to 10,000
    double temperature = 15.0; // deg C
    double humidity = 0.5;     // relative, 0 to 1
    double wavelength = 0.55;  // micrometres (refraction of the observed place only)
};

struct Site {
    double latitude = 0.0;   // geodetic, WGS84 (radians, north positive)
    double longitude = 0.0;  // east positive (radians, any value)
    double height = 0.0;     // above the WGS84 ellipsoid (m)
    Weather weather;
};

// ---------------------------------------------------------------------------
// Targets

// A catalogue star: ICRS place at epoch J2000.0 with optional space motion
// (ERFA's eraAtci13 arguments).
struct Star {
    double ra = 0.0;              // ICRS right ascension (radians)
    double dec = 0.0;             // ICRS declination (radians)
    double pmRa = 0.0;            // proper motion in RA, dRA/dt (radians per Julian year; not times cos dec)
    double pmDec = 0.0;           // proper motion in Dec, dDec/dt (radians per Julian year)
    double parallax = 0.0;        // arcsec
    double radialVelocity = 0.0;  // km/s, positive receding
};

// A star, or the Sun, the Moon or a planet (Body, sky/bodies.h).
using Target = std::variant<Star, Body>;

// ---------------------------------------------------------------------------
// The observed place at an instant

struct Place {
    double altitude = 0.0;        // observed (refracted with the site's weather), radians
    double azimuth = 0.0;         // observed, north through east, 0 <= A < 2 pi
    double hourAngle = 0.0;       // observed, west positive, -pi <= h < pi
    double rightAscension = 0.0;  // observed, CIO based, 0 <= a < 2 pi
    double declination = 0.0;     // observed
    double parallacticAngle = 0.0;  // eraHd2pa of the observed hour angle and declination
    double airmass = std::numeric_limits<double>::quiet_NaN();  // Pickering (2002) of the observed altitude; NaN below 0
    double siderealTime = 0.0;    // local apparent sidereal time (radians, 0 <= t < 2 pi)
    double distance = std::numeric_limits<double>::infinity();  // observer-body distance (au); infinity for a star
    double semidiameter = 0.0;    // Sun and Moon: apparent angular radius; 0 otherwise
    // The Moon: the phase angle Sun-Moon-observer (0 full, pi new) and the
    // illuminated fraction of its disc, (1 + cos i) / 2.  NaN for others.
    double phaseAngle = std::numeric_limits<double>::quiet_NaN();
    double illuminatedFraction = std::numeric_limits<double>::quiet_NaN();
    // A body: the ephemeris its place came from (Sky's note on ephemerides).
    // A star: Erfa (its Earth is always eraEpv00's).
    EphemerisSource ephemeris = EphemerisSource::Erfa;
};

// ---------------------------------------------------------------------------
// Events

enum class EventKind : std::uint8_t {
    Rise,          // the altitude crosses the horizon upwards
    UpperTransit,  // upper culmination: observed hour angle 0
    Set,           // the altitude crosses the horizon downwards
    LowerTransit,  // lower culmination: observed hour angle pi
};

// What rise and set mean.
//
// Notes:
// 1) Without `refracted` (or without weather, pressure 0): the object's
//    centre, or for the Sun and the Moon with `upperLimb` its upper limb,
//    at the geometric (true) altitude `altitude`; default -34', the
//    standard refraction at the horizon, so that the default gives the
//    almanacs' times.
// 2) With `refracted` and weather (pressure above 0): `altitude` is an apparent
//    altitude (default 0, the apparent horizon) and the object rises when
//    its refracted upper limb (the centre without `upperLimb`) meets it: its
//    centre's true altitude is altitude - R(altitude) - semidiameter, R
//    Bennett's refraction (1982) for the apparent altitude, scaled by the
//    pressure and temperature as Saemundsson's (1986) is: R0 at the horizon
//    about 34.4' at 1010 hPa and 10 deg C.  This is the almanacs'
//    convention; ERFA's refraction (eraRefco), held constant below about
//    3 degrees, is not used for rise and set (only for the transits'
//    observed altitudes).
// 3) Twilight thresholds are the Sun's centre, geometric (Horizon::Centre).
struct Horizon {
    double altitude = -0.5667 * (3.14159265358979323846 / 180.0);  // radians
    bool upperLimb = true;   // Sun and Moon: the upper limb, not the centre
    bool refracted = false;  // `altitude` apparent, with the site's weather (note 2)

    static Horizon Standard() { return {}; }
    static Horizon Apparent() { return {0.0, true, true}; }  // needs the site's weather
    static Horizon Centre(double geometricAltitude) { return {geometricAltitude, false, false}; }
};

inline constexpr double kCivilTwilight = -6.0 * (3.14159265358979323846 / 180.0);
inline constexpr double kNauticalTwilight = -12.0 * (3.14159265358979323846 / 180.0);
inline constexpr double kAstronomicalTwilight = -18.0 * (3.14159265358979323846 / 180.0);

// Air mass of an apparent (refracted) altitude by Pickering (2002), "The
// Southern Limits of the Ancient Star Catalog", DIO 12:
// 1 / sin(h + 244 / (165 + 47 h^1.1)), h in degrees.  Given: the altitude in
// degrees, 0 to 90.  Returned: the air mass, 1 at the zenith, about 38.8 at
// the horizon.
double PickeringAirmass(double altitudeDeg) noexcept;

// Bennett's refraction at an apparent altitude, scaled by the weather.
//
// Given:
//    apparentAltitude  radians, -1 degree to 90 degrees
//    weather           pressure (hPa) and temperature (deg C)
// Returned (function value):
//    the refraction (radians, positive: the apparent place is higher):
//    cot(h + 7.31 / (h + 4.4)) arcmin (h in degrees, at least -1) times
//    (P / 1010) (283 / (273 + T)), never below 0; 0 with a pressure of 0
// Source:
//    G. G. Bennett, "The Calculation of Astronomical Refraction in Marine
//    Navigation", Journal of the Institute of Navigation 35 (1982);
//    Astronomical Almanac, refraction near the horizon.
double HorizonRefraction(double apparentAltitude, const Weather& weather) noexcept;

// A time span cut into windows of one UTC date each: window k starts at the
// clock time `clock` of the date `date` + k (Instant::FromDateAndClock), so
// that windows of a local night start at the same local clock time each
// date, and ends where window k + 1 starts (a leap second makes a window
// 86,401 s long).
struct Days {
    double date = 0.0;   // JD of 0 h UTC of the first window's date (whole + 0.5)
    double clock = 0.0;  // UTC clock time of every window's start, days since 0 h (any size)
    int count = 1;       // windows, 1 to 36,600
};

struct Event {
    EventKind kind = EventKind::Rise;
    // Rise and set: -1 for the horizon, or the index of the altitude in
    // EventOptions::thresholds that was crossed.
    int threshold = -1;
    int window = 0;       // index of the window in the Days that holds it
    double offset = 0.0;  // days of TT since the window's start
    Instant utc;          // the instant (UTC, ERFA's quasi Julian Date)
    // Rise and set: the azimuth there (observed); transits: the observed
    // altitude (refracted with the site's weather), radians.
    double azimuth = 0.0;
    double altitude = 0.0;
};

// Whether the object crosses the horizon in a window.
enum class Visibility : std::uint8_t { Rises, AlwaysUp, NeverUp };

// One window's events, in time order, and the state (of the horizon's
// crossings: the thresholds do not change it).  Converged to 1e-9 d of the
// model's instant.
struct WindowEvents {
    int window = 0;
    Instant start;
    double tt1 = 0.0, tt2 = 0.0;  // the start as TT (two-part Julian Date)
    double length = 1.0;  // days of TT
    Visibility state = Visibility::NeverUp;
    std::vector<Event> events;  // rises, sets (with azimuth), transits (with altitude)
    // A body: the ephemeris of the whole window (Sky's note on ephemerides).
    // A star: Erfa.
    EphemerisSource ephemeris = EphemerisSource::Erfa;
};

struct EventOptions {
    Horizon horizon;
    bool transits = true;       // upper culminations
    bool lowerTransits = true;  // and lower ones
    // Further altitudes of the centre, geometric (radians), whose crossings
    // are events too (Event::threshold): the Sun's twilights are
    // {kCivilTwilight, kNauticalTwilight, kAstronomicalTwilight}, Rise the
    // dawn, Set the dusk.  They do not change the state.
    std::vector<double> thresholds;
};

// ---------------------------------------------------------------------------
// The sky model with what consecutive calls share kept between them.  One
// Sky per thread; it holds no global state, and its results depend on its
// arguments alone, never on the calls before.
//
// Ephemerides: with `ephemeris` (JPL's DE405, Ephemeris::Open; one shared by
// any number of Skys) the Sun, the Moon and the planets, and the Earth and
// the observer they are seen from, come from DE405 at every instant (and
// every event window) that it covers, less a day at each end (Ephemeris::
// Covers); elsewhere, and without it, from ERFA's theories (eraEpv00,
// eraMoon98, eraPlan94).  Mars to Neptune are the barycentres of their
// systems (sky/bodies.h).  Stars are always observed with eraEpv00's Earth.

class Sky {
public:
    explicit Sky(Orientation orientation = {}, std::shared_ptr<const Ephemeris> ephemeris = nullptr);
    ~Sky();
    Sky(Sky&&) noexcept;
    Sky& operator=(Sky&&) noexcept;

    // The observed place of a target at an instant.
    //
    // Given:
    //    site     the observer (its weather refracts the observed place with
    //             ERFA's model, eraRefco: valid above about 5 degrees of
    //             altitude, held constant below 3 degrees)
    //    target   a star or a body
    //    at       the instant
    // Returned (function value):
    //    the place, or DateOutsideModel / NoEarthOrientation / NoPlace /
    //    InvalidArgument (a latitude beyond 90 degrees)
    //
    // Notes:
    // 1) A star: ERFA's eraAtco13 (space motion with eraPmpx to the instant's
    //    TT, light deflection by the Sun, aberration, precession-nutation,
    //    Earth rotation, polar motion, diurnal aberration, refraction).
    // 2) A body: ObserveBody (sky/bodies.h) for its topocentric direction,
    //    light time and semidiameter, then the same chain.
    // 3) The Moon's phase angle is from the Sun's and the Moon's topocentric
    //    directions and distances (the elongation psi, the Sun at distance R,
    //    the Moon at r): i = atan2(R sin psi, r - R cos psi).
    Result<Place> Observe(const Site& site, const Target& target, Instant at);

    // Every rise, set and (with options.transits) upper and lower transit of
    // a target in each window of `days`, in time order, one call of `sink`
    // per window.
    //
    // Given:
    //    site, target, days, options
    //    sink     called once per window, in order, with the window's index
    //             and its events, or the Error that stopped its search (no
    //             Earth orientation for it, a date ERFA refuses, no finite
    //             place); the WindowEvents is reused for the next window
    //             (copy what you keep)
    // Returned (function value):
    //    Done, or InvalidArgument for the arguments (then `sink` is not
    //    called)
    //
    // Notes:
    // 1) The search splits each window where the altitude turns: at the
    //    culminations (the hour angle, which only grows, at 0 and pi, by
    //    Newton's method, else bisection) and, where the object's own motion
    //    (the Moon's parallax and declination, bounded from its nodes) moves
    //    an extreme off its culmination and near the threshold, at that
    //    extreme (golden section); where such zones would be wide (the Moon
    //    beyond some 78 degrees of latitude, any body within a degree or two
    //    of a pole) it samples the altitude every 15 minutes and splits at
    //    the extremes between the samples.  Each crossing is then the one
    //    root of its stretch, refined by Newton's method kept in the bracket
    //    and, where that has not converged, regula falsi (Illinois) and
    //    bisection, to 1e-9 d: no unconverged time is given.  Only two
    //    crossings less than 15 minutes apart in a sampled window (a dip
    //    that just reaches the threshold) can escape.  docs/accuracy.md has
    //    the bound and the checks.
    // 2) An event belongs to the window whose [start, start + length) holds
    //    it; the instants do not depend on where the windows start (beyond
    //    the interpolation's sub-milliarcsecond share).
    // 3) Memory and time per window are the same for any count: the frames
    //    of the windows' starts are kept for every window of the request.
    // 4) A star's space motion is applied (eraPmpx) at each window's start;
    //    over a window it moves the place by below a milliarcsecond but for
    //    the nearest stars' parallax.
    using WindowSink = std::function<void(int window, const Result<const WindowEvents*>& events)>;
    Status Events(const Site& site, const Target& target, const Days& days, const EventOptions& options,
                  const WindowSink& sink);

    // The same, collected (for a few windows; a long span is better through
    // the sink).  The first window's error, when one fails, is the result.
    Result<std::vector<WindowEvents>> Events(const Site& site, const Target& target, const Days& days,
                                             const EventOptions& options = {});

    // Altitude and azimuth over a span at a step, for a chart.
    //
    // Given:
    //    site, targets
    //    start    the first instant
    //    step     days of TT between samples (> 0, at most 1 day)
    //    count    samples per target (the span is (count - 1) * step, at
    //             most a day)
    // Returned:
    //    out      resized to targets.size() * count: sample i of target j
    //             at out[j * count + i]
    //    (function value) Done or the Error
    //
    // Notes:
    // 1) The observed place of the model interpolated through frames a day
    //    apart (as the event search does): within 1 mas of Observe;
    //    refracted with the site's weather by ERFA's model (eraRefco; valid
    //    above about 5 degrees), so that it is what Observe gives.
    // 2) 50 objects over one night at 2-minute steps take under 5 ms
    //    (bench/events_bench.cpp, BM_Track): the frames are prepared once
    //    per call, a star's samples share the weights and rotation of each
    //    instant, a body's nodes are evaluated once per call.
    // 3) Instants are TT days after `start`; the UTC of sample i is
    //    start + i * step but across a leap second.
    struct AltAz {
        double altitude = 0.0;  // radians
        double azimuth = 0.0;   // radians
    };
    Status Track(const Site& site, std::span<const Target> targets, Instant start, double step, int count,
                 std::vector<AltAz>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavik::sky
