#include "skywindow/nightmodel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "precise/observed.h"
#include "precise/precise.h"

namespace tavik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Rise and set: the standard refraction at the horizon below the
// geometric horizon, as tavik-calc --events without a pressure.
constexpr double kHorizon = -0.5667;

// One object's place at one instant.
struct Sample {
    double altitude = 0.0;      // degrees
    double azimuth = 0.0;       // degrees
    double hourAngle = 0.0;     // radians
    double semidiameter = 0.0;  // degrees (Sun, Moon)
    double rc = 0.0, dc = 0.0;  // ICRS direction seen from the site (radians)
    double distance = 0.0;      // au (bodies)
};

QDateTime fromSeconds(double seconds) { return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc()); }

double separation(double a1, double d1, double a2, double d2)
{
    const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(a1 - a2);
    const double x = std::cos(d2) * std::sin(a1 - a2);
    const double y = std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(a1 - a2);
    return std::atan2(std::hypot(x, y), c) / kDegree;
}

}  // namespace

struct NightModel::Impl {
    PreciseSettings settings;
    std::unique_ptr<ObservedPlace> place;
    double elong = 0.0, phi = 0.0;
    double lastUtcDay = kNaN;
    bool lastUtcDayHasStep = false;

    void SetSite(const SkySite& site)
    {
        if (!place || settings.height != site.height) {
            settings.height = site.height;
            place = std::make_unique<ObservedPlace>(settings);
        }
        elong = site.longitude * kDegree;
        phi = site.latitude * kDegree;
    }

    // Prepares the model for an instant (seconds since 1970, UTC).
    bool Prepare(double seconds)
    {
        const double days = std::floor(seconds / 86400.0);
        double utc1 = 2440587.5 + days;
        double utc2 = (seconds - days * 86400.0) / 86400.0;
        ToQuasiJulianDate(utc1, utc2, lastUtcDay, lastUtcDayHasStep);
        const int status = place->Prepare(utc1, utc2, elong, phi);
        return status >= 0;
    }

    // The object at the prepared instant.
    Sample Observe(const SkyObject& object) const
    {
        Sample sample;
        if (object.body) {
            const BodyDirection direction = ObserveBody(*object.body, *place);
            sample.rc = direction.rc;
            sample.dc = direction.dc;
            sample.semidiameter = direction.semidiameter / kDegree;
            sample.distance = direction.distance;
        } else {
            sample.rc = object.rightAscensionHours * 15.0 * kDegree;
            sample.dc = object.declinationDegrees * kDegree;
        }
        ObservedDirection observed;
        place->ObserveEquatorial(sample.rc, sample.dc, observed);
        sample.altitude = observed.altitude;
        sample.azimuth = observed.azimuth;
        sample.hourAngle = observed.hourAngle;
        return sample;
    }

    Sample At(const SkyObject& object, double seconds)
    {
        Prepare(seconds);
        return Observe(object);
    }

    // The instant between t0 and t1 where f (a function of a sample)
    // changes sign, to a millisecond.
    template <class F>
    double Bisect(const SkyObject& object, double t0, double t1, F f)
    {
        double f0 = f(At(object, t0));
        for (int k = 0; k < 40 && t1 - t0 > 1e-4; ++k) {
            const double mid = 0.5 * (t0 + t1);
            const double fm = f(At(object, mid));
            if ((fm < 0.0) == (f0 < 0.0)) {
                t0 = mid;
                f0 = fm;
            } else {
                t1 = mid;
            }
        }
        return 0.5 * (t0 + t1);
    }
};

NightModel::NightModel() : impl_(std::make_unique<Impl>()) {}
NightModel::~NightModel() = default;

NightAnswers NightModel::Compute(const SkySite& site, const QTimeZone& zone, const QDateTime& instant,
                                 const std::vector<SkyObject>& objects, double minimumAltitude, double darkness)
{
    Impl& m = *impl_;
    m.SetSite(site);
    NightAnswers answers;
    answers.instant = instant;
    answers.night = NightOf(instant, zone);
    const double start = static_cast<double>(answers.night.start.toMSecsSinceEpoch()) / 1000.0;
    const double end = static_cast<double>(answers.night.end.toMSecsSinceEpoch()) / 1000.0;
    const double now = static_cast<double>(instant.toMSecsSinceEpoch()) / 1000.0;
    const double step = answers.gridStepSeconds;
    answers.gridStartMs = answers.night.start.toMSecsSinceEpoch();
    answers.gridCount = static_cast<int>(std::lround((end - start) / step)) + 1;
    const int count = answers.gridCount;

    // Sun and Moon first, then the list: every object's samples on the grid.
    std::vector<SkyObject> all;
    all.reserve(objects.size() + 2);
    all.push_back({QStringLiteral("Sun"), Body::Sun, 0.0, 0.0});
    all.push_back({QStringLiteral("Moon"), Body::Moon, 0.0, 0.0});
    all.insert(all.end(), objects.begin(), objects.end());
    const std::size_t n = all.size();
    std::vector<Sample> grid(n * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        m.Prepare(start + k * step);
        for (std::size_t j = 0; j < n; ++j)
            grid[j * count + k] = m.Observe(all[j]);
    }
    std::vector<Sample> current(n);
    m.Prepare(now);
    for (std::size_t j = 0; j < n; ++j)
        current[j] = m.Observe(all[j]);

    answers.sunAltitudes.resize(count);
    for (int k = 0; k < count; ++k)
        answers.sunAltitudes[k] = grid[k].altitude;

    // Crossings of f over the grid, refined: calls back with each instant
    // and whether f rises through zero.
    const auto crossings = [&](std::size_t j, auto f, auto&& found) {
        const Sample* s = &grid[j * count];
        for (int k = 0; k + 1 < count; ++k) {
            const double a = f(s[k]), b = f(s[k + 1]);
            if (std::isnan(a) || std::isnan(b) || (a < 0.0) == (b < 0.0))
                continue;
            found(m.Bisect(all[j], start + k * step, start + (k + 1) * step, f), a < 0.0);
        }
    };

    auto answer = [&](std::size_t j) {
        ObjectAnswer a;
        a.object = all[j];
        const Sample& c = current[j];
        a.altitude = c.altitude;
        a.azimuth = c.azimuth;
        a.hourAngle = c.hourAngle / kPi * 12.0;
        a.airmass = c.altitude >= 0.0 ? PickeringAirmass(c.altitude) : kNaN;
        a.moonDistance = separation(c.rc, c.dc, current[1].rc, current[1].dc);
        const bool disc = all[j].body == Body::Sun || all[j].body == Body::Moon;
        const auto height = [disc](const Sample& s) { return s.altitude + (disc ? s.semidiameter : 0.0) - kHorizon; };
        crossings(j, height, [&](double t, bool rising) {
            if (rising && !a.rise)
                a.rise = fromSeconds(t);
            if (!rising && !a.set)
                a.set = fromSeconds(t);
        });
        // Upper culmination: the hour angle through zero from east to west.
        crossings(j, [](const Sample& s) { return std::fabs(s.hourAngle) < kPi / 2 ? s.hourAngle : kNaN; },
                  [&](double t, bool rising) {
                      if (rising && !a.transit) {
                          a.transit = fromSeconds(t);
                          a.transitAltitude = m.At(all[j], t).altitude;
                      }
                  });
        const Sample* s = &grid[j * count];
        a.altitudes.resize(count);
        a.azimuths.resize(count);
        bool above = false, below = false;
        for (int k = 0; k < count; ++k) {
            a.altitudes[k] = s[k].altitude;
            a.azimuths[k] = s[k].azimuth;
            (height(s[k]) >= 0.0 ? above : below) = true;
        }
        if (!a.rise && !a.set)
            a.state = above && !below ? HorizonState::AlwaysUp : HorizonState::NeverRises;

        // The longest span above the minimum altitude in the dark, its
        // edges between grid instants where the altitude or the Sun's
        // crosses its limit.
        const auto observable = [&](int k) {
            return s[k].altitude >= minimumAltitude && answers.sunAltitudes[k] <= darkness;
        };
        const auto edge = [&](int k0, int k1) {
            // Between k0 (one side) and k1 (the other): where the first limit
            // that changes is crossed, interpolated.
            double best = start + k1 * step;
            const auto cross = [&](double v0, double v1, double limit) {
                if ((v0 >= limit) == (v1 >= limit) || v0 == v1)
                    return;
                const double f = (limit - v0) / (v1 - v0);
                best = start + (k0 + f * (k1 - k0)) * step;
            };
            cross(s[k0].altitude, s[k1].altitude, minimumAltitude);
            cross(answers.sunAltitudes[k0], answers.sunAltitudes[k1], darkness);
            return best;
        };
        double longest = 0.0;
        for (int k = 0; k < count;) {
            if (!observable(k)) {
                ++k;
                continue;
            }
            int last = k;
            while (last + 1 < count && observable(last + 1))
                ++last;
            const double from = k > 0 ? edge(k - 1, k) : start;
            const double to = last + 1 < count ? edge(last + 1, last) : end;
            if (to - from > longest) {
                longest = to - from;
                a.observableStart = fromSeconds(from);
                a.observableEnd = fromSeconds(to);
                int top = k;
                for (int i = k; i <= last; ++i)
                    if (s[i].altitude > s[top].altitude)
                        top = i;
                // The transit, when it falls in the span, is the top.
                if (a.transit) {
                    const double t = static_cast<double>(a.transit->toMSecsSinceEpoch()) / 1000.0;
                    if (t >= from && t <= to) {
                        a.best = a.transit;
                        a.bestAltitude = a.transitAltitude;
                    } else {
                        a.best = fromSeconds(start + top * step);
                        a.bestAltitude = s[top].altitude;
                    }
                } else {
                    a.best = fromSeconds(start + top * step);
                    a.bestAltitude = s[top].altitude;
                }
                // The edges win over a grid instant beyond the span.
                const double edgeTop = std::max(m.At(all[j], from).altitude, m.At(all[j], to).altitude);
                if (edgeTop > a.bestAltitude) {
                    const bool first = m.At(all[j], from).altitude >= m.At(all[j], to).altitude;
                    a.best = fromSeconds(first ? from : to);
                    a.bestAltitude = edgeTop;
                }
            }
            k = last + 1;
        }
        a.observableHours = longest / 3600.0;
        return a;
    };

    answers.sunObject = answer(0);
    answers.moonObject = answer(1);
    for (std::size_t j = 2; j < n; ++j)
        answers.objects.push_back(answer(j));

    // The Sun's set, rise and twilights.
    SunAnswer& sun = answers.sun;
    sun.set = answers.sunObject.set;
    sun.rise = answers.sunObject.rise;
    const auto twilight = [&](double limit, std::optional<QDateTime>& dusk, std::optional<QDateTime>& dawn) {
        crossings(0, [limit](const Sample& s) { return s.altitude - limit; }, [&](double t, bool rising) {
            if (rising && !dawn)
                dawn = fromSeconds(t);
            if (!rising && !dusk)
                dusk = fromSeconds(t);
        });
    };
    twilight(kCivilDarkness, sun.civilDusk, sun.civilDawn);
    twilight(kNauticalDarkness, sun.nauticalDusk, sun.nauticalDawn);
    twilight(kAstronomicalDarkness, sun.astronomicalDusk, sun.astronomicalDawn);
    twilight(darkness, sun.darkStart, sun.darkEnd);
    sun.alwaysDark = !sun.darkStart && !sun.darkEnd &&
                     std::all_of(answers.sunAltitudes.begin(), answers.sunAltitudes.end(),
                                 [darkness](double h) { return h <= darkness; });

    // The Moon's phase: the Sun-Moon elongation and the phase angle.
    const Sample& sunNow = current[0];
    const Sample& moonNow = current[1];
    const double elongation = separation(moonNow.rc, moonNow.dc, sunNow.rc, sunNow.dc) * kDegree;
    const double phaseAngle =
        std::atan2(sunNow.distance * std::sin(elongation), moonNow.distance - sunNow.distance * std::cos(elongation));
    answers.moon.illuminated = (1.0 + std::cos(phaseAngle)) / 2.0;
    answers.moon.waxing = std::remainder(moonNow.rc - sunNow.rc, 2 * kPi) > 0.0;
    answers.moon.phase = MoonPhaseName(answers.moon.illuminated, answers.moon.waxing);
    return answers;
}

QString MoonPhaseName(double illuminated, bool waxing)
{
    if (illuminated < 0.02)
        return QStringLiteral("new moon");
    if (illuminated > 0.98)
        return QStringLiteral("full moon");
    if (std::fabs(illuminated - 0.5) < 0.03)
        return waxing ? QStringLiteral("first quarter") : QStringLiteral("last quarter");
    const QString shape = illuminated < 0.5 ? QStringLiteral("crescent") : QStringLiteral("gibbous");
    return (waxing ? QStringLiteral("waxing ") : QStringLiteral("waning ")) + shape;
}

QString CompassPoint(double azimuth)
{
    static const char* const kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    const double a = std::fmod(std::fmod(azimuth, 360.0) + 360.0, 360.0);
    return QString::fromLatin1(kPoints[static_cast<int>(std::floor(a / 22.5 + 0.5)) % 16]);
}

}  // namespace tavik
