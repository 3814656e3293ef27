/*
 * Works out what a site can observe in one local night, noon to noon, and keeps the last night
 * computed. Compute puts the Sun and the Moon ahead of the caller's objects and places them all at
 * the chosen instant. It then either reuses the kept night or samples altitudes on a grid and
 * searches for events, from which come the twilights, the rises, transits and sets, and the
 * observable spans. The library's angles are in radians, the answers in degrees and hours; small
 * helpers convert between them. The kept night has no lock, so calls on one model must not
 * overlap.
 */
#include "skywindow/nightmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "sky/ephemeris.h"
#include "sky/sky.h"

namespace tavik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A UTC instant of the system clock as the library's, and back.  A day
// with a leap second is counted as the system clock counts it (86,400 s):
// the second itself is not told apart.
sky::Instant toInstant(qint64 ms)
{
    // Integer division truncates toward zero, so instants before 1970 are rounded down by hand: -1
    // ms gives day -1 with 86,399,999 ms left, which keeps the clock fraction in [0, 1).
    const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    return sky::Instant::FromDateAndClock(2440587.5 + static_cast<double>(day),
                                          static_cast<double>(ms - day * 86400000) / 86400000.0);
}

QDateTime toDateTime(const sky::Instant& instant)
{
    // The large day numbers cancel before the small part is added, so the time of day keeps its
    // precision.
    const double days = (instant.utc1 - 2440587.5) + instant.utc2;
    return QDateTime::fromMSecsSinceEpoch(std::llround(days * 86400000.0), QTimeZone::utc());
}

sky::Target toTarget(const SkyObject& object)
{
    if (object.body)
        return *object.body;
    constexpr double kMas = kDegree / 3.6e6;
    sky::Star star;
    star.ra = object.rightAscensionHours * 15.0 * kDegree;
    star.dec = object.declinationDegrees * kDegree;
    // The catalogue's rate is measured along the sky; dividing by cos Dec gives the rate of RA
    // itself. At Dec 60°, 100 mas/yr becomes 200 mas/yr.
    star.pmRa = object.pmRaCosDec * kMas / std::cos(star.dec);
    star.pmDec = object.pmDec * kMas;
    star.parallax = object.parallax / 1000.0;
    star.radialVelocity = object.radialVelocity;
    return star;
}

// Takes radians and returns degrees, 0 to 180. The arctangent of sine and cosine stays accurate
// for tiny and near-opposite separations, where an arccosine loses digits. A NaN coordinate gives
// NaN.
double separation(double a1, double d1, double a2, double d2)
{
    const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(a1 - a2);
    const double x = std::cos(d2) * std::sin(a1 - a2);
    const double y = std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(a1 - a2);
    return std::atan2(std::hypot(x, y), c) / kDegree;
}

}  // namespace

struct NightModel::Impl {
    sky::Sky sky;
    // The night computed last and what it was computed for: a change of the
    // instant within the same night needs only the places now.
    NightAnswers last;
    std::vector<double> key;
    bool haveLast = false;
};

namespace {

// What a night's answers depend on, but for the instant.
std::vector<double> nightKey(const SkySite& site, qint64 startMs, const std::vector<SkyObject>& objects,
                             double minimumAltitude, double darkness)
{
    // Compared exactly, number by number, so a NaN input never matches and forces a fresh
    // computation. An input newly used for the night's results must join the key, or Compute would
    // return a stale night.
    std::vector<double> key{site.latitude, site.longitude, site.height, double(startMs), minimumAltitude, darkness};
    for (const SkyObject& o : objects) {
        // -1 marks a place given by coordinates. Each object adds seven numbers, so equal keys
        // also mean equally long lists.
        key.push_back(o.body ? double(int(*o.body)) : -1.0);
        key.push_back(o.rightAscensionHours);
        key.push_back(o.declinationDegrees);
        key.push_back(o.pmRaCosDec);
        key.push_back(o.pmDec);
        key.push_back(o.parallax);
        key.push_back(o.radialVelocity);
    }
    return key;
}

// The bodies from the installed DE405 (ERFA's theories without it; the
// program says so, tavik-sky's main).
std::shared_ptr<const Ephemeris> InstalledEphemeris()
{
    std::string error;
    return Ephemeris::OpenInstalled(error);
}

}  // namespace

NightModel::NightModel() : impl_(std::make_unique<Impl>(Impl{sky::Sky({}, InstalledEphemeris()), {}, {}, false})) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
NightModel::~NightModel() = default;

NightAnswers NightModel::Compute(const SkySite& where, const QTimeZone& zone, const QDateTime& instant,
                                 const std::vector<SkyObject>& objects, double minimumAltitude, double darkness)
{
    sky::Sky& model = impl_->sky;
    sky::Site site;
    site.latitude = where.latitude * kDegree;
    site.longitude = where.longitude * kDegree;
    site.height = where.height;

    NightAnswers answers;
    answers.instant = instant;
    answers.night = NightOf(instant, zone);
    const qint64 startMs = answers.night.start.toMSecsSinceEpoch();
    const qint64 endMs = answers.night.end.toMSecsSinceEpoch();
    const int step = answers.gridStepSeconds;
    answers.gridStartMs = startMs;
    // Both noons are on the grid, hence the + 1: a 24-hour night at 300 s has 289 instants, a
    // 25-hour one 301.
    answers.gridCount = static_cast<int>((endMs - startMs) / 1000 / step) + 1;
    const int count = answers.gridCount;
    const auto at = [&](int k) { return startMs + qint64(k) * step * 1000; };

    // The Sun and the Moon, then the list.
    std::vector<SkyObject> all;
    all.reserve(objects.size() + 2);
    // Fixed positions: 0 is the Sun, 1 the Moon, and the caller's object i sits at i + 2. The
    // targets, places and track all share this index.
    all.push_back({QStringLiteral("Sun"), Body::Sun, 0.0, 0.0});
    all.push_back({QStringLiteral("Moon"), Body::Moon, 0.0, 0.0});
    all.insert(all.end(), objects.begin(), objects.end());
    const std::size_t n = all.size();
    std::vector<sky::Target> targets;
    targets.reserve(n);
    for (const SkyObject& object : all)
        targets.push_back(toTarget(object));

    // Each object now.
    std::vector<sky::Place> now(n);
    const sky::Instant nowInstant = toInstant(instant.toMSecsSinceEpoch());
    for (std::size_t j = 0; j < n; ++j) {
        auto place = model.Observe(site, targets[j], nowInstant);
        if (place) {
            now[j] = *place;
        } else {
            // A failed place becomes NaN instead of being dropped, so the indexes still line up;
            // the NaN carries through to the angles in the answer.
            now[j].altitude = now[j].azimuth = now[j].hourAngle = now[j].rightAscension = now[j].declination = kNaN;
        }
    }
    const auto placeNow = [&](ObjectAnswer& a, std::size_t j) {
        const sky::Place& p = now[j];
        a.altitude = p.altitude / kDegree;
        a.azimuth = p.azimuth / kDegree;
        a.hourAngle = p.hourAngle / kPi * 12.0;
        a.airmass = p.airmass;
        // Measured to the Moon's place at the same instant, so if that place failed, every
        // object's distance is NaN.
        a.moonDistance = separation(p.rightAscension, p.declination, now[1].rightAscension, now[1].declination);
    };
    const auto moonNow = [&](MoonAnswer& moon) {
        // The library's lit fraction; waxing while the Moon stands east of
        // the Sun.
        moon.illuminated = now[1].illuminatedFraction;
        // The remainder brings the difference into -π to π across the 0h line: Moon at 10°, Sun at
        // 350° gives 20°, not -340°, so the Moon waxes.
        moon.waxing = std::remainder(now[1].rightAscension - now[0].rightAscension, 2 * kPi) > 0.0;
        moon.phase = MoonPhaseName(moon.illuminated, moon.waxing);
    };
    std::vector<double> key = nightKey(where, startMs, objects, minimumAltitude, darkness);
    if (impl_->haveLast && key == impl_->key) {
        // The copy overwrites everything set above, the instant included, so the new instant and
        // places must be written after it. placeNow touches only the fields for the instant and
        // leaves the night's events, spans and curves as they were.
        answers = impl_->last;
        answers.instant = instant;
        placeNow(answers.sunObject, 0);
        placeNow(answers.moonObject, 1);
        for (std::size_t j = 2; j < n; ++j)
            placeNow(answers.objects[j - 2], j);
        moonNow(answers.moon);
        return answers;
    }

    // The altitudes over the night, for the chart and the observable span.
    std::vector<sky::Sky::AltAz> track;
    const sky::Status tracked = model.Track(site, targets, toInstant(startMs), step / 86400.0, count, track);
    // NaN fails both comparisons in `observable`, so a failed track yields no spans, while the
    // events below are still searched for.
    if (!tracked)
        track.assign(n * std::size_t(count), {kNaN, kNaN});
    // The track holds one run of `count` instants per target: with 289 instants, the Moon's first
    // value is at index 289.
    const auto altitude = [&](std::size_t j, int k) { return track[j * std::size_t(count) + std::size_t(k)].altitude / kDegree; };
    // Must be filled before `answer` runs, since each object's observable span is also limited by
    // the Sun's altitude.
    answers.sunAltitudes.resize(std::size_t(count));
    for (int k = 0; k < count; ++k)
        answers.sunAltitudes[std::size_t(k)] = altitude(0, k);

    // The night's events: windows of a UTC day from the night's noon; a
    // night of 25 hours (summer time ends) takes a second window.
    const sky::Instant first = toInstant(startMs);
    sky::Days days;
    // Whole days go into the date and the rest into the clock, which stays in [0, 1).
    days.date = first.utc1 + std::floor(first.utc2);
    days.clock = first.utc2 - std::floor(first.utc2);
    days.count = endMs - startMs > 86400000 ? 2 : 1;
    const auto inNight = [&](const QDateTime& t) {
        const qint64 ms = t.toMSecsSinceEpoch();
        // The end is left out, so an event exactly at the closing noon belongs to the next night.
        // This also drops what the windows find beyond the night's end.
        return ms >= startMs && ms < endMs;
    };

    // Builds one object's answer from its place, events and track. For the Sun it also fills the
    // twilights in `answers.sun` as a side effect.
    const auto answer = [&](std::size_t j) {
        ObjectAnswer a;
        a.object = all[j];
        placeNow(a, j);

        sky::EventOptions options;
        // The Sun's twilights and the chosen darkness come with its events.
        if (j == 0)
            options.thresholds = {kCivilDarkness * kDegree, kNauticalDarkness * kDegree,
                                  kAstronomicalDarkness * kDegree, darkness * kDegree};
        // Both arrays follow the order of the thresholds above, because an event's threshold
        // number indexes them. Change all three together.
        std::optional<QDateTime>* dusks[] = {&answers.sun.civilDusk, &answers.sun.nauticalDusk,
                                             &answers.sun.astronomicalDusk, &answers.sun.darkStart};
        std::optional<QDateTime>* dawns[] = {&answers.sun.civilDawn, &answers.sun.nauticalDawn,
                                             &answers.sun.astronomicalDawn, &answers.sun.darkEnd};
        const auto windows = model.Events(site, targets[j], days, options);
        if (windows) {
            for (const sky::WindowEvents& window : *windows) {
                for (const sky::Event& e : window.events) {
                    const QDateTime t = toDateTime(e.utc);
                    if (!inNight(t))
                        continue;
                    // A threshold crossing is a twilight, not a rise or set at the horizon, so it
                    // must not reach the switch below.
                    if (e.threshold >= 0) {
                        auto& kept = *(e.kind == sky::EventKind::Set ? dusks : dawns)[e.threshold];
                        if (!kept)
                            kept = t;
                        continue;
                    }
                    switch (e.kind) {
                    case sky::EventKind::Rise:
                        // The first event in the night is kept. A star returns after about 23 h 56
                        // min, so one rising just after noon can rise again before the next noon.
                        if (!a.rise)
                            a.rise = t;
                        break;
                    case sky::EventKind::Set:
                        if (!a.set)
                            a.set = t;
                        break;
                    case sky::EventKind::UpperTransit:
                        if (!a.transit) {
                            a.transit = t;
                            a.transitAltitude = e.altitude / kDegree;
                        }
                        break;
                    case sky::EventKind::LowerTransit: break;
                    }
                }
                if (window.state == sky::Visibility::AlwaysUp)
                    a.state = HorizonState::AlwaysUp;
                else if (window.state == sky::Visibility::NeverUp)
                    a.state = HorizonState::NeverRises;
            }
        }
        // An actual crossing in the night outweighs the state that a window reported.
        if (a.rise || a.set)
            a.state = HorizonState::RisesAndSets;

        a.altitudes.resize(std::size_t(count));
        a.azimuths.resize(std::size_t(count));
        for (int k = 0; k < count; ++k) {
            a.altitudes[std::size_t(k)] = altitude(j, k);
            a.azimuths[std::size_t(k)] = track[j * std::size_t(count) + std::size_t(k)].azimuth / kDegree;
        }

        // The longest span above the minimum altitude in the dark; its
        // edges between grid instants where the object's or the Sun's
        // altitude crosses its limit, interpolated.
        const auto observable = [&](int k) {
            return altitude(j, k) >= minimumAltitude && answers.sunAltitudes[std::size_t(k)] <= darkness;
        };
        // Finds where a span ends between two neighbouring grid instants, working from the one
        // inside. With a 30° minimum, 31° inside and 28° outside, f is 1/3, so the edge lies 100 s
        // from the inside instant on a 300 s grid.
        const auto edge = [&](int inside, int outside) {
            double best = double(at(inside));
            const auto cross = [&](double v0, double v1, double limit) {
                // No crossing of this limit between the two instants: the edge stays as it was,
                // and a division by zero is avoided.
                if ((v0 >= limit) == (v1 >= limit) || v0 == v1)
                    return;
                const double f = (limit - v0) / (v1 - v0);
                best = double(at(inside)) + f * double(at(outside) - at(inside));
            };
            cross(altitude(j, inside), altitude(j, outside), minimumAltitude);
            cross(answers.sunAltitudes[std::size_t(inside)], answers.sunAltitudes[std::size_t(outside)], darkness);
            return best;
        };
        double longest = 0.0;
        std::vector<std::pair<double, double>> spans;
        for (int k = 0; k < count;) {
            if (!observable(k)) {
                ++k;
                continue;
            }
            int last = k;
            while (last + 1 < count && observable(last + 1))
                ++last;
            // A span that touches either end of the grid is cut there, with no neighbour to
            // interpolate to.
            const double from = k > 0 ? edge(k, k - 1) : double(at(0));
            const double to = last + 1 < count ? edge(last, last + 1) : double(at(count - 1));
            spans.emplace_back(from, to);
            // Strictly longer, so of two equal spans the earlier one stays.
            if (to - from > longest) {
                longest = to - from;
                const auto ms = [](double v) { return QDateTime::fromMSecsSinceEpoch(std::llround(v), QTimeZone::utc()); };
                a.observableStart = ms(from);
                a.observableEnd = ms(to);
                // The highest point: the transit when it falls in the span,
                // else the highest grid instant.
                int top = k;
                for (int i = k; i <= last; ++i)
                    if (altitude(j, i) > altitude(j, top))
                        top = i;
                a.best = ms(double(at(top)));
                a.bestAltitude = altitude(j, top);
                // The transit comes from the event search and is finer than the grid's five
                // minutes.
                if (a.transit) {
                    const double t = double(a.transit->toMSecsSinceEpoch());
                    if (t >= from && t <= to) {
                        a.best = a.transit;
                        a.bestAltitude = a.transitAltitude;
                    }
                }
            }
            k = last + 1;
        }
        a.observableHours = longest / 3.6e6;
        for (const auto& [from, to] : spans) {
            const auto ms = [](double v) { return QDateTime::fromMSecsSinceEpoch(std::llround(v), QTimeZone::utc()); };
            // The longest span is recognised by its start, rounded to the millisecond in the same
            // way as when it was stored.
            if (a.observableStart && ms(from) == *a.observableStart)
                continue;
            a.otherSpans.emplace_back(ms(from), ms(to));
        }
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
    // Missing crossings alone could also mean a night that never gets dark, so the whole grid is
    // checked. With darkness at -6°, a Sun peaking at -8° gives true; one staying above -6° gives
    // false.
    sun.alwaysDark = !sun.darkStart && !sun.darkEnd &&
                     std::all_of(answers.sunAltitudes.begin(), answers.sunAltitudes.end(),
                                 [darkness](double h) { return h <= darkness; });

    moonNow(answers.moon);
    // Stored only once complete, so a later call with the same key can copy it whole.
    impl_->last = answers;
    impl_->key = std::move(key);
    impl_->haveLast = true;
    return answers;
}

QString MoonPhaseName(double illuminated, bool waxing)
{
    // Written as a negation so that NaN is caught along with negative values.
    if (!(illuminated >= 0.0))
        return QStringLiteral("phase unknown");
    if (illuminated < 0.02)
        return QStringLiteral("new moon");
    if (illuminated > 0.98)
        return QStringLiteral("full moon");
    // Must come before the crescent and gibbous split: 0.48 waxing is a first quarter, while 0.40
    // waning is a waning crescent.
    if (std::fabs(illuminated - 0.5) < 0.03)
        return waxing ? QStringLiteral("first quarter") : QStringLiteral("last quarter");
    const QString shape = illuminated < 0.5 ? QStringLiteral("crescent") : QStringLiteral("gibbous");
    return (waxing ? QStringLiteral("waxing ") : QStringLiteral("waning ")) + shape;
}

QString CompassPoint(double azimuth)
{
    static const char* const kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // Brings any finite azimuth into 0 to 360; the inner fmod alone would leave -10° negative
    // instead of 350°.
    const double a = std::fmod(std::fmod(azimuth, 360.0) + 360.0, 360.0);
    // Each point owns 22.5° centred on it. 350° gives 16.06, floored to 16, and the modulo wraps
    // that back to N.
    return QString::fromLatin1(kPoints[static_cast<int>(std::floor(a / 22.5 + 0.5)) % 16]);
}

}  // namespace tavik
