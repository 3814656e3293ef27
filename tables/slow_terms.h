// The slow terms of the observed-place model at an instant: the parts of
// ERFA's eraApco13 that depend on TT alone and cost most of it (the IAU
// 2006/2000A precession-nutation, the Earth's ephemeris eraEpv00), from a
// table of Chebyshev series built from ERFA itself (slow_terms_layout.h),
// or from ERFA directly.
//
// Error bound.  Over the table's span (TT from 1799 November to 2200
// February, TabulatedSlowTermsSpan) every tabulated term stays within
//    CIP X, Y and the CIO locator s   2e-13 rad (0.04 microarcsecond)
//    equation of the origins          2e-12 rad (8e-12 h of sidereal time)
//    Earth heliocentric position      7e-13 au
//    Sun barycentric position         1e-13 au
//    Earth heliocentric velocity      3e-11 au/d (the derivative of the
//                                     position's series)
//    Sun barycentric velocity         1e-12 au/d (likewise)
//    TDB - TT                         1e-9 s
// of ERFA's value at the same TT.  A star's place moves by X's and Y's
// error and by dv / c for a velocity error dv (3e-11 au/d is 0.036
// microarcsecond): within 0.1 microarcsecond.  A position error dp moves
// the Sun by dp / 1 au and a planet by dp over its distance.  The
// heliocentric position's limit is eraEpv00's own rounding, which grows
// away from J2000.0 (two evaluations 1e-6 day apart, less the motion,
// differ by up to 4e-13 au at 1810 and 2190): a fit cannot follow ERFA more
// closely than that; it keeps the bodies within 1.5e-4 mas of ERFA from
// 1900 to 2100 and within 3e-4 mas beyond.
// The check: tests/slow_terms_test.cpp compares every term with ERFA at
// both sides of every interval edge and at random points inside every
// interval; tests/observed_table_test.cpp the places of stars, the Sun, the
// Moon and Mars, and the sidereal time, with the model from ERFA, there,
// at the poles and the zenith, and across leap seconds.  The figures are
// in docs/accuracy.md.
//
// Both forms give the terms as eraApco13 uses them: the Earth's barycentric
// position and velocity are the heliocentric ones plus the Sun's
// barycentric ones.
#pragma once

namespace tavik {

struct SlowTerms {
    double earthBarycentric[3];             // au, BCRS
    double earthBarycentricVelocity[3];     // au/d
    double earthHeliocentric[3];            // au
    double earthHeliocentricVelocity[3];    // au/d
    double x, y;                            // CIP X, Y (radians)
    double s;                               // CIO locator s (radians)
    double eo;                              // equation of the origins (radians)
    double tdbMinusTt;                      // TDB - TT at the geocentre (s; eraDtdb's)
};

// The slow terms at TT (tt1 + tt2, a two-part Julian Date, split in any
// way) from the table.  Returns false, and leaves `out` alone, outside the
// table's span (or for a date that is not finite).
bool TabulatedSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept;

// TDB - TT at the geocentre (s) alone from the table (eraDtdb's with
// zero longitude, radius and height); false, and `seconds` left alone,
// outside the table's span.
bool TabulatedTdbMinusTt(double tt1, double tt2, double& seconds) noexcept;

// The same from ERFA (eraEpv00, eraPnm06a, eraBpn2xy, eraS06, eraEors,
// eraDtdb at the geocentre), at any date.
void ErfaSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept;

// The table's span: TT Julian Dates first <= t < last.
void TabulatedSlowTermsSpan(double& first, double& last) noexcept;

// The table's size in bytes (built into the program, read in place).
unsigned long TabulatedSlowTermsBytes() noexcept;

}  // namespace tavik
