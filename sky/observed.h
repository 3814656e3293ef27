// Observed places of catalogue stars for a terrestrial observer, from ERFA.
//
// ObservedPlace is the star-independent half of ERFA's eraAtco13 (the
// astrometry parameters of one instant and one site) kept between calls, so
// that rows sharing an instant share its cost; its slowly varying part comes
// from a table built from ERFA (tables/slow_terms.h), so that an instant
// alone costs little, and the results never depend on the calls before.  The
// star-dependent half is the model of ERFA's eraAtciq and eraAtioq, kept as
// a vector from ICRS to the horizon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "sky/eop.h"
#include "sky/ephemeris.h"
#include "tables/slow_terms.h"

namespace tavik {

// What every row of a run shares: Earth orientation and the weather at the
// site.
struct PreciseSettings {
    double dut1 = 0.0;         // UT1 - UTC (s), when there is no table
    // UT1 - UTC and polar motion for each instant (tavik-calc --eop); when
    // set, `dut1` is not used.  Read once, shared by every worker.
    std::shared_ptr<const EarthOrientation> earthOrientation;
    double height = 0.0;       // height above the WGS84 ellipsoid (m)
    double pressure = 0.0;     // hPa; 0 turns refraction off
    double temperature = 15.0; // deg C
    double humidity = 0.5;     // relative, 0 to 1
    double wavelength = 0.55;  // micrometres
    // JPL's DE405 for the Earth (and the bodies, ObserveBody) at the
    // instants it covers; null: ERFA's eraEpv00 everywhere.  Stars are
    // observed with ERFA's Earth, as they always were: their model keeps
    // this null.
    std::shared_ptr<const Ephemeris> ephemeris;
};

// How each instant's parameters were obtained, for benchmarks and tests.
struct ObservedCounters {
    std::uint64_t reused = 0;     // same instant and site as the call before
    std::uint64_t exact = 0;      // the ERFA models evaluated at the instant
    std::uint64_t tabulated = 0;  // slow terms from the table
};

// An observed place (eraAtioq's results).
struct ObservedDirection {
    double altitude = 0.0;        // 90 - observed zenith distance (degrees)
    double azimuth = 0.0;         // north through east (degrees), 0 <= A < 360
    double hourAngle = 0.0;       // observed hour angle (radians), -pi <= h < pi
    double declination = 0.0;     // observed declination (radians)
    double rightAscension = 0.0;  // observed right ascension, CIO based (radians), 0 <= a < 2 pi
};

class ObservedPlace {
public:
    explicit ObservedPlace(const PreciseSettings& settings);

    // Prepares the star-independent parameters for one instant and site.
    //
    // Given:
    //    utc1, utc2  UTC as a two-part quasi Julian Date (as eraApco13)
    //    elong       east longitude (radians)
    //    phi         geodetic latitude (radians)
    // Returned (function value):
    //    +1 dubious year, 0 OK, -1 unacceptable date (the status eraApco13
    //    gives), kNoEarthOrientation the settings' table has no values for
    //    the instant; after -1 or kNoEarthOrientation nothing else is valid
    //    until the next successful call.
    //
    // Notes:
    // 1) UT1 - UTC and polar motion come from the settings' table of Earth
    //    orientation, interpolated at the instant (EarthOrientation::At);
    //    without one, DUT1 is the settings' and polar motion zero.  Height
    //    and weather come from the settings.
    // 2) The slow terms (Earth's position and velocity, the CIP X,Y, the CIO
    //    locator s and the equation of the origins) come from the table of
    //    tables/slow_terms.h (TT 1799 November to 2200 February; its error
    //    bound, below 0.1 microarcsecond in the places, is there), outside
    //    it from ERFA; with the settings' ephemeris, the Earth's position
    //    and velocity from DE405 at the instant where it covers it.
    //    Everything else (time scales, Earth rotation angle,
    //    site, refraction) is computed for every instant, as eraApco13 does.
    //    The result depends on the arguments alone, never on the calls
    //    before.
    // 3) A call with the same arguments as the call before does nothing.
    int Prepare(double utc1, double utc2, double elong, double phi);
    static constexpr int kNoEarthOrientation = -2;

    // TT of the prepared instant as a two-part Julian Date (as eraApco13
    // forms it from the UTC).
    void PreparedTT(double& tt1, double& tt2) const noexcept
    {
        tt1 = tt1_;
        tt2 = tt2_;
    }

    // The observer's barycentric position at the prepared instant (au,
    // BCRS): the Earth's plus the site's, eraASTROM's eb.
    const double* ObserverBarycentric() const noexcept { return observerBarycentric_; }

    // The Earth's barycentric position (au) and velocity (au/d) and its
    // heliocentric position (au) and velocity (au/d) at the prepared
    // instant, as the model has them (eraEpv00's, tabulated as Prepare's
    // note 2 says, or DE405's).
    const double* EarthBarycentricPosition() const noexcept { return earth_.earthBarycentric; }
    const double* EarthBarycentricVelocity() const noexcept { return earth_.earthBarycentricVelocity; }
    const double* EarthHeliocentricPosition() const noexcept { return earth_.earthHeliocentric; }
    const double* EarthHeliocentricVelocity() const noexcept { return earth_.earthHeliocentricVelocity; }
    // TDB - TT at the prepared instant (days; Ephemeris::TdbMinusTt) when
    // the Earth came from DE405, 0 otherwise (ERFA's theories take TDB as
    // TT).
    double TdbMinusTt() const noexcept { return tdbMinusTt_; }

    // The ephemeris the prepared instant's Earth came from, and DE405 itself
    // when that was it (null otherwise): the settings' ephemeris where it
    // covers the instant (Ephemeris::Covers), ERFA's eraEpv00 elsewhere.
    EphemerisSource Source() const noexcept { return de405_ ? EphemerisSource::De405 : EphemerisSource::Erfa; }
    const Ephemeris* BodyEphemeris() const noexcept { return de405_ ? settings_.ephemeris.get() : nullptr; }

    // UT1 - UTC and polar motion of the prepared instant.
    const EarthOrientationValues& Orientation() const noexcept { return orientation_; }

    // The local apparent sidereal time of the prepared instant and site:
    // Earth rotation angle of UT1 minus the equation of the origins plus the
    // east longitude, in hours, 0 <= t < 24.
    double SiderealHours() const noexcept { return siderealHours_; }

    // The observed place of a star at the prepared instant and site.
    //
    // Given:
    //    rc, dc  ICRS right ascension and declination at J2000.0 (radians),
    //            no proper motion, parallax or radial velocity
    // Returned:
    //    altitudeDeg  90 - observed zenith distance (degrees)
    //    azimuthDeg   observed azimuth, north through east (degrees),
    //                 0 <= A < 360
    // Notes:
    // 1) The same as eraAtciq followed by eraAtioq, to rounding (below
    //    1e-9 arcsec): ERFA's ICRS-to-CIRS chain without the conversion to
    //    angles and back, and no observed hour angle, declination or right
    //    ascension (ObserveEquatorial gives them).
    // 2) Refraction is held at its value for about 3 degrees of elevation
    //    below that, as eraAtioq does.
    void Observe(double rc, double dc, double& altitudeDeg, double& azimuthDeg) const noexcept;

    // The same with the observed hour angle, declination and right
    // ascension, as eraAtioq forms them from the refracted vector (the same
    // as eraAtco13's hob, dob and rob, to rounding).
    void ObserveEquatorial(double rc, double dc, ObservedDirection& out) const noexcept;

    // Turns the table off (every instant evaluated as eraApco13 does; for
    // comparisons).
    void SetTabulated(bool on) noexcept { tabulated_ = on; }

    // The star-independent parameters of a prepared instant and site that
    // Observe uses: ERFA's eraASTROM without what a star without space
    // motion does not need.
    struct Astrometry {
        double eh[3];      // Sun to observer unit vector
        double em;         // Sun to observer distance (au)
        double v[3];       // observer's barycentric velocity (units of c)
        double bm1;        // sqrt(1 - |v|^2), reciprocal Lorenz factor
        double bpn[3][3];  // bias-precession-nutation matrix
        double sinXpl, cosXpl, sinYpl, cosYpl;  // of polar motion in the local meridian
        double sphi, cphi; // sine and cosine of the geodetic latitude
        double diurab;     // diurnal aberration (radians)
        double eral;       // local Earth rotation angle (radians)
        double refa, refb; // refraction constants A, B (radians)
    };

    // The parameters of the prepared instant, for callers that keep several
    // instants (an event search interpolates between them).
    const Astrometry& Prepared() const noexcept { return astrom_; }

    // Observe in two halves, with the parameters as values.  The first: the
    // direction p (unit vector, ICRS) to CIRS, with light deflection by the
    // Sun and annual aberration (not normalised).
    static void IcrsToCirs(const Astrometry& astrom, const double p[3], double cirs[3]) noexcept;
    // The second: a CIRS vector to the observed vector in the horizon frame
    // (x south, y east, z up) and its azimuth (radians, north through east,
    // unnormalised), at the local Earth rotation angle whose cosine and sine
    // are given (astrom.eral is not used).
    static void CirsToObserved(const Astrometry& astrom, double cosEral, double sinEral, const double cirs[3],
                               double observed[3], double& azimuth) noexcept;

    const ObservedCounters& Counters() const noexcept { return counters_; }
    const PreciseSettings& Settings() const noexcept { return settings_; }

private:
    // The observed place as a vector in the horizon frame (x south, y east,
    // z up) and its azimuth (radians, north through east, unnormalised).
    void ObservedVector(double rc, double dc, double observed[3], double& azimuth) const noexcept;

    PreciseSettings settings_;
    double refa_ = 0.0, refb_ = 0.0;
    bool tabulated_ = true;

    // Whether the Earth of the instant prepared last came from DE405.
    bool de405_ = false;

    // The call before.
    bool prepared_ = false;
    double utc1_ = 0.0, utc2_ = 0.0, elong_ = 0.0, phi_ = 0.0;
    int status_ = 0;

    // Day of the table of Earth orientation met last.
    std::size_t orientationDay_ = 0;
    EarthOrientationValues orientation_;

    Astrometry astrom_{};

    // Directions of the objects met lately (Direction), by a hash of the
    // two angles' bits.
    static constexpr std::size_t kDirectionSlots = 4096;
    struct DirectionSlot {
        bool valid = false;
        std::uint64_t rc = 0, dc = 0;
        double p[3] = {};
    };
    double* Direction(double rc, double dc) const noexcept;
    mutable std::unique_ptr<DirectionSlot[]> directions_{new DirectionSlot[kDirectionSlots]};
    // The prepared instant's TT, slow terms and the observer's barycentric
    // position (au), for the bodies of the solar system.
    double tt1_ = 0.0, tt2_ = 0.0;
    SlowTerms earth_{};
    double tdbMinusTt_ = 0.0;
    double observerBarycentric_[3] = {};
    // The last instant whose slow terms came from ERFA (an instant outside
    // the table, met again at the next row of a plan at another site).
    bool haveExact_ = false;
    double exactTt1_ = 0.0, exactTt2_ = 0.0;
    SlowTerms exact_{};
    double cosEral_ = 1.0, sinEral_ = 0.0;
    // Polar motion in the local meridian (radians) met last, and its sines
    // and cosines.
    double xpl_ = std::numeric_limits<double>::quiet_NaN(), ypl_ = xpl_;
    double sinXpl_ = 0.0, cosXpl_ = 1.0, sinYpl_ = 0.0, cosYpl_ = 1.0;
    double siderealHours_ = 0.0;
    ObservedCounters counters_;
};

}  // namespace tavik
