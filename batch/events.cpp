#include "batch/events.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>

#include "batch/lines.h"
#include "calc/exceptions.h"
#include "precise/bodies.h"

namespace tavik {

namespace {

constexpr std::size_t kYear = 0, kMonth = 1, kDay = 2, kHours = 3, kMinutes = 4, kZone = 5, kLatitude = 6,
                      kLongitude = 7, kRaHours = 8, kDecDegrees = 11;

// Earth rotation angle per UT1 day (radians), IAU 2000 (as eraEra00).
constexpr double kEarthRotationPerDay = ERFA_D2PI * 1.00273781191135448;

// The search stops when a step is below this (days; 1e-9 d is 86 us).
constexpr double kTimeTolerance = 1e-9;

// Frames of the nights met lately: each night's start, by night modulo the
// slots: 8,191 nights of one site and start stay, some 2.5 MB a job.
constexpr std::size_t kFrameSlots = 8192;

double WrapPi(double angle) noexcept
{
    return angle - ERFA_D2PI * std::floor((angle + ERFA_DPI) / ERFA_D2PI);
}

// The altitude, azimuth and hour angle of an observed vector (horizon
// frame, x south, y east, z up) with its azimuth, all in radians.
struct Sample {
    double altitude = 0.0;   // -pi/2 to pi/2
    double azimuth = 0.0;    // north through east, 0 to 2 pi
    double hourAngle = 0.0;  // west positive, -pi to pi
    double semidiameter = 0.0;  // of the Sun's and the Moon's disc (radians)
};

void ToSample(const double observed[3], double azimuth, double sphi, double cphi, Sample& out) noexcept
{
    out.altitude = std::atan2(observed[2], std::sqrt(observed[0] * observed[0] + observed[1] * observed[1]));
    out.azimuth = eraAnp(azimuth);
    // The horizon frame turned to the hour-angle frame, as eraAtioq does.
    const double v0 = sphi * observed[0] + cphi * observed[2];
    const double v1 = observed[1];
    out.hourAngle = (v0 != 0.0 || v1 != 0.0) ? -std::atan2(v1, v0) : 0.0;
}

double Cubic(const double w[4], const double values[4]) noexcept
{
    return w[0] * values[0] + w[1] * values[1] + w[2] * values[2] + w[3] * values[3];
}

// The frames a window interpolates between: the starts of the night
// before, of its own, of the next and of the one after, prepared exactly,
// at TT offsets x (days) from the window's start; the window is [0, x[2]).
struct WindowFrames {
    const ObservedPlace::Astrometry* astrom[4];
    double x[4];
    // On a window that holds a step of UTC (a leap second) the model's UT1,
    // UTC plus a DUT1 that does not step with it, steps too; there the
    // rotation angle is computed at each instant as Prepare does
    // (RotationAt), elsewhere it is the cubic through the frames.
    std::function<double(double)> exactRotation;

    double RotationAt(double t, const double w[4], const double rotation[4]) const
    {
        return exactRotation ? exactRotation(t) : Cubic(w, rotation);
    }

    double Length() const noexcept { return x[2]; }

    // Lagrange weights of the cubic through the four frames at t.
    void Weights(double t, double w[4]) const noexcept
    {
        for (int k = 0; k < 4; ++k) {
            double weight = 1.0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    weight *= (t - x[j]) / (x[k] - x[j]);
            w[k] = weight;
        }
    }

    // The local rotation angle of each frame, unwrapped from the window's
    // start, and its rate (radians per day).
    void Rotation(double rotation[4], double& rate) const noexcept
    {
        const double e1 = astrom[1]->eral;
        for (int k = 0; k < 4; ++k) {
            const double expected = kEarthRotationPerDay * x[k];
            rotation[k] = e1 + expected + WrapPi(astrom[k]->eral - e1 - expected);
        }
        rate = (rotation[2] - rotation[1]) / x[2];
    }
};

// A star through one window: the observed place as a function of the time
// since the window's start.  The CIRS direction (light deflection, annual
// aberration, precession-nutation) changes by less than 0.5" a day and the
// Earth rotation angle is linear in time, so both are interpolated by the
// cubic through the frames, a day apart, which a catalogue's rows and a
// row's consecutive nights share; the rest (polar motion, diurnal
// aberration, the horizon, refraction) is the precise mode's model step by
// step, with the window start's parameters.  The cubic leaves below 1 mas of
// the short nutation terms (0.0235 A (2 pi / P)^4 for a term of amplitude A
// and period P days: 0.2 mas for the 0.23" of 13.7 days, 0.3 mas for the
// 0.009" of 5.6 days).
class StarWindow {
public:
    StarWindow(const WindowFrames& frames, double rc, double dc) : frames_(frames), start_(*frames.astrom[1])
    {
        double p[3], cirs[3];
        eraS2c(rc, dc, p);
        for (int k = 0; k < 4; ++k) {
            ObservedPlace::IcrsToCirs(*frames.astrom[k], p, cirs);
            for (int i = 0; i < 3; ++i)
                cirs_[i][k] = cirs[i];
        }
        frames.Rotation(rotation_, rate_);
    }

    void At(double t, Sample& out) const noexcept
    {
        double w[4];
        frames_.Weights(t, w);
        const double cirs[3] = {Cubic(w, cirs_[0]), Cubic(w, cirs_[1]), Cubic(w, cirs_[2])};
        const double rotation = frames_.RotationAt(t, w, rotation_);
        double observed[3], azimuth;
        ObservedPlace::CirsToObserved(start_, std::cos(rotation), std::sin(rotation), cirs, observed, azimuth);
        ToSample(observed, azimuth, start_.sphi, start_.cphi, out);
    }

    // The hour angle's rate (radians per day).
    double HourAngleRate() const noexcept { return rate_; }
    double CosLatitude() const noexcept { return start_.cphi; }

private:
    WindowFrames frames_;
    ObservedPlace::Astrometry start_;
    double cirs_[3][4];  // by component, then frame
    double rotation_[4];
    double rate_;
};

// A body's geocentric astrometric position (au) and the Earth's
// heliocentric one at instants across a window (offsets in days from its
// start, increasing), four to thirteen of them.
struct BodyNodes {
    int count = 0;
    double x[13];
    double body[13][3];
    double earth[13][3];
    double radius = 0.0;  // the body's radius (au), 0 for a point
};

// Fills one node from ObserveBody with the geocentre as the observer.  The
// direction ObserveBody gives carries the light deflection meant for the
// body less what eraLdsun would add; eraLdsun is applied here, so that the
// node holds the deflected direction itself, a smooth function of time (the
// difference is not: near the Sun it changes as 1 / elongation).
void SetBodyNode(Body body, double tt1, double tt2, const double earthBarycentric[3],
                 const double earthHeliocentric[3], double x, BodyNodes& nodes)
{
    const BodyDirection direction = ObserveBody(body, tt1, tt2, earthBarycentric);
    double astrometric[3], sun[3], em, p[3];
    eraS2c(direction.rc, direction.dc, astrometric);
    eraPn(const_cast<double*>(earthHeliocentric), &em, sun);
    eraLdsun(astrometric, sun, em, p);
    const int j = nodes.count++;
    nodes.x[j] = x;
    for (int i = 0; i < 3; ++i) {
        nodes.body[j][i] = p[i] * direction.distance;
        nodes.earth[j][i] = earthHeliocentric[i];
    }
    nodes.radius = direction.distance * std::sin(direction.semidiameter);
}

// A body of the solar system through one window.  Its geocentric
// astrometric position (ICRS, au, from ObserveBody with the geocentre as
// the observer) and the Earth's heliocentric position are evaluated at nodes
// (BodyNodes: every 2 h for the Moon, 8 h for the planets, the frames a day
// apart for the Sun) and interpolated by cubics; the parameters of the step
// to CIRS are the cubic through the window's frames (smooth once the
// diurnal aberration is apart).  At each instant the observer's geocentric
// position is taken off exactly, before aberration as the precise model
// orders it (the light deflection is the geocentre's, which differs by
// below 0.1 mas, the light time the observer's), so that the Moon's
// parallax (up to a degree, with the period of a day) is not interpolated;
// the semidiameter follows the topocentric distance.  Against the exact
// model (ObserveBody and Observe at the instant) the place is good to
// 0.5 mas (docs/accuracy.md).
class BodyWindow {
public:
    BodyWindow(const WindowFrames& frames, const BodyNodes& nodes, double height, bool refraction)
        : frames_(frames), nodes_(nodes), start_(*frames.astrom[1])
    {
        if (!refraction)
            start_.refa = start_.refb = 0.0;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) {
                velocity_[i][k] = frames.astrom[k]->v[i];
                for (int j = 0; j < 3; ++j)
                    bpn_[i][j][k] = frames.astrom[k]->bpn[i][j];
            }
        frames.Rotation(rotation_, rotationRate_);
        // The observer's geocentric position (au) in the frame that turns
        // with the local rotation angle: in the meridian.
        double pv[2][3];
        eraPvtob(0.0, std::atan2(start_.sphi, start_.cphi), height, 0.0, 0.0, 0.0, 0.0, pv);
        observerX_ = pv[0][0] / ERFA_DAU;
        observerZ_ = pv[0][2] / ERFA_DAU;
        const int last = nodes.count - 1;
        const double raFirst = std::atan2(nodes.body[0][1], nodes.body[0][0]);
        const double raLast = std::atan2(nodes.body[last][1], nodes.body[last][0]);
        rate_ = rotationRate_ - WrapPi(raLast - raFirst) / (nodes.x[last] - nodes.x[0]);
    }

    void At(double t, Sample& out) const noexcept
    {
        // The cubic through the four nodes around t, and the one through
        // the frames.
        int first = 0;
        while (first + 4 < nodes_.count && t > nodes_.x[first + 2])
            ++first;
        double w[4];
        for (int k = 0; k < 4; ++k) {
            double weight = 1.0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    weight *= (t - nodes_.x[first + j]) / (nodes_.x[first + k] - nodes_.x[first + j]);
            w[k] = weight;
        }
        // and its derivative's (per day)
        double dw[4];
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (int m = 0; m < 4; ++m) {
                if (m == k)
                    continue;
                double product = 1.0 / (nodes_.x[first + k] - nodes_.x[first + m]);
                for (int j = 0; j < 4; ++j)
                    if (j != k && j != m)
                        product *= (t - nodes_.x[first + j]) / (nodes_.x[first + k] - nodes_.x[first + j]);
                sum += product;
            }
            dw[k] = sum;
        }
        const auto cubic = [&](const double (*values)[3], int i, const double* weights) {
            return weights[0] * values[first][i] + weights[1] * values[first + 1][i] +
                   weights[2] * values[first + 2][i] + weights[3] * values[first + 3][i];
        };
        double wf[4];
        frames_.Weights(t, wf);
        ObservedPlace::Astrometry astrom = start_;
        double v2 = 0.0;
        for (int i = 0; i < 3; ++i) {
            astrom.v[i] = Cubic(wf, velocity_[i]);
            v2 += astrom.v[i] * astrom.v[i];
            for (int j = 0; j < 3; ++j)
                astrom.bpn[i][j] = Cubic(wf, bpn_[i][j]);
        }
        astrom.bm1 = std::sqrt(1.0 - v2);
        const double rotation = frames_.RotationAt(t, wf, rotation_);
        const double cosR = std::cos(rotation), sinR = std::sin(rotation);
        // The observer's geocentric position from CIRS to GCRS (the
        // transposed matrix), taken off the body's (deflected, SetBodyNode)
        // position; then aberration and the turn to CIRS as IcrsToCirs
        // makes them.
        const double cirsObserver[3] = {observerX_ * cosR, observerX_ * sinR, observerZ_};
        double geocentric[3], topocentric[3], earth[3];
        for (int i = 0; i < 3; ++i) {
            const double observer = astrom.bpn[0][i] * cirsObserver[0] + astrom.bpn[1][i] * cirsObserver[1] +
                                    astrom.bpn[2][i] * cirsObserver[2];
            geocentric[i] = cubic(nodes_.body, i, w);
            topocentric[i] = geocentric[i] - observer;
            earth[i] = cubic(nodes_.earth, i, w);
        }
        // The light time from the observer, not the geocentre: the body
        // earlier by the difference, along its barycentric velocity (the
        // Earth's and the geocentric position's rate, in units of c); for
        // the Moon some 0.3".
        const double lightTimeDifference = eraPm(topocentric) - eraPm(geocentric);  // au, times 1/c
        for (int i = 0; i < 3; ++i)
            topocentric[i] -= lightTimeDifference *
                              (astrom.v[i] + cubic(nodes_.body, i, dw) * (ERFA_AULT / ERFA_DAYSEC));
        double distance, em, aberrated[3], cirs[3], observed[3], azimuth;
        eraPn(topocentric, &distance, topocentric);
        em = std::sqrt(earth[0] * earth[0] + earth[1] * earth[1] + earth[2] * earth[2]);
        eraAb(topocentric, astrom.v, em, astrom.bm1, aberrated);
        eraRxp(astrom.bpn, aberrated, cirs);
        ObservedPlace::CirsToObserved(astrom, cosR, sinR, cirs, observed, azimuth);
        ToSample(observed, azimuth, start_.sphi, start_.cphi, out);
        out.semidiameter = nodes_.radius > 0.0 ? std::asin(std::min(1.0, nodes_.radius / distance)) : 0.0;
    }

    double HourAngleRate() const noexcept { return rate_; }
    double CosLatitude() const noexcept { return start_.cphi; }

private:
    WindowFrames frames_;
    const BodyNodes& nodes_;
    ObservedPlace::Astrometry start_;
    double velocity_[3][4];  // the frames', by component, then frame
    double bpn_[3][3][4];
    double rotation_[4];
    double rotationRate_ = 0.0;
    double rate_ = 0.0;
    double observerX_ = 0.0, observerZ_ = 0.0;
};

// The events of one window [0, length) of a model with At(t, Sample&),
// HourAngleRate() and CosLatitude(): its culminations split the window into
// stretches where the altitude only rises or only falls, and each crossing
// of an altitude is sought in the stretch that holds it.
template <class Model>
class WindowSearch {
public:
    WindowSearch(const Model& model, double length) : model_(model), length_(length)
    {
        model_.At(0.0, start_);
        double culminations[8];
        int count = 0;
        for (const double target : {0.0, ERFA_DPI}) {
            const double rate = model_.HourAngleRate();
            const double period = ERFA_D2PI / rate;
            const double first = eraAnp(target - start_.hourAngle) / rate;
            for (double guess = first - period; guess < length_ + period; guess += period) {
                if (guess < -0.1 * period || guess > length_ + 0.1 * period)
                    continue;
                const double t = Culmination(guess, target);
                if (t >= 0.0 && t < length_ && count < 8) {
                    culminations[count++] = t;
                    if (target == 0.0 && !(transit_ >= 0.0 && transit_ <= t))
                        transit_ = t;
                }
            }
        }
        for (int k = 1; k < count; ++k)  // a few: insertion
            for (int j = k; j > 0 && culminations[j] < culminations[j - 1]; --j)
                std::swap(culminations[j], culminations[j - 1]);
        points_[0] = 0.0;
        altitudes_[0] = start_.altitude;
        semidiameters_[0] = start_.semidiameter;
        pointCount_ = 1;
        for (int k = 0; k < count; ++k) {
            if (culminations[k] <= points_[pointCount_ - 1])
                continue;
            Sample sample;
            model_.At(culminations[k], sample);
            points_[pointCount_] = culminations[k];
            semidiameters_[pointCount_] = sample.semidiameter;
            altitudes_[pointCount_++] = sample.altitude;
        }
        Sample end;
        model_.At(length_, end);
        points_[pointCount_] = length_;
        semidiameters_[pointCount_] = end.semidiameter;
        altitudes_[pointCount_++] = end.altitude;
    }

    // The first upper culmination in the window, or a negative time.
    double Transit() const noexcept { return transit_; }

    // False when the model gives no place (values ERFA takes but cannot
    // make a place of, such as a height of 1e300 m).
    bool Valid() const noexcept
    {
        return std::isfinite(start_.altitude) && std::isfinite(start_.azimuth) && std::isfinite(start_.hourAngle) &&
               std::isfinite(start_.semidiameter) && std::isfinite(altitudes_[pointCount_ - 1]);
    }

    // The first instants in the window where the altitude crosses
    // `altitude` (radians) upwards and downwards, or negative times; with
    // `upperLimb` the altitude of the disc's upper limb (the centre's plus
    // the semidiameter).  `above` tells whether the object is above it at
    // the start.
    void Crossings(double altitude, bool upperLimb, double& rising, double& setting, bool& above) const noexcept
    {
        rising = setting = -1.0;
        const auto height = [&](int k) { return altitudes_[k] + (upperLimb ? semidiameters_[k] : 0.0); };
        above = height(0) > altitude;
        for (int k = 0; k + 1 < pointCount_; ++k) {
            const bool upStart = height(k) > altitude;
            const bool upEnd = height(k + 1) > altitude;
            if (upStart == upEnd)
                continue;
            double& slot = upEnd ? rising : setting;
            if (slot < 0.0)
                slot = Crossing(points_[k], points_[k + 1], height(k), height(k + 1), altitude, upperLimb);
        }
    }

private:
    // The instant near `guess` where the hour angle is `target` (0: upper,
    // pi: lower culmination), by Newton's method on the hour angle.
    double Culmination(double guess, double target) const noexcept
    {
        double t = guess;
        double rate = model_.HourAngleRate();
        double lastT = 0.0, lastError = 0.0;
        Sample sample;
        for (int k = 0; k < 12; ++k) {
            model_.At(t, sample);
            const double error = WrapPi(sample.hourAngle - target);
            if (k > 0 && t != lastT) {
                const double secant = (error - lastError) / (t - lastT);
                if (secant > 0.5 * rate && secant < 2.0 * rate)
                    rate = secant;
            }
            const double step = error / rate;
            lastT = t;
            lastError = error;
            t -= step;
            if (std::fabs(step) < kTimeTolerance)
                break;
        }
        return t;
    }

    // The instant in [a, b] where the altitude, monotonic there, crosses
    // `altitude`: Newton's method with the rate of a fixed star's altitude
    // (d alt / dt = dH/dt cos(latitude) sin(azimuth)), kept inside the
    // bracket by bisection.
    double Crossing(double a, double b, double altA, double altB, double altitude, bool upperLimb) const noexcept
    {
        const bool risingHere = altB > altA;
        double low = a, high = b;  // low below the crossing's time, high after
        double t = a + (b - a) * (altitude - altA) / (altB - altA);
        if (!(t > low && t < high))
            t = 0.5 * (low + high);
        Sample sample;
        for (int k = 0; k < 60; ++k) {
            model_.At(t, sample);
            const double error = sample.altitude + (upperLimb ? sample.semidiameter : 0.0) - altitude;
            const bool pastCrossing = (error > 0.0) == risingHere;
            (pastCrossing ? high : low) = t;
            const double rate =
                model_.HourAngleRate() * model_.CosLatitude() * std::sin(sample.azimuth);
            double next = rate != 0.0 ? t - error / rate : 0.5 * (low + high);
            if (!(next > low && next < high))
                next = 0.5 * (low + high);
            const bool done = std::fabs(next - t) < kTimeTolerance || high - low < kTimeTolerance;
            t = next;
            if (done)
                break;
        }
        return t;
    }

    const Model& model_;
    double length_;
    Sample start_;
    double transit_ = -1.0;
    // The window's start, its culminations and its end, and the altitudes
    // there: the altitude is monotonic between consecutive points.
    double points_[10];
    double altitudes_[10];
    double semidiameters_[10];
    int pointCount_ = 0;
};

// The precise model folds the observer's velocity about the geocentre into
// the annual aberration (eraApco), which makes the CIRS direction of a star
// swing by some 0.3" each day.  For the interpolation over a window the
// frame is turned into the equivalent form with a smooth CIRS direction:
// annual aberration from the geocentre's barycentric velocity (eraEpv00 at
// the frame's TT) and diurnal aberration in the horizon step (its size as
// eraApio forms it).  The two forms differ by the second-order term v_e v_d
// / c^2, below 0.1 mas.
void SeparateDiurnalAberration(const ObservedPlace& place, double phi, ObservedPlace::Astrometry& astrom)
{
    const double* velocity = place.EarthBarycentricVelocity();
    double v2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        astrom.v[i] = velocity[i] * ERFA_AULT / ERFA_DAYSEC;
        v2 += astrom.v[i] * astrom.v[i];
    }
    astrom.bm1 = std::sqrt(1.0 - v2);
    double pv[2][3];
    eraPvtob(0.0, phi, place.Settings().height, place.Orientation().xp, place.Orientation().yp, 0.0, 0.0, pv);
    astrom.diurab = std::sqrt(pv[1][0] * pv[1][0] + pv[1][1] * pv[1][1]) / ERFA_CMPS;
}

bool IsTwilight(EventColumn column) noexcept
{
    return column >= EventColumn::CivilDusk;
}

std::string BodyNames()
{
    std::string names;
    for (int k = 0; k <= static_cast<int>(Body::Neptune); ++k)
        names += std::string(k == 0 ? "" : ", ") + BodyName(static_cast<Body>(k));
    return names;
}

void AppendDigits(long long value, int width, std::string& out)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int k = n; k < width; ++k)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

// The civil date of a count of days since 1970-01-01 (proleptic
// Gregorian), by H. Hinnant's days_from_civil inverse.
void CivilFromDays(long long z, long long& year, int& month, int& day) noexcept
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

void AppendLocalTime(double jd0, double seconds, double zoneHours, bool leapSecond, std::string& out)
{
    const double rounded = std::floor(seconds + 0.5);
    const double dayShift = std::floor(rounded / ERFA_DAYSEC);
    long long secondOfDay = static_cast<long long>(rounded - dayShift * ERFA_DAYSEC);
    // 0 h of the local date as days since 1970-01-01 (JD 2440587.5).
    const long long days = static_cast<long long>(std::llround(jd0 - 2440587.5)) + static_cast<long long>(dayShift);
    long long year = 0;
    int month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    if (year < 0) {
        out += '-';
        year = -year;
    }
    AppendDigits(year, 4, out);
    out += '-';
    AppendDigits(month, 2, out);
    out += '-';
    AppendDigits(day, 2, out);
    out += 'T';
    AppendDigits(secondOfDay / 3600, 2, out);
    out += ':';
    AppendDigits(secondOfDay / 60 % 60, 2, out);
    out += ':';
    AppendDigits(secondOfDay % 60 + (leapSecond ? 1 : 0), 2, out);
    long long zone = std::llround(zoneHours * 3600.0);
    out += zone < 0 ? '-' : '+';
    zone = zone < 0 ? -zone : zone;
    AppendDigits(zone / 3600, 2, out);
    out += ':';
    AppendDigits(zone / 60 % 60, 2, out);
    if (zone % 60 != 0) {
        out += ':';
        AppendDigits(zone % 60, 2, out);
    }
}

EventColumns DefaultEventColumns()
{
    return {EventColumn::Rise, EventColumn::RiseAzimuth, EventColumn::Transit, EventColumn::TransitAltitude,
            EventColumn::Set,  EventColumn::SetAzimuth};
}

bool ReadEventColumns(std::string_view list, EventColumns& columns, std::string& unknown)
{
    return ReadColumnNames(list, kEventColumnNames, columns, unknown);
}

// A prepared instant: a night's start.
struct EventRows::Frame {
    bool valid = false;
    double key[4] = {};     // 0 h of the night's local date, UTC less it, longitude, latitude
    int status = 0;         // of ObservedPlace::Prepare
    double utc1 = 0.0, utc2 = 0.0;  // quasi Julian Date (for the messages)
    double tt1 = 0.0, tt2 = 0.0;
    ObservedPlace::Astrometry astrom{};
    double earthBarycentric[3] = {}, earthHeliocentric[3] = {};  // au
    // The Sun's geocentric astrometric position (au) and radius at the
    // instant, once asked for.
    bool sunKnown = false;
    double sun[3] = {}, sunRadius = 0.0;
};

// A row's values.
struct EventRows::Row {
    double jd0;      // 0 h of the first window's local date (Julian Date)
    double utc2;     // the first window's start, UTC less jd0 (days)
    double seconds;  // the first window's start in local clock seconds since jd0
    double zone;     // hours
    double elong, phi;
    double rc, dc;                // a star's ICRS place (radians)
    std::optional<Body> body;     // or a body of the solar system
};

EventRows::EventRows(const EventSettings& settings, NumberFormat format)
    : settings_(settings), format_(format), place_(settings.precise), frames_(new Frame[kFrameSlots])
{
    twilights_ = std::any_of(settings_.columns.begin(), settings_.columns.end(), IsTwilight);
    if (std::isnan(settings_.horizon))
        settings_.horizon = settings_.precise.pressure > 0.0 ? 0.0 : kStandardHorizon;
}

EventRows::~EventRows() = default;

EventRows::Frame* EventRows::FrameAt(const Row& row, int night, std::string& error)
{
    const double key[4] = {row.jd0 + night, row.utc2, row.elong, row.phi};
    Frame& frame = frames_[static_cast<std::size_t>(night + 1) & (kFrameSlots - 1)];
    if (!frame.valid || !std::equal(std::begin(key), std::end(key), std::begin(frame.key))) {
        double utc1 = key[0], utc2 = key[1];
        double tt1 = 0.0, tt2 = 0.0;
        ToQuasiJulianDate(utc1, utc2, lastUtcDay_, lastUtcDayHasStep_);
        double tai1, tai2;
        frame.status = eraUtctai(utc1, utc2, &tai1, &tai2) < 0 ? -1 : place_.Prepare(utc1, utc2, row.elong, row.phi);
        if (frame.status >= 0) {
            (void)eraTaitt(tai1, tai2, &tt1, &tt2);
            frame.astrom = place_.Prepared();
            SeparateDiurnalAberration(place_, row.phi, frame.astrom);
            std::copy(place_.EarthBarycentricPosition(), place_.EarthBarycentricPosition() + 3,
                      frame.earthBarycentric);
            std::copy(place_.EarthHeliocentricPosition(), place_.EarthHeliocentricPosition() + 3,
                      frame.earthHeliocentric);
        }
        frame.sunKnown = false;
        frame.utc1 = utc1;
        frame.utc2 = utc2;
        frame.tt1 = tt1;
        frame.tt2 = tt2;
        std::copy(std::begin(key), std::end(key), std::begin(frame.key));
        frame.valid = true;
    }
    if (frame.status == ObservedPlace::kNoEarthOrientation)
        error = place_.Settings().earthOrientation->MissingMessage(frame.utc1, frame.utc2);
    else if (frame.status < 0)
        error = "the instant (Julian day " + FloatToStr(frame.utc1 + frame.utc2, format_) +
                ") is outside the dates ERFA accepts";
    return &frame;
}

namespace {

// The columns of one window of a model, written to `out`.
struct WindowText {
    const EventColumns& columns;
    NumberFormat format;
    double horizon;  // radians
    bool upperLimb;
    // The local clock time of a time since the window's start.
    std::function<void(double, std::string&)> appendTime;
};

template <class Model>
bool AppendWindow(const WindowText& text, const Model& model, const WindowSearch<Model>& search,
                  const WindowSearch<BodyWindow>* twilight, std::string& out)
{
    if (!search.Valid() || (twilight != nullptr && !twilight->Valid())) {
        out += "error: no observed place for these values";
        return false;
    }
    double rise = -1.0, set = -1.0;
    bool above = false;
    search.Crossings(text.horizon, text.upperLimb, rise, set, above);
    const double transit = search.Transit();
    const auto appendTime = [&](double t) {
        if (t >= 0.0)
            text.appendTime(t, out);
    };
    const auto appendAzimuth = [&](double t) {
        if (t < 0.0)
            return;
        Sample sample;
        model.At(t, sample);
        double degrees = sample.azimuth * ERFA_DR2D;
        if (degrees >= 360.0)
            degrees = 0.0;
        AppendFloatText(degrees, text.format, out);
    };
    // The Sun's centre at -6, -12 and -18 degrees, geometric.
    const auto appendTwilight = [&](double degrees, bool dawn) {
        if (twilight == nullptr)
            return;
        double rising = -1.0, setting = -1.0;
        bool unused;
        twilight->Crossings(degrees * ERFA_DD2R, false, rising, setting, unused);
        appendTime(dawn ? rising : setting);
    };
    for (std::size_t k = 0; k < text.columns.size(); ++k) {
        if (k != 0)
            out += '\t';
        switch (text.columns[k]) {
        case EventColumn::Rise:
            appendTime(rise);
            break;
        case EventColumn::RiseAzimuth:
            appendAzimuth(rise);
            break;
        case EventColumn::Set:
            appendTime(set);
            break;
        case EventColumn::SetAzimuth:
            appendAzimuth(set);
            break;
        case EventColumn::Transit:
            appendTime(transit);
            break;
        case EventColumn::TransitAltitude:
            if (transit >= 0.0) {
                Sample sample;
                model.At(transit, sample);
                AppendFloatText(sample.altitude * ERFA_DR2D, text.format, out);
            }
            break;
        case EventColumn::State:
            out += rise >= 0.0 || set >= 0.0 ? "rises" : above ? "always-up" : "never-up";
            break;
        case EventColumn::CivilDusk:
            appendTwilight(-6.0, false);
            break;
        case EventColumn::NauticalDusk:
            appendTwilight(-12.0, false);
            break;
        case EventColumn::AstronomicalDusk:
            appendTwilight(-18.0, false);
            break;
        case EventColumn::AstronomicalDawn:
            appendTwilight(-18.0, true);
            break;
        case EventColumn::NauticalDawn:
            appendTwilight(-12.0, true);
            break;
        case EventColumn::CivilDawn:
            appendTwilight(-6.0, true);
            break;
        }
    }
    return true;
}

}  // namespace

bool EventRows::AppendNight(const Row& row, int night, std::string& out)
{
    // The starts of the night before, this night, the next and the one
    // after.
    std::string error;
    Frame* frames[4];
    for (int k = 0; k < 4 && error.empty(); ++k)
        frames[k] = FrameAt(row, night - 1 + k, error);
    if (!error.empty()) {
        out += "error: ";
        out += error;
        return false;
    }
    const Frame& start = *frames[1];
    WindowFrames window{};
    for (int k = 0; k < 4; ++k) {
        window.astrom[k] = &frames[k]->astrom;
        window.x[k] = (frames[k]->tt1 - start.tt1) + (frames[k]->tt2 - start.tt2);
    }
    const double length = window.Length();
    const bool plainWindow = std::fabs(length - 1.0) < 1e-10;
    if (!plainWindow) {
        // The local rotation angle as Prepare forms it: the Earth rotation
        // angle of UT1 from the instant's UTC, plus the site's adjusted
        // longitude (the start's local angle less its rotation angle).
        const auto earthRotation = [this, &start](double t) {
            double tai1, tai2, utc1, utc2, ut11, ut12;
            (void)eraTttai(start.tt1, start.tt2 + t, &tai1, &tai2);
            (void)eraTaiutc(tai1, tai2, &utc1, &utc2);
            EarthOrientationValues orientation;
            orientation.dut1 = settings_.precise.dut1;
            std::size_t day = 0;
            if (settings_.precise.earthOrientation != nullptr)
                (void)settings_.precise.earthOrientation->At(utc1, utc2, day, orientation);
            (void)eraUtcut1(utc1, utc2, orientation.dut1, &ut11, &ut12);
            return eraEra00(ut11, ut12);
        };
        const double longitude = start.astrom.eral - earthRotation(0.0);
        window.exactRotation = [earthRotation, longitude](double t) { return earthRotation(t) + longitude; };
    }

    // Local clock time: on a window without a step of UTC, the start's clock
    // time plus the time since it; otherwise through ERFA's UTC.
    const auto appendTime = [&](double t, std::string& text) {
        if (plainWindow) {
            AppendLocalTime(row.jd0, row.seconds + night * ERFA_DAYSEC + t * ERFA_DAYSEC, row.zone, false, text);
            return;
        }
        double tai1, tai2, utc1, utc2;
        (void)eraTttai(start.tt1, start.tt2 + t, &tai1, &tai2);
        (void)eraTaiutc(tai1, tai2, &utc1, &utc2);
        int year, month, day, hmsf[4];
        (void)eraD2dtf("UTC", 0, utc1, utc2, &year, &month, &day, hmsf);
        double djm0, djm;
        (void)eraCal2jd(year, month, day, &djm0, &djm);
        const bool leap = hmsf[2] == 60;
        const double utcSeconds = hmsf[0] * 3600.0 + hmsf[1] * 60.0 + (leap ? 59 : hmsf[2]);
        AppendLocalTime(djm0 + djm, utcSeconds + std::round(row.zone * 3600.0), row.zone, leap, text);
    };
    const WindowText text{settings_.columns, format_, settings_.horizon * ERFA_DD2R,
                          row.body.has_value() && (*row.body == Body::Sun || *row.body == Body::Moon), appendTime};

    if (!row.body) {
        const StarWindow star(window, row.rc, row.dc);
        const WindowSearch<StarWindow> search(star, length);
        return AppendWindow(text, star, search, nullptr, out);
    }
    BodyNodes nodes;
    if (*row.body == Body::Sun) {
        // The Sun's path is smooth enough for the frames, a day apart; each
        // frame keeps its Sun for the nights around it.
        for (int k = 0; k < 4; ++k) {
            Frame& frame = *frames[k];
            if (!frame.sunKnown) {
                BodyNodes sun;
                SetBodyNode(Body::Sun, frame.tt1, frame.tt2, frame.earthBarycentric, frame.earthHeliocentric, 0.0,
                            sun);
                std::copy(sun.body[0], sun.body[0] + 3, frame.sun);
                frame.sunRadius = sun.radius;
                frame.sunKnown = true;
            }
            const int j = nodes.count++;
            nodes.x[j] = window.x[k];
            std::copy(frame.sun, frame.sun + 3, nodes.body[j]);
            std::copy(frame.earthHeliocentric, frame.earthHeliocentric + 3, nodes.earth[j]);
            nodes.radius = frame.sunRadius;
        }
    } else {
        const int count = *row.body == Body::Moon ? 13 : 4;
        for (int j = 0; j < count; ++j) {
            const double x = length * j / (count - 1);
            double heliocentric[2][3], barycentric[2][3];
            (void)eraEpv00(start.tt1, start.tt2 + x, heliocentric, barycentric);
            SetBodyNode(*row.body, start.tt1, start.tt2 + x, barycentric[0], heliocentric[0], x, nodes);
        }
    }
    const bool refraction = settings_.precise.pressure > 0.0;
    const double height = settings_.precise.height;
    const BodyWindow body(window, nodes, height, refraction);
    const WindowSearch<BodyWindow> search(body, length);
    if (*row.body != Body::Sun || !twilights_)
        return AppendWindow(text, body, search, nullptr, out);
    if (!refraction)
        return AppendWindow(text, body, search, &search, out);
    // Twilight is reckoned on the Sun's geometric altitude.
    const BodyWindow geometric(window, nodes, height, false);
    const WindowSearch<BodyWindow> twilight(geometric, length);
    return AppendWindow(text, body, search, &twilight, out);
}

bool EventRows::Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
{
    const std::size_t start = out.size();
    std::string message;
    try {
        double v[kPreciseFieldCount] = {};
        std::optional<Body> body;
        for (std::size_t i = 0; i < kPreciseFieldCount; ++i) {
            if (i == kRaHours && !fields[i].empty()) {
                // A body's name in place of the right ascension, the other
                // object fields empty.
                try {
                    v[i] = static_cast<double>(ReadNumberText(fields[i], format_));
                } catch (const EConvertError&) {
                    body = BodyFromName(fields[i]);
                    if (!body)
                        throw FieldError("'" + Echoed(fields[i]) +
                                         "' is neither a right ascension nor a body (" + BodyNames() + ")");
                    for (std::size_t k = i + 1; k < kPreciseFieldCount; ++k)
                        if (!fields[k].empty())
                            throw FieldError(std::string("the fields after the body '") + BodyName(*body) +
                                             "' must be empty, not '" + Echoed(fields[k]) + "'");
                    break;
                }
                if (std::isinf(v[i]))
                    throw EOverflow();
                continue;
            }
            if (!ReadField(fields[i], format_, v[i])) {
                message = kEmptyFieldMessage;
                break;
            }
        }
        if (message.empty()) {
            Row row{};
            double dayFraction = 0.0;
            DateToJulianDay(v[kYear], v[kMonth], v[kDay], format_, row.jd0, dayFraction);
            CheckSite(v[kZone], v[kLatitude], format_);
            row.zone = v[kZone];
            row.seconds = dayFraction * ERFA_DAYSEC + v[kHours] * 3600.0 + v[kMinutes] * 60.0;
            row.utc2 = dayFraction + (v[kHours] + v[kMinutes] / 60.0 - v[kZone]) / 24.0;
            row.elong = v[kLongitude] * ERFA_DD2R;
            row.phi = v[kLatitude] * ERFA_DD2R;
            row.body = body;
            row.rc = (v[kRaHours] + v[kRaHours + 1] / 60.0 + v[kRaHours + 2] / 3600.0) * 15.0 * ERFA_DD2R;
            const double decDegrees = v[kDecDegrees] + v[kDecDegrees + 1] / 60.0 + v[kDecDegrees + 2] / 3600.0;
            row.dc = decDegrees * ERFA_DD2R;
            for (const double value : {row.seconds, row.utc2, row.elong, row.rc, row.dc})
                if (!std::isfinite(value))
                    throw EOverflow();
            if (!(std::fabs(row.utc2) < 1e6))
                throw FieldError("the clock time is more than a million days from the date");
            CheckDeclination(decDegrees, format_);
            bool allCompleted = true;
            for (int night = 0; night < settings_.nights; ++night) {
                if (night != 0)
                    out += '\n';
                allCompleted = AppendNight(row, night, out) && allCompleted;
            }
            return allCompleted;
        }
    } catch (const EConvertError&) {
        out.resize(start);
        throw;
    } catch (const FieldError& e) {
        message = e.Message();
    } catch (const Exception& e) {
        message = ErrorBoxText(e.Message());
    }
    out.resize(start);
    for (int night = 0; night < settings_.nights; ++night) {
        if (night != 0)
            out += '\n';
        out += "error: ";
        out += message;
    }
    return false;
}

namespace {

class EventLineCalculator final : public LineProcessor {
public:
    EventLineCalculator(const EventSettings& settings, NumberFormat format)
        : rows_(settings, format), nights_(settings.nights)
    {
    }

    bool Append(std::string_view line, std::string& out) override
    {
        if (AppendBlankOrComment(line, out))
            return true;
        const std::size_t start = out.size();
        InputTexts fields;
        try {
            if (SplitLine(line, fields, out))
                return rows_.Append(fields, out);
        } catch (const EConvertError& e) {
            AppendConversionError(e, out);
        }
        // One error line for each night.
        const std::string error = out.substr(start);
        for (int night = 1; night < nights_; ++night) {
            out += '\n';
            out += error;
        }
        return false;
    }

private:
    EventRows rows_;
    int nights_;
};

}  // namespace

bool ProcessEventStream(std::FILE* in, std::FILE* out, bool& readFailed, const EventSettings& settings,
                        NumberFormat format, StreamOptions options)
{
    options.skipByteOrderMark = true;
    // Blocks of fewer rows the more lines each row gives, so that the jobs
    // share the work and a block's output stays near 256 KB (a block holds
    // at least one row: one row's lines, up to some 4 MB, are the most a
    // block keeps).
    options.blockBytes = std::max<std::size_t>(1, (std::size_t{1} << 17) / static_cast<std::size_t>(settings.nights));
    return ProcessStream(in, out, readFailed, options,
                         [&] { return std::make_unique<EventLineCalculator>(settings, format); });
}

}  // namespace tavik
