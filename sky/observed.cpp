#include "sky/observed.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sky/bodies.h"

namespace tavik {

namespace {

constexpr double kHoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

ObservedPlace::ObservedPlace(const PreciseSettings& settings) : settings_(settings)
{
    eraRefco(settings_.pressure, settings_.temperature, settings_.humidity, settings_.wavelength, &refa_, &refb_);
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

    SlowTerms tabulated;
    const SlowTerms* slow = &exact_;
    de405_ = settings_.ephemeris != nullptr && settings_.ephemeris->Covers(tt1, tt2);
    if (tabulated_ && TabulatedSlowTerms(tt1, tt2, tabulated)) {
        ++counters_.tabulated;
        slow = &tabulated;
    } else if (haveExact_ && tt1 == exactTt1_ && tt2 == exactTt2_) {
        ++counters_.exact;
    } else {
        ++counters_.exact;
        ErfaSlowTerms(tt1, tt2, exact_);
        haveExact_ = true;
        exactTt1_ = tt1;
        exactTt2_ = tt2;
    }
    // DE405's Earth in place of eraEpv00's, evaluated at the instant (the
    // precession-nutation stays the table's), as EarthFromEphemeris gives it.
    tdbMinusTt_ = 0.0;
    if (de405_) {
        if (slow != &tabulated)
            tabulated = *slow;
        // TDB - TT (eraDtdb's, as Ephemeris::TdbMinusTt) from the table too.
        double ehpv[2][3], ebpv[2][3];
        tdbMinusTt_ = slow->tdbMinusTt / ERFA_DAYSEC;
        settings_.ephemeris->Earth(tt1, tt2 + tdbMinusTt_, ehpv, ebpv);
        for (int i = 0; i < 3; ++i) {
            tabulated.earthBarycentric[i] = ebpv[0][i];
            tabulated.earthBarycentricVelocity[i] = ebpv[1][i];
            tabulated.earthHeliocentric[i] = ehpv[0][i];
            tabulated.earthHeliocentricVelocity[i] = ehpv[1][i];
        }
        slow = &tabulated;
    }

    const double theta = eraEra00(ut11, ut12);
    const double sp = eraSp00(tt1, tt2);
    double ebpv[2][3];
    double ehp[3];
    for (int i = 0; i < 3; ++i) {
        ebpv[0][i] = slow->earthBarycentric[i];
        ebpv[1][i] = slow->earthBarycentricVelocity[i];
        ehp[i] = slow->earthHeliocentric[i];
    }
    eraASTROM astrom;
    eraApco(tt1, tt2, ebpv, ehp, slow->x, slow->y, slow->s, theta, elong, phi, settings_.height,
            orientation.xp, orientation.yp, sp, refa_, refb_, &astrom);
    for (int i = 0; i < 3; ++i) {
        astrom_.eh[i] = astrom.eh[i];
        astrom_.v[i] = astrom.v[i];
        for (int j = 0; j < 3; ++j)
            astrom_.bpn[i][j] = astrom.bpn[i][j];
    }
    astrom_.em = astrom.em;
    astrom_.bm1 = astrom.bm1;
    // Polar motion in the local meridian changes with the site and the
    // table of Earth orientation only: its sines and cosines are kept while
    // it stays the same (the values are the same either way).
    if (!(astrom.xpl == xpl_ && astrom.ypl == ypl_)) {
        xpl_ = astrom.xpl;
        ypl_ = astrom.ypl;
        sinXpl_ = std::sin(xpl_);
        cosXpl_ = std::cos(xpl_);
        sinYpl_ = std::sin(ypl_);
        cosYpl_ = std::cos(ypl_);
    }
    astrom_.sinXpl = sinXpl_;
    astrom_.cosXpl = cosXpl_;
    astrom_.sinYpl = sinYpl_;
    astrom_.cosYpl = cosYpl_;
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
    double hours = eraAnp(theta - slow->eo + elong) * kHoursPerRadian;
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
