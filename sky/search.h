// The event search's models and its search, inside the sky library (sky.cpp
// is its one user; callers use sky/sky.h).
//
// A window is a day-long stretch of time starting at a prepared instant (a
// frame); the frames of the window's start, of the day before and of the
// two days after are the nodes the slowly changing terms are interpolated
// through.  A model gives the observed place at any time of the window
// (days of TT since its start); WindowSearch finds its culminations and its
// crossings of an altitude.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "sky/bodies.h"
#include "sky/observed.h"

namespace tavik::sky::detail {

// Earth rotation angle per UT1 day (radians), IAU 2000 (as eraEra00).
inline constexpr double kEarthRotationPerDay = ERFA_D2PI * 1.00273781191135448;

// The search stops when a step is below this (days; 1e-9 d is 86 us).
inline constexpr double kTimeTolerance = 1e-9;

inline double WrapPi(double angle) noexcept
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

inline void ToSample(const double observed[3], double azimuth, double sphi, double cphi, Sample& out) noexcept
{
    out.altitude = std::atan2(observed[2], std::sqrt(observed[0] * observed[0] + observed[1] * observed[1]));
    out.azimuth = eraAnp(azimuth);
    // The horizon frame turned to the hour-angle frame, as eraAtioq does.
    const double v0 = sphi * observed[0] + cphi * observed[2];
    const double v1 = observed[1];
    out.hourAngle = (v0 != 0.0 || v1 != 0.0) ? -std::atan2(v1, v0) : 0.0;
}

inline double Cubic(const double w[4], const double values[4]) noexcept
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
    StarWindow(const WindowFrames& frames, double rc, double dc, bool refraction = true)
        : frames_(frames), start_(*frames.astrom[1])
    {
        if (!refraction)
            start_.refa = start_.refb = 0.0;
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
        const double rotation = frames_.RotationAt(t, w, rotation_);
        At(w, std::cos(rotation), std::sin(rotation), out);
    }

    // The same with the frames' weights at t and the local rotation angle's
    // cosine and sine there given (the same for every star: a chart's).
    void At(const double w[4], double cosRotation, double sinRotation, Sample& out) const noexcept
    {
        const double cirs[3] = {Cubic(w, cirs_[0]), Cubic(w, cirs_[1]), Cubic(w, cirs_[2])};
        double observed[3], azimuth;
        ObservedPlace::CirsToObserved(start_, cosRotation, sinRotation, cirs, observed, azimuth);
        ToSample(observed, azimuth, start_.sphi, start_.cphi, out);
    }

    // The hour angle's rate (radians per day).
    double HourAngleRate() const noexcept { return rate_; }
    double CosLatitude() const noexcept { return start_.cphi; }
    double SinLatitude() const noexcept { return start_.sphi; }
    // A bound on the rate of the direction's own motion in declination
    // (radians per day): a star's CIRS place moves by less than 0.5" a day,
    // which leaves its altitude's extremes at its culminations.
    double DeclinationRateBound() const noexcept { return 0.0; }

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
inline void SetBodyNode(Body body, double tt1, double tt2, const double earthBarycentric[3],
                        const double earthHeliocentric[3], double x, const Ephemeris* ephemeris, BodyNodes& nodes)
{
    const BodyDirection direction = ObserveBody(body, tt1, tt2, earthBarycentric, ephemeris);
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
        double fastest = 0.0, nearest = std::numeric_limits<double>::infinity();
        for (int j = 0; j < nodes.count; ++j) {
            const double* b = nodes.body[j];
            const double r = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
            nearest = std::min(nearest, r);
            if (j > 0) {
                const double* a = nodes.body[j - 1];
                const double ra = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
                const double change = std::fabs(std::asin(b[2] / r) - std::asin(a[2] / ra));
                fastest = std::max(fastest, change / (nodes.x[j] - nodes.x[j - 1]));
            }
        }
        const double parallax = std::asin(std::min(1.0, std::hypot(observerX_, observerZ_) / nearest));
        declinationRate_ = 1.5 * fastest + parallax * rotationRate_;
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
    double SinLatitude() const noexcept { return start_.sphi; }
    // A bound on the rate of the topocentric direction's motion in
    // declination (radians per day): the geocentric one's between the
    // nodes, with a margin, plus the diurnal swing of the parallax (the
    // Moon's: up to a degree, once a day).
    double DeclinationRateBound() const noexcept { return declinationRate_; }

private:
    WindowFrames frames_;
    const BodyNodes& nodes_;
    double declinationRate_ = 0.0;
    ObservedPlace::Astrometry start_;
    double velocity_[3][4];  // the frames', by component, then frame
    double bpn_[3][3][4];
    double rotation_[4];
    double rotationRate_ = 0.0;
    double rate_ = 0.0;
    double observerX_ = 0.0, observerZ_ = 0.0;
};

// The events of one window [0, length) of a model with At(t, Sample&),
// HourAngleRate(), CosLatitude(), SinLatitude() and
// DeclinationRateBound().
//
// The culminations (the hour angle at 0 and pi, monotonic in time) split
// the window into stretches.  Were the direction fixed, the altitude would
// only rise or only fall between them; the object's own motion moves each
// extreme of the altitude off its culmination, by at most the zone where
//   cos(lat) cos(dec) |sin H| dH/dt <= |d dec/dt| (|sin lat cos dec| + |cos lat sin dec|)
// (the terms of d(sin alt)/dt), outside which the diurnal term sets the
// sign.  A crossing can lie beside an extreme only when the altitude in the
// zone comes near the threshold: there the extreme itself is sought (golden
// section, to below 0.01 s) and made the stretch's end.  Where the zones
// are wide (the Moon within some 15 degrees of a pole, any body within a
// degree or two of one) the altitude is sampled every 15 minutes instead
// and its extremes are sought between the samples: the altitude is then
// monotonic between consecutive extremes, which no pair of crossings closer
// than 15 minutes (a dip that only just reaches the threshold) escapes.
//
// Each crossing is then the one root in its monotonic stretch: Newton steps
// with a fixed star's rate kept inside the bracket, and where they do not
// converge (the Moon's own motion changes the rate), regula falsi with the
// Illinois modification and bisection, to a bracket below 1e-9 d: a time
// that has not converged is never given.
template <class Model>
class WindowSearch {
public:
    WindowSearch(const Model& model, double length) : model_(model), length_(length)
    {
        model_.At(0.0, start_);
        double culminations[8];
        bool upper[8];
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
                    upper[count] = target == 0.0;
                    culminations[count++] = t;
                }
            }
        }
        for (int k = 1; k < count; ++k)  // a few: insertion
            for (int j = k; j > 0 && culminations[j] < culminations[j - 1]; --j) {
                std::swap(culminations[j], culminations[j - 1]);
                std::swap(upper[j], upper[j - 1]);
            }
        points_[0] = PointOf(0.0, start_);
        pointCount_ = 1;
        for (int k = 0; k < count; ++k) {
            if (culminations[k] <= points_[pointCount_ - 1].t)
                continue;
            culminationUpper_[culminationCount_] = upper[k];
            culminationTimes_[culminationCount_++] = culminations[k];
            Sample sample;
            model_.At(culminations[k], sample);
            points_[pointCount_++] = PointOf(culminations[k], sample, upper[k]);
        }
        Sample end;
        model_.At(length_, end);
        points_[pointCount_++] = PointOf(length_, end);
        Zones();
    }

    // False when the model gives no place (values ERFA takes but cannot
    // make a place of, such as a height of 1e300 m).
    bool Valid() const noexcept
    {
        return std::isfinite(start_.altitude) && std::isfinite(start_.azimuth) && std::isfinite(start_.hourAngle) &&
               std::isfinite(start_.semidiameter) && std::isfinite(points_[pointCount_ - 1].altitude);
    }

    // The culminations in the window, in time order: times and whether
    // each is the upper one.
    int CulminationCount() const noexcept { return culminationCount_; }
    double CulminationTime(int k) const noexcept { return culminationTimes_[k]; }
    bool CulminationUpper(int k) const noexcept { return culminationUpper_[k]; }

    // Whether the window was searched by sampling (wide zones).
    bool Sampled() const noexcept { return sampled_; }

    // Every crossing of `altitude` (radians) in the window, in time order:
    // f(t, rising) for each.  With `upperLimb` the altitude of the disc's
    // upper limb (the centre's plus the semidiameter).
    template <class F>
    void EachCrossing(double altitude, bool upperLimb, F&& f) const
    {
        const auto height = [&](const Point& p) { return p.altitude + (upperLimb ? p.semidiameter : 0.0); };
        const auto search = [&](const Point* stretch, std::size_t count) {
            for (std::size_t k = 0; k + 1 < count; ++k) {
                const bool upStart = height(stretch[k]) > altitude;
                const bool upEnd = height(stretch[k + 1]) > altitude;
                if (upStart != upEnd)
                    f(Crossing(stretch[k].t, stretch[k + 1].t, height(stretch[k]), height(stretch[k + 1]), altitude,
                               upperLimb),
                      upEnd);
            }
        };
        if (sampled_) {
            std::vector<Point>& stretch = stretch_;
            stretch.clear();
            Extremes(upperLimb, stretch);
            search(stretch.data(), stretch.size());
            return;
        }
        Point stretch[kMaxPoints];
        for (int k = 0; k < pointCount_; ++k) {
            const Point& p = points_[k];
            // A culmination whose zone comes near the threshold: where the
            // extreme beside it lies on the other side (two crossings
            // between them and the next culmination), it is the stretch's
            // end; otherwise the culmination stays (the altitude does not
            // reach the threshold between the two).
            stretch[k] = p;
            if (k > 0 && k + 1 < pointCount_ && p.zone > 0.0 && std::fabs(height(p) - altitude) <= p.reach) {
                const Point extreme =
                    Extreme(std::max(0.0, p.t - p.zone), std::min(length_, p.t + p.zone), p.upper, upperLimb);
                if ((height(extreme) > altitude) != (height(p) > altitude))
                    stretch[k] = extreme;
            }
        }
        search(stretch, static_cast<std::size_t>(pointCount_));
    }

    // Whether the altitude (the upper limb's with `upperLimb`) is above
    // `altitude` at the window's start.
    bool AboveAtStart(double altitude, bool upperLimb) const noexcept
    {
        return start_.altitude + (upperLimb ? start_.semidiameter : 0.0) > altitude;
    }

private:
    // A time with its altitude and semidiameter; for a culmination its zone
    // (the half width in days, 0: none) and how far the altitude may move
    // within it (radians).
    struct Point {
        double t = 0.0;
        double altitude = 0.0;
        double semidiameter = 0.0;
        double azimuth = 0.0;
        bool upper = false;
        double zone = 0.0;
        double reach = 0.0;
    };
    static Point PointOf(double t, const Sample& sample, bool upper = false)
    {
        Point p;
        p.t = t;
        p.altitude = sample.altitude;
        p.semidiameter = sample.semidiameter;
        p.azimuth = sample.azimuth;
        p.upper = upper;
        return p;
    }

    // The zones of the culminations, or sampling when one is wide.
    void Zones()
    {
        const double ownRate = model_.DeclinationRateBound();
        if (ownRate <= 0.0)
            return;
        const double rate = std::fabs(model_.HourAngleRate());
        const double cphi = model_.CosLatitude(), sphi = model_.SinLatitude();
        for (int k = 1; k + 1 < pointCount_; ++k) {
            Point& p = points_[k];
            // The declination from the place at the culmination.
            const double dec = std::asin(std::clamp(
                sphi * std::sin(p.altitude) + cphi * std::cos(p.altitude) * std::cos(p.azimuth), -1.0, 1.0));
            const double diurnal = cphi * std::cos(dec) * rate;
            const double own = ownRate * (std::fabs(sphi * std::cos(dec)) + std::fabs(cphi * std::sin(dec)));
            const double epsilon = diurnal > 0.0 ? 2.0 * own / diurnal : std::numeric_limits<double>::infinity();
            if (!(epsilon < 0.5)) {
                sampled_ = true;
                return;
            }
            p.zone = std::asin(epsilon) / rate;
            p.reach = (diurnal * epsilon + ownRate) * p.zone;
        }
    }

    // The extreme (a maximum when `maximum`) of the altitude in [a, b] by
    // golden section, to below 0.01 s.
    Point Extreme(double a, double b, bool maximum, bool upperLimb) const
    {
        const auto value = [&](double t, Point& p) {
            Sample sample;
            model_.At(t, sample);
            p = PointOf(t, sample, maximum);
            const double h = sample.altitude + (upperLimb ? sample.semidiameter : 0.0);
            return maximum ? -h : h;
        };
        constexpr double kGolden = 0.6180339887498949;
        Point pc, pd;
        double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
        double fc = value(c, pc), fd = value(d, pd);
        while (b - a > 1e-7) {
            if (fc < fd) {
                b = d;
                d = c;
                fd = fc;
                pd = pc;
                c = b - kGolden * (b - a);
                fc = value(c, pc);
            } else {
                a = c;
                c = d;
                fc = fd;
                pc = pd;
                d = a + kGolden * (b - a);
                fd = value(d, pd);
            }
        }
        return fc < fd ? pc : pd;
    }

    // Sampling every 15 minutes: the window's ends and the extremes between
    // them, in time order.
    void Extremes(bool upperLimb, std::vector<Point>& out) const
    {
        const int steps = std::max(4, static_cast<int>(std::ceil(length_ * 96.0)));
        const double step = length_ / steps;
        std::vector<Point>& samples = samples_;
        if (samples.empty()) {
            for (int k = 0; k <= steps; ++k) {
                Sample sample;
                const double t = k == steps ? length_ : k * step;
                model_.At(t, sample);
                samples.push_back(PointOf(t, sample));
            }
        }
        const auto height = [&](const Point& p) { return p.altitude + (upperLimb ? p.semidiameter : 0.0); };
        out.push_back(samples.front());
        for (std::size_t k = 1; k + 1 < samples.size(); ++k) {
            const double before = height(samples[k - 1]), here = height(samples[k]), after = height(samples[k + 1]);
            const bool maximum = here > before && here >= after;
            const bool minimum = here < before && here <= after;
            if (maximum || minimum) {
                const Point extreme = Extreme(samples[k - 1].t, samples[k + 1].t, maximum, upperLimb);
                if (extreme.t > out.back().t)
                    out.push_back(extreme);
            }
        }
        if (samples.back().t > out.back().t)
            out.push_back(samples.back());
    }

    // The instant near `guess` where the hour angle is `target` (0: upper,
    // pi: lower culmination), by Newton's method on the hour angle; where
    // that does not converge, by bisection of the hour angle, which only
    // grows.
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
                return t;
        }
        // A quarter turn either side of the guess holds the one instant.
        const double quarter = 0.25 * ERFA_D2PI / std::fabs(model_.HourAngleRate());
        double low = guess - quarter, high = guess + quarter;
        while (high - low > kTimeTolerance) {
            const double mid = 0.5 * (low + high);
            model_.At(mid, sample);
            (WrapPi(sample.hourAngle - target) < 0.0 ? low : high) = mid;
        }
        return 0.5 * (low + high);
    }

    // The instant in [a, b] where the altitude, monotonic there, crosses
    // `altitude`: Newton's method with the rate of a fixed star's altitude
    // (d alt / dt = dH/dt cos(latitude) sin(azimuth)), kept inside the
    // bracket by bisection; where that does not converge, regula falsi
    // (Illinois) and bisection in the bracket it leaves.
    double Crossing(double a, double b, double altA, double altB, double altitude, bool upperLimb) const noexcept
    {
        const bool risingHere = altB > altA;
        double low = a, high = b;  // low below the crossing's time, high after
        double t = a + (b - a) * (altitude - altA) / (altB - altA);
        if (!(t > low && t < high))
            t = 0.5 * (low + high);
        Sample sample;
        const auto error = [&](double at) {
            model_.At(at, sample);
            return sample.altitude + (upperLimb ? sample.semidiameter : 0.0) - altitude;
        };
        for (int k = 0; k < 60; ++k) {
            const double e = error(t);
            const bool pastCrossing = (e > 0.0) == risingHere;
            (pastCrossing ? high : low) = t;
            const double rate = model_.HourAngleRate() * model_.CosLatitude() * std::sin(sample.azimuth);
            double next = rate != 0.0 ? t - e / rate : 0.5 * (low + high);
            if (!(next > low && next < high))
                next = 0.5 * (low + high);
            const bool done = std::fabs(next - t) < kTimeTolerance || high - low < kTimeTolerance;
            t = next;
            if (done)
                return t;
        }
        // Illinois on [low, high], with a bisection whenever a step leaves
        // more than half the bracket.  f grows through the crossing.
        const double sign = risingHere ? 1.0 : -1.0;
        const auto f = [&](double at) { return sign * error(at); };
        double fLow = f(low), fHigh = f(high);
        int side = 0;
        while (high - low > kTimeTolerance) {
            const double width = high - low;
            double next = fHigh != fLow ? low - fLow * (high - low) / (fHigh - fLow) : 0.5 * (low + high);
            if (!(next > low && next < high))
                next = 0.5 * (low + high);
            const double fNext = f(next);
            if (fNext > 0.0) {
                high = next;
                fHigh = fNext;
                if (side == 1)
                    fLow *= 0.5;
                side = 1;
            } else {
                low = next;
                fLow = fNext;
                if (side == -1)
                    fHigh *= 0.5;
                side = -1;
            }
            if (high - low > 0.5 * width) {
                const double mid = 0.5 * (low + high);
                const double fMid = f(mid);
                (fMid > 0.0 ? high : low) = mid;
                (fMid > 0.0 ? fHigh : fLow) = fMid;
                side = 0;
            }
        }
        return 0.5 * (low + high);
    }

    const Model& model_;
    double length_;
    Sample start_;
    double culminationTimes_[8];
    bool culminationUpper_[8];
    int culminationCount_ = 0;
    // The window's start, its culminations and its end, and the altitudes
    // there.
    static constexpr int kMaxPoints = 10;
    Point points_[kMaxPoints];
    int pointCount_ = 0;
    bool sampled_ = false;
    mutable std::vector<Point> samples_;  // when sampled: every 15 minutes
    mutable std::vector<Point> stretch_;  // the ends of the monotonic stretches
};

// The precise model folds the observer's velocity about the geocentre into
// the annual aberration (eraApco), which makes the CIRS direction of a star
// swing by some 0.3" each day.  For the interpolation over a window the
// frame is turned into the equivalent form with a smooth CIRS direction:
// annual aberration from the geocentre's barycentric velocity (eraEpv00 at
// the frame's TT) and diurnal aberration in the horizon step (its size as
// eraApio forms it).  The two forms differ by the second-order term v_e v_d
// / c^2, below 0.1 mas.
inline void SeparateDiurnalAberration(const ObservedPlace& place, double phi, ObservedPlace::Astrometry& astrom)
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

}  // namespace tavik::sky::detail
