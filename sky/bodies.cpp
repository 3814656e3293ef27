#include "sky/bodies.h"

#include <algorithm>

#include <erfa.h>
#include <erfam.h>

#include <array>
#include <cmath>

#include "sky/ephemeris.h"
#include "sky/observed.h"

namespace tavik {

namespace {

constexpr std::array<const char*, 9> kNames = {"sun",     "moon",   "mercury", "venus",  "mars",
                                               "jupiter", "saturn", "uranus",  "neptune"};

// The speed of light (au/d), as ERFA's astrometry uses it.
constexpr double kLightAuPerDay = ERFA_CMPS * ERFA_DAYSEC / ERFA_DAU;

// Light time is solved to 1e-8 s (days).
constexpr double kLightTimeTolerance = 1e-8 / ERFA_DAYSEC;

// Radii (au): the Sun's nominal radius, 695,700 km (IAU 2015 Resolution
// B3); the Moon's mean radius, 1,737.4 km (IAU Working Group on
// Cartographic Coordinates and Rotational Elements, 2009).
constexpr double kSunRadius = 695700e3 / ERFA_DAU;
constexpr double kMoonRadius = 1737.4e3 / ERFA_DAU;

// The Earth as the model has it at one instant (au, au/d, BCRS).
struct EarthState {
    const double* barycentric;    // position
    const double* velocity;       // barycentric velocity
    const double* heliocentric;   // position
    const double* heliocentricVelocity;
};

double Norm(const double v[3]) noexcept
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// eraPlan94's number of a planet.
int PlanetNumber(Body body) noexcept
{
    switch (body) {
    case Body::Mercury: return 1;
    case Body::Venus: return 2;
    case Body::Mars: return 4;
    case Body::Jupiter: return 5;
    case Body::Saturn: return 6;
    case Body::Uranus: return 7;
    case Body::Neptune: return 8;
    default: return 0;
    }
}

// Light time tau (days) from a body whose barycentric position at t - tau0
// is p0 and velocity v, taken on a straight line about that instant, to the
// observer at o at t: the root of |p0 - (tau - tau0) v - o| = c tau, by
// iteration (each step gains a factor |v| / c, about 1e-4).
// The body's position at t - tau is left in p.
double LightTime(const double p0[3], const double v[3], double tau0, const double o[3], double p[3]) noexcept
{
    double tau = tau0;
    for (int k = 0; k < 20; ++k) {
        const double dt = tau - tau0;
        for (int i = 0; i < 3; ++i)
            p[i] = p0[i] - dt * v[i] - o[i];
        const double next = Norm(p) / kLightAuPerDay;
        const bool done = std::fabs(next - tau) < kLightTimeTolerance;
        tau = next;
        if (done)
            break;
    }
    const double dt = tau - tau0;
    for (int i = 0; i < 3; ++i)
        p[i] = p0[i] - dt * v[i];
    return tau;
}

// JPL's item of a body other than the Moon.
EphemerisItem ItemOf(Body body) noexcept
{
    switch (body) {
    case Body::Sun: return EphemerisItem::Sun;
    case Body::Mercury: return EphemerisItem::Mercury;
    case Body::Venus: return EphemerisItem::Venus;
    case Body::Mars: return EphemerisItem::Mars;
    case Body::Jupiter: return EphemerisItem::Jupiter;
    case Body::Saturn: return EphemerisItem::Saturn;
    case Body::Uranus: return EphemerisItem::Uranus;
    default: return EphemerisItem::Neptune;
    }
}

// The body's barycentric position at emission from DE405, the light time
// solved by evaluating the ephemeris at t - tau (TDB) until tau changes by
// less than the tolerance (four or five evaluations).
void EmittedFromEphemeris(const Ephemeris& ephemeris, Body body, double tt1, double tdb2, const double observer[3],
                          double emitted[3]) noexcept
{
    double tau = 0.0;
    for (int k = 0; k < 20; ++k) {
        double pv[2][3];
        if (body == Body::Moon) {
            double earth[2][3];
            ephemeris.EarthAndMoon(tt1, tdb2 - tau, earth, pv);
        } else {
            ephemeris.Item(ItemOf(body), tt1, tdb2 - tau, pv);
        }
        double p[3];
        for (int i = 0; i < 3; ++i) {
            emitted[i] = pv[0][i];
            p[i] = pv[0][i] - observer[i];
        }
        const double next = Norm(p) / kLightAuPerDay;
        const bool done = std::fabs(next - tau) < kLightTimeTolerance;
        tau = next;
        if (done)
            break;
    }
}

BodyDirection Direction(Body body, double tt1, double tt2, const double observer[3], const EarthState& earth,
                        const Ephemeris* ephemeris, double tdbMinusTt) noexcept
{
    // The Sun's barycentric position and velocity at t.
    double sun[3], sunVelocity[3];
    for (int i = 0; i < 3; ++i) {
        sun[i] = earth.barycentric[i] - earth.heliocentric[i];
        sunVelocity[i] = earth.velocity[i] - earth.heliocentricVelocity[i];
    }

    // The body at emission (barycentric).
    double emitted[3];
    if (ephemeris != nullptr)
        EmittedFromEphemeris(*ephemeris, body, tt1, tt2 + tdbMinusTt, observer, emitted);
    else {
        switch (body) {
        case Body::Sun:
            (void)LightTime(sun, sunVelocity, 0.0, observer, emitted);
            break;
        case Body::Moon: {
            double moon[2][3];
            eraMoon98(tt1, tt2, moon);
            double p[3], v[3];
            for (int i = 0; i < 3; ++i) {
                p[i] = moon[0][i] + earth.barycentric[i];
                v[i] = moon[1][i] + earth.velocity[i];
            }
            (void)LightTime(p, v, 0.0, observer, emitted);
            break;
        }
        default: {
            // First the light time of the planet where it is at t, then the
            // planet at t less that, and the last few seconds on a straight line.
            const int number = PlanetNumber(body);
            double planet[2][3];
            (void)eraPlan94(tt1, tt2, number, planet);
            double p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = planet[0][i] + sun[i] - observer[i];
            const double tau0 = Norm(p) / kLightAuPerDay;
            (void)eraPlan94(tt1, tt2 - tau0, number, planet);
            double v[3];
            for (int i = 0; i < 3; ++i) {
                p[i] = planet[0][i] + sun[i] - tau0 * sunVelocity[i];
                v[i] = planet[1][i] + sunVelocity[i];
            }
            (void)LightTime(p, v, tau0, observer, emitted);
            break;
        }
        }
    }

    // Topocentric astrometric direction and distance.
    double p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = emitted[i] - observer[i];
    double distance, u[3];
    eraPn(p, &distance, u);

    // Light deflection by the Sun (ObserveBody's note 4): what the body's
    // light undergoes (eraLd with the Sun-to-body direction q; none for the
    // Sun), then the direction that eraLdsun, as the model applies it, takes
    // there, found by fixed-point iteration (eraLdsun moves a direction by
    // at most 1.75 arcsec and changes little over that).
    double e[3], sunToObserver[3], em;
    for (int i = 0; i < 3; ++i)
        sunToObserver[i] = observer[i] - sun[i];
    eraPn(sunToObserver, &em, e);
    double target[3];
    if (body == Body::Sun) {
        eraCp(u, target);
    } else {
        double sunToBody[3], q[3], r;
        for (int i = 0; i < 3; ++i)
            sunToBody[i] = emitted[i] - sun[i];
        eraPn(sunToBody, &r, q);
        eraLd(1.0, u, q, e, em, 1e-6, target);
    }
    double d[3];
    eraCp(target, d);
    for (int k = 0; k < 3; ++k) {
        double deflected[3];
        eraLdsun(d, e, em, deflected);
        for (int i = 0; i < 3; ++i)
            d[i] += target[i] - deflected[i];
    }

    BodyDirection out;
    eraC2s(d, &out.rc, &out.dc);
    out.rc = eraAnp(out.rc);
    out.distance = distance;
    if (body == Body::Sun)
        out.semidiameter = std::asin(kSunRadius / distance);
    else if (body == Body::Moon)
        out.semidiameter = std::asin(kMoonRadius / distance);
    return out;
}

}  // namespace

double EarthFromEphemeris(const Ephemeris* ephemeris, double tt1, double tt2, double heliocentric[2][3],
                          double barycentric[2][3]) noexcept
{
    if (ephemeris == nullptr) {
        (void)eraEpv00(tt1, tt2, heliocentric, barycentric);
        return 0.0;
    }
    const double tdbMinusTt = Ephemeris::TdbMinusTt(tt1, tt2);
    ephemeris->Earth(tt1, tt2 + tdbMinusTt, heliocentric, barycentric);
    return tdbMinusTt;
}

std::optional<Body> BodyFromName(std::string_view name)
{
    // Any mix of cases ("Sun", "MOON"), as an observer may write a name;
    // ASCII only, never the C library's locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const std::string_view known = kNames[i];
        if (name.size() == known.size() &&
            std::equal(name.begin(), name.end(), known.begin(), [&](char a, char b) { return lower(a) == b; }))
            return static_cast<Body>(i);
    }
    return std::nullopt;
}

const char* BodyName(Body body)
{
    const auto index = static_cast<std::size_t>(body);
    return index < kNames.size() ? kNames[index] : "";
}

BodyDirection ObserveBody(Body body, double tt1, double tt2, const double observerBarycentric[3],
                          const Ephemeris* ephemeris)
{
    double heliocentric[2][3], barycentric[2][3];
    const double tdbMinusTt = EarthFromEphemeris(ephemeris, tt1, tt2, heliocentric, barycentric);
    const EarthState earth{barycentric[0], barycentric[1], heliocentric[0], heliocentric[1]};
    return Direction(body, tt1, tt2, observerBarycentric, earth, ephemeris, tdbMinusTt);
}

BodyDirection ObserveBody(Body body, const ObservedPlace& place)
{
    double tt1, tt2;
    place.PreparedTT(tt1, tt2);
    const EarthState earth{place.EarthBarycentricPosition(), place.EarthBarycentricVelocity(),
                           place.EarthHeliocentricPosition(), place.EarthHeliocentricVelocity()};
    return Direction(body, tt1, tt2, place.ObserverBarycentric(), earth, place.BodyEphemeris(), place.TdbMinusTt());
}

}  // namespace tavik
