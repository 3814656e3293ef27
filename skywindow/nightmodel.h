// What the observing window shows for a site, an instant and a list of
// objects: each object's place now, its rise, transit and set in the night,
// the span of the night it can be observed, the Sun's twilights and the
// Moon's phase, and the altitudes over the night for the chart.
//
// Everything comes from the sky library (sky/sky.h): observed places from
// ERFA without refraction (geometric altitudes, as tavik-calc gives them
// without a pressure), its event search for rise, transit, set and the
// twilights (those tavik-calc --events gives), its track for the chart.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sky/bodies.h"
#include "skywindow/nighttime.h"

namespace tavik {

struct SkySite {
    double latitude = 0.0;   // geodetic, degrees north
    double longitude = 0.0;  // degrees east
    double height = 0.0;     // metres above the ellipsoid
};

// An object of the list: a body of the solar system, or a place (ICRS at
// J2000.0, with a catalogue star's space motion).
struct SkyObject {
    QString name;
    std::optional<Body> body;
    double rightAscensionHours = 0.0;
    double declinationDegrees = 0.0;
    // A catalogue star's space motion (0 for a place typed in).
    double pmRaCosDec = 0.0;      // mas/yr, RA's times cos Dec
    double pmDec = 0.0;           // mas/yr
    double parallax = 0.0;        // mas
    double radialVelocity = 0.0;  // km/s, receding positive
};

// An object's rise, transit and set in the night and whether it crosses
// the horizon at all.
enum class HorizonState { RisesAndSets, AlwaysUp, NeverRises };

struct ObjectAnswer {
    SkyObject object;
    // At the chosen instant.
    double altitude = 0.0;   // degrees
    double azimuth = 0.0;    // degrees, north through east
    double hourAngle = 0.0;  // hours, -12 to 12
    double airmass = 0.0;    // NaN below the horizon
    double moonDistance = 0.0;  // degrees from the Moon's centre
    // In the night.
    HorizonState state = HorizonState::RisesAndSets;
    std::optional<QDateTime> rise, transit, set;
    double transitAltitude = 0.0;
    // Above the minimum altitude while the Sun is below the darkness: the
    // longest such span, its length, and the highest point in it.
    std::optional<QDateTime> observableStart, observableEnd, best;
    double observableHours = 0.0;
    double bestAltitude = 0.0;
    // The night's other such spans, in time order (an object low in the
    // north may be up in the dark both after dusk and before dawn).
    std::vector<std::pair<QDateTime, QDateTime>> otherSpans;
    // The altitude and azimuth at each instant of the night's grid.
    std::vector<double> altitudes, azimuths;
};

struct SunAnswer {
    std::optional<QDateTime> set, rise;
    std::optional<QDateTime> civilDusk, nauticalDusk, astronomicalDusk;
    std::optional<QDateTime> astronomicalDawn, nauticalDawn, civilDawn;
    // The Sun below the chosen darkness: from `darkStart` to `darkEnd`
    // (unset: it never gets that dark, or, with `alwaysDark`, it is dark
    // the whole night).
    std::optional<QDateTime> darkStart, darkEnd;
    bool alwaysDark = false;
};

struct MoonAnswer {
    double illuminated = 0.0;  // fraction of the disc lit, 0 to 1
    bool waxing = false;
    QString phase;             // "waxing gibbous"
};

struct NightAnswers {
    NightSpan night;
    QDateTime instant;
    qint64 gridStartMs = 0;  // the night's noon
    int gridStepSeconds = 300;
    int gridCount = 0;
    std::vector<double> sunAltitudes;  // the Sun's centre at each instant of the grid
    SunAnswer sun;
    MoonAnswer moon;
    ObjectAnswer sunObject;
    ObjectAnswer moonObject;
    std::vector<ObjectAnswer> objects;
};

// The Sun's altitude for each darkness the window offers (degrees).
inline constexpr double kCivilDarkness = -6.0;
inline constexpr double kNauticalDarkness = -12.0;
inline constexpr double kAstronomicalDarkness = -18.0;

class NightModel {
public:
    NightModel();
    ~NightModel();

    // Everything for the night of `instant` at `site` (its clock in `zone`).
    // `minimumAltitude` and `darkness` (the Sun's altitude, degrees) set the
    // observable span.
    NightAnswers Compute(const SkySite& site, const QTimeZone& zone, const QDateTime& instant,
                         const std::vector<SkyObject>& objects, double minimumAltitude, double darkness);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "waxing crescent", "first quarter", ... of an illuminated fraction and
// whether the Moon waxes.
QString MoonPhaseName(double illuminated, bool waxing);

// "N", "NNE", ... "NNW": the point of the 16-point compass nearest to an
// azimuth (degrees, north through east).
QString CompassPoint(double azimuth);

}  // namespace tavik
