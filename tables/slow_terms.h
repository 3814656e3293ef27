// The slow terms of the observed-place model at an instant: the parts of
// ERFA's eraApco13 that depend on TT alone and cost most of it (the IAU
// 2006/2000A precession-nutation, the Earth's ephemeris eraEpv00), from a
// table of Chebyshev series built from ERFA itself (slow_terms_layout.h),
// or from ERFA directly.
//
// Error bound.  Over the table's span (TT from 1799 November to 2200
// February, TabulatedSlowTermsSpan) every tabulated term stays within
//    CIP X, Y and the CIO locator s   5e-14 rad (0.01 microarcsecond)
//    equation of the origins          1e-12 rad (1e-13 h of sidereal time)
//    Earth heliocentric position      5e-13 au
//    Sun barycentric position         5e-14 au
//    Earth heliocentric velocity      2e-11 au/d (the derivative of the
//                                     position's series)
//    Sun barycentric velocity         5e-13 au/d (likewise)
// of ERFA's value at the same TT.  The star places derived from them (the
// ICRS direction to CIRS and the horizon) move by less than 0.03
// microarcsecond: X and Y turn the direction by their own error, a
// velocity error dv by dv / c (2e-11 au/d is 0.02 microarcsecond), a
// position error dp moves the Sun by dp / 1 au.  The heliocentric
// position's bound is ERFA's own rounding (eraEpv00 at two splits of the
// same date differs by as much): a fit cannot be closer to it than that.
// The check: tests/slow_terms_test.cpp compares every term with ERFA at
// all the interval edges (both sides), at points inside every interval,
// and at instants near leap seconds, and the places of stars and the Sun
// with the direct model; docs/accuracy.md has the figures.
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
};

// The slow terms at TT (tt1 + tt2, a two-part Julian Date, split in any
// way) from the table.  Returns false, and leaves `out` alone, outside the
// table's span (or for a date that is not finite).
bool TabulatedSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept;

// The same from ERFA (eraEpv00, eraPnm06a, eraBpn2xy, eraS06, eraEors), at
// any date.
void ErfaSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept;

// The table's span: TT Julian Dates first <= t < last.
void TabulatedSlowTermsSpan(double& first, double& last) noexcept;

// The table's size in bytes (built into the program, read in place).
unsigned long TabulatedSlowTermsBytes() noexcept;

}  // namespace tavik
