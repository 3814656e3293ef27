#include "sky/observed.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sky/bodies.h"

namespace tavik {

namespace {

// Interpolation grid: a node every 1/16 day (1.5 h) of TT, node n at
// DJ00 + n / 16, a date exact in two parts (DJ00, n / 16).
constexpr double kStepsPerDay = 16.0;

// Acceptance limits of the fourth difference of each term over five
// consecutive nodes (see Interpolated): 8 times the error allowed to each
// interpolated term.
//   angles (X, Y, s, EO): 1 microarcsecond = 4.848e-12 rad.
//   velocity: an error dv turns the aberration by dv/c, so 1 microarcsecond
//     is 4.848e-12 * c = 4.848e-12 * 173.1446 au/d = 8.39e-10 au/d.
//   positions: 1e-9 au; with no parallax the barycentric position is not
//     used for the star, and the heliocentric one only sets the direction
//     and distance of the Sun for light deflection (at most 1.75 arcsec at
//     the limb), where 1e-9 au is far below a microarcsecond.
//   the Earth's heliocentric velocity: the velocity's limit; it only moves
//     the Sun back over its light time (ObserveBody), where 8.39e-10 au/d
//     is a few centimetres.
//   TDB - TT: 1e-8 s, a tenth of a millimetre of the Moon's motion.
constexpr double kAngleLimit = 8.0 * 4.848e-12;
constexpr double kVelocityLimit = 8.0 * 8.39e-10;
constexpr double kPositionLimit = 8.0 * 1e-9;
constexpr double kTimeLimit = 8.0 * 1e-8 / ERFA_DAYSEC;

constexpr double kHoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

ObservedPlace::ObservedPlace(const PreciseSettings& settings) : settings_(settings)
{
    eraRefco(settings_.pressure, settings_.temperature, settings_.humidity, settings_.wavelength, &refa_, &refb_);
}

// The slow terms exactly as eraApco13 forms them (with DE405's Earth in
// place of eraEpv00's when `ephemeris` is given).
void ObservedPlace::Evaluate(const Ephemeris* ephemeris, double tt1, double tt2, SlowTerms& out) noexcept
{
    double ehpv[2][3], ebpv[2][3];
    double r[3][3];
    out.t[kTdbMinusTt] = EarthFromEphemeris(ephemeris, tt1, tt2, ehpv, ebpv);
    for (int i = 0; i < 3; ++i) {
        out.t[i] = ebpv[0][i];
        out.t[3 + i] = ebpv[1][i];
        out.t[6 + i] = ehpv[0][i];
        out.t[kHeliocentricVelocity + i] = ehpv[1][i];
    }
    eraPnm06a(tt1, tt2, r);
    double x, y;
    eraBpn2xy(r, &x, &y);
    const double s = eraS06(tt1, tt2, x, y);
    out.t[kX] = x;
    out.t[kY] = y;
    out.t[kS] = s;
    out.t[kEo] = eraEors(r, s);
}

void ObservedPlace::EvaluateNode(double index, SlowTerms& out) noexcept
{
    ++counters_.nodes;
    Evaluate(BodyEphemeris(), ERFA_DJ00, index / kStepsPerDay, out);
}

// True when the fourth difference f0 - 4 f1 + 6 f2 - 4 f3 + f4 of every term
// over five consecutive nodes is within its limit; `predicted` holds the
// cubic extrapolation of the fifth node from the other four and `node` its
// exact value, whose difference is that fourth difference.
bool ObservedPlace::Predicts(const SlowTerms& predicted, const SlowTerms& node) noexcept
{
    const double* a = predicted.t;
    const double* b = node.t;
    bool within = true;
    for (int i = 0; i < kTermCount; ++i) {
        const double limit = i < 3                       ? kPositionLimit
                             : i < 6                     ? kVelocityLimit
                             : i < 9                     ? kPositionLimit
                             : i < kHeliocentricVelocity ? kAngleLimit
                             : i < kTdbMinusTt           ? kVelocityLimit
                                                         : kTimeLimit;
        const double ratio = std::fabs(a[i] - b[i]) / limit;
        if (!(ratio <= 1.0))
            within = false;
        if (ratio > counters_.worstCheck)
            counters_.worstCheck = ratio;
    }
    return within;
}

namespace {

// Cubic through four equally spaced nodes (at 0, 1, 2, 3), evaluated at p.
void Lagrange4(const double* f0, const double* f1, const double* f2, const double* f3, double p, double* out,
               int count) noexcept
{
    const double a = p, b = p - 1.0, c = p - 2.0, d = p - 3.0;
    const double w0 = -b * c * d / 6.0;
    const double w1 = a * c * d / 2.0;
    const double w2 = -a * b * d / 2.0;
    const double w3 = a * b * c / 6.0;
    for (int i = 0; i < count; ++i)
        out[i] = w0 * f0[i] + w1 * f1[i] + w2 * f2[i] + w3 * f3[i];
}

}  // namespace

// Node `index` of the grid, from the cache or evaluated into it.
const ObservedPlace::SlowTerms& ObservedPlace::Node(double index) noexcept
{
    const auto slot = static_cast<std::size_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) & (kCacheSlots - 1));
    CachedNode& node = cache_[slot];
    if (!node.valid || node.index != index) {
        EvaluateNode(index, node.terms);
        node.index = index;
        node.valid = true;
    }
    return node.terms;
}

// The slow terms at TT (tt1, tt2), interpolated between the grid nodes around
// it.  Returns false when the instant is to be evaluated exactly instead: a
// window whose check fails, or an instant beyond the grid.
//
// The value is a function of the instant alone (the nodes, the window and
// its check are fixed by the grid), never of the rows before it: a row gives
// the same texts whatever comes before it, in any order, in any worker.
//
// Error bound.  Each term f is a smooth function of TT (the ERFA series are
// sums of sines of arguments linear in time, times low powers of time).  The
// cubic through the nodes at n-1, n, n+1, n+2 (spacing h) evaluated at
// n + q, 0 <= q < 1, has the error
//     f^(4)(xi) h^4 (q+1) q (q-1) (q-2) / 24,   |(q+1) q (q-1) (q-2)| <= 9/16,
// so |error| <= 0.0235 h^4 max|f^(4)|.  The fourth difference over five
// consecutive nodes is exactly h^4 f^(4)(eta) for an eta among them.  The
// shortest periods of the nutation and Earth-orbit terms are days, so
// f^(4) changes little over the 6 h that five nodes span, and the error of
// the cubic is about 0.0235 times the fourth difference.  The check: a
// window (nodes n-1 .. n+2) is used only when the fourth difference over
// the nodes n-1 .. n+3 is at most 8 times the error allowed (1
// microarcsecond for the angles, see the limits above), that is an error of
// about 0.19 microarcsecond, with a margin of more than 5 for the change of
// f^(4) across the nodes.  Measured at 10,000 windows from 1800 to 2200 the
// largest fourth difference is 5 % of its limit, and the interpolated rows
// agree with the exact evaluation to the printed digits
// (docs/accuracy.md).
bool ObservedPlace::Interpolated(double tt1, double tt2, SlowTerms& out) noexcept
{
    const double u = ((tt1 - ERFA_DJ00) + tt2) * kStepsPerDay;
    if (!std::isfinite(u) || std::fabs(u) > 1e15)
        return false;
    const double base = std::floor(u) - 1.0;
    const double* f[5];
    for (int i = 0; i < 5; ++i) {
        SlowTerms& copy = window_[i];
        copy = Node(base + i);
        f[i] = Terms(copy);
    }
    if (base != checkedBase_) {
        SlowTerms predicted;
        Lagrange4(f[0], f[1], f[2], f[3], 4.0, Terms(predicted), kTermCount);
        checkedTrusted_ = Predicts(predicted, window_[4]);
        if (!checkedTrusted_)
            ++counters_.checkFailures;
        checkedBase_ = base;
    }
    if (!checkedTrusted_)
        return false;
    Lagrange4(f[0], f[1], f[2], f[3], u - base, Terms(out), kTermCount);
    return true;
}

int ObservedPlace::Prepare(double utc1, double utc2, double elong, double phi)
{
    if (prepared_ && utc1 == utc1_ && utc2 == utc2_ && elong == elong_ && phi == phi_) {
        ++counters_.reused;
        return status_;
    }
    prepared_ = false;

    // Time scales, as eraApco13 forms them (its status is the last one).
    EarthOrientationValues orientation;
    orientation.dut1 = settings_.dut1;
    if (settings_.earthOrientation != nullptr &&
        !settings_.earthOrientation->At(utc1, utc2, orientationDay_, orientation))
        return kNoEarthOrientation;
    double tai1, tai2, tt1, tt2, ut11, ut12;
    if (eraUtctai(utc1, utc2, &tai1, &tai2) < 0)
        return -1;
    (void)eraTaitt(tai1, tai2, &tt1, &tt2);
    const int status = eraUtcut1(utc1, utc2, orientation.dut1, &ut11, &ut12);
    if (status < 0)
        return -1;

    // The Earth's ephemeris for the instant; the nodes and the exact terms
    // kept are of one of them, so a change (at the edge of DE405's span)
    // forgets them.
    const bool de405 = settings_.ephemeris != nullptr && settings_.ephemeris->Covers(tt1, tt2);
    if (de405 != de405_) {
        de405_ = de405;
        haveExact_ = false;
        for (CachedNode& node : cache_)
            node.valid = false;
        checkedBase_ = std::numeric_limits<double>::quiet_NaN();
    }

    SlowTerms interpolated;
    const SlowTerms* slow = &exact_;
    if (haveExact_ && tt1 == exactTt1_ && tt2 == exactTt2_) {
        ++counters_.exact;
    } else if (interpolate_ && Interpolated(tt1, tt2, interpolated)) {
        ++counters_.interpolated;
        slow = &interpolated;
    } else {
        ++counters_.exact;
        Evaluate(BodyEphemeris(), tt1, tt2, exact_);
        haveExact_ = true;
        exactTt1_ = tt1;
        exactTt2_ = tt2;
    }

    const double theta = eraEra00(ut11, ut12);
    const double sp = eraSp00(tt1, tt2);
    double ebpv[2][3];
    double ehp[3];
    for (int i = 0; i < 3; ++i) {
        ebpv[0][i] = slow->t[i];
        ebpv[1][i] = slow->t[3 + i];
        ehp[i] = slow->t[6 + i];
    }
    eraASTROM astrom;
    eraApco(tt1, tt2, ebpv, ehp, slow->t[kX], slow->t[kY], slow->t[kS], theta, elong, phi, settings_.height,
            orientation.xp, orientation.yp, sp, refa_, refb_, &astrom);
    for (int i = 0; i < 3; ++i) {
        astrom_.eh[i] = astrom.eh[i];
        astrom_.v[i] = astrom.v[i];
        for (int j = 0; j < 3; ++j)
            astrom_.bpn[i][j] = astrom.bpn[i][j];
    }
    astrom_.em = astrom.em;
    astrom_.bm1 = astrom.bm1;
    astrom_.sinXpl = std::sin(astrom.xpl);
    astrom_.cosXpl = std::cos(astrom.xpl);
    astrom_.sinYpl = std::sin(astrom.ypl);
    astrom_.cosYpl = std::cos(astrom.ypl);
    astrom_.sphi = astrom.sphi;
    astrom_.cphi = astrom.cphi;
    astrom_.diurab = astrom.diurab;
    astrom_.eral = astrom.eral;
    astrom_.refa = astrom.refa;
    astrom_.refb = astrom.refb;
    orientation_ = orientation;
    tt1_ = tt1;
    tt2_ = tt2;
    earth_ = *slow;
    for (int i = 0; i < 3; ++i)
        observerBarycentric_[i] = astrom.eb[i];

    // Local apparent sidereal time; a value a rounding below 24 h is 0 h.
    double hours = eraAnp(theta - slow->t[kEo] + elong) * kHoursPerRadian;
    if (hours >= 24.0)
        hours = 0.0;
    siderealHours_ = hours;
    cosEral_ = std::cos(astrom_.eral);
    sinEral_ = std::sin(astrom_.eral);

    prepared_ = true;
    utc1_ = utc1;
    utc2_ = utc2;
    elong_ = elong;
    phi_ = phi;
    status_ = status;
    return status;
}

// The unit vector of (rc, dc), as eraS2c gives it, kept for the objects
// met lately: a plan observes the same objects at every instant.  The
// vector is a function of the two angles alone (matched bit for bit), so
// the cache changes no result.  Each hash value has two slots side by side
// (with one, a fifth of a plan's 1,000 objects would share a slot with
// another and be turned into a vector again at every instant).
double* ObservedPlace::Direction(double rc, double dc) const noexcept
{
    std::uint64_t a, b;
    std::memcpy(&a, &rc, sizeof a);
    std::memcpy(&b, &dc, sizeof b);
    const std::uint64_t hash = (a * 0x9E3779B97F4A7C15ULL) ^ (b * 0xC2B2AE3D27D4EB4FULL);
    const std::size_t pair = (hash >> 40) & (kDirectionSlots - 2);
    for (std::size_t way = 0; way < 2; ++way) {
        DirectionSlot& slot = directions_[pair + way];
        if (slot.valid && slot.rc == a && slot.dc == b)
            return slot.p;
    }
    DirectionSlot& slot = directions_[pair + (!directions_[pair].valid ? 0 : !directions_[pair + 1].valid ? 1
                                                                                : (hash >> 39) & 1)];
    eraS2c(rc, dc, slot.p);
    slot.rc = a;
    slot.dc = b;
    slot.valid = true;
    return slot.p;
}

// The star-dependent half of eraAtco13 for a star without space motion.
// ICRS to CIRS is ERFA's chain (direction, light deflection by the Sun,
// aberration, bias-precession-nutation), kept as a vector; CIRS to observed
// follows eraAtioq's model step by step, from that vector rather than from
// right ascension and declination, up to the refracted vector; the observed
// hour angle, declination and right ascension are formed from it only when
// asked for (ObserveEquatorial): four arc tangents and two sine-cosine pairs
// fewer for altitude and azimuth alone.  The results differ from
// eraAtco13's by rounding only (below 1e-9 arcsec).
void ObservedPlace::ObservedVector(double rc, double dc, double observed[3], double& azimuth) const noexcept
{
    double cirs[3];
    IcrsToCirs(astrom_, Direction(rc, dc), cirs);
    CirsToObserved(astrom_, cosEral_, sinEral_, cirs, observed, azimuth);
}

void ObservedPlace::IcrsToCirs(const Astrometry& astrom, const double p[3], double cirs[3]) noexcept
{
    // ERFA's routines take their inputs as pointers to non-const.
    Astrometry& a = const_cast<Astrometry&>(astrom);
    double deflected[3], aberrated[3];
    eraLdsun(const_cast<double*>(p), a.eh, a.em, deflected);
    eraAb(deflected, a.v, a.em, a.bm1, aberrated);
    eraRxp(a.bpn, aberrated, cirs);
}

void ObservedPlace::CirsToObserved(const Astrometry& astrom, double cosEral, double sinEral, const double cirs[3],
                                   double observed[3], double& azimuth) noexcept
{
    const Astrometry* const a = &astrom;
    // To -HA, Dec: a turn about the pole by the local Earth rotation angle.
    const double norm = std::sqrt(cirs[0] * cirs[0] + cirs[1] * cirs[1] + cirs[2] * cirs[2]);
    const double x = (cirs[0] * cosEral + cirs[1] * sinEral) / norm;
    const double y = (cirs[1] * cosEral - cirs[0] * sinEral) / norm;
    const double z = cirs[2] / norm;

    // Polar motion, in its local-meridian form, as eraAtioq turns it.
    const double sx = a->sinXpl, cx = a->cosXpl, sy = a->sinYpl, cy = a->cosYpl;
    const double xhd = cx * x + sx * z;
    const double yhd = sx * sy * x + cy * y - cx * sy * z;
    const double zhd = -sx * cy * x + sy * y + cx * cy * z;

    // Diurnal aberration.
    const double f = 1.0 - a->diurab * yhd;
    const double xd = f * xhd;
    const double yd = f * (yhd + a->diurab);
    const double zd = f * zhd;

    // To azimuth (from south through east) and elevation.
    const double xh = a->sphi * xd - a->cphi * zd;
    const double yh = yd;
    const double zh = a->cphi * xd + a->sphi * zd;
    azimuth = (xh != 0.0 || yh != 0.0) ? std::atan2(yh, -xh) : 0.0;

    // Refraction: A tan z + B tan^3 z with one Newton-Raphson correction;
    // below about 3 degrees of elevation it is held at its value there.
    const double cosEl = std::max(std::sqrt(xh * xh + yh * yh), 1e-6);
    const double sinEl = std::max(zh, 0.05);
    const double tanZ = cosEl / sinEl;
    const double w = a->refb * tanZ * tanZ;
    const double del = (a->refa + w) * tanZ / (1.0 + (a->refa + 3.0 * w) / (sinEl * sinEl));
    const double cosDel = 1.0 - del * del / 2.0;
    const double g = cosDel - del * sinEl / cosEl;
    observed[0] = xh * g;
    observed[1] = yh * g;
    observed[2] = cosDel * zh + del * cosEl;
}

namespace {

// Altitude and azimuth in degrees of an observed vector and its azimuth.
void ToDegrees(const double observed[3], double azimuth, double& altitudeDeg, double& azimuthDeg) noexcept
{
    const double zenithDistance =
        std::atan2(std::sqrt(observed[0] * observed[0] + observed[1] * observed[1]), observed[2]);
    altitudeDeg = 90.0 - zenithDistance * ERFA_DR2D;
    double degrees = eraAnp(azimuth) * ERFA_DR2D;
    if (degrees >= 360.0)
        degrees = 0.0;
    azimuthDeg = degrees;
}

}  // namespace

void ObservedPlace::Observe(double rc, double dc, double& altitudeDeg, double& azimuthDeg) const noexcept
{
    double observed[3], azimuth;
    ObservedVector(rc, dc, observed, azimuth);
    ToDegrees(observed, azimuth, altitudeDeg, azimuthDeg);
}

// eraAtioq's last step: the observed vector turned from the horizon to the
// hour angle and declination (both frames right-handed), the right
// ascension from the local Earth rotation angle.
void ObservedPlace::ObserveEquatorial(double rc, double dc, ObservedDirection& out) const noexcept
{
    double observed[3], azimuth;
    ObservedVector(rc, dc, observed, azimuth);
    ToDegrees(observed, azimuth, out.altitude, out.azimuth);
    double v[3];
    v[0] = astrom_.sphi * observed[0] + astrom_.cphi * observed[2];
    v[1] = observed[1];
    v[2] = -astrom_.cphi * observed[0] + astrom_.sphi * observed[2];
    double minusHourAngle, declination;
    eraC2s(v, &minusHourAngle, &declination);
    out.hourAngle = -minusHourAngle;
    out.declination = declination;
    out.rightAscension = eraAnp(astrom_.eral + minusHourAngle);
}

}  // namespace tavik
