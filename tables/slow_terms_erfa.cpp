/*
 * Evaluates ERFA's full models directly at one instant, with no check on the date.
 */
#include <erfa.h>

#include "tables/slow_terms.h"

namespace tavik {

void ErfaSlowTerms(double tt1, double tt2, SlowTerms& out) noexcept
{
    // eraEpv00's status only warns of dates outside 1900 to 2100; both arrays are filled
    // regardless.
    double ehpv[2][3], ebpv[2][3];
    (void)eraEpv00(tt1, tt2, ehpv, ebpv);
    for (int i = 0; i < 3; ++i) {
        out.earthBarycentric[i] = ebpv[0][i];
        out.earthBarycentricVelocity[i] = ebpv[1][i];
        out.earthHeliocentric[i] = ehpv[0][i];
        out.earthHeliocentricVelocity[i] = ehpv[1][i];
    }
    double r[3][3];
    eraPnm06a(tt1, tt2, r);
    eraBpn2xy(r, &out.x, &out.y);
    // s is computed for this X and Y, and eo then needs s.
    out.s = eraS06(tt1, tt2, out.x, out.y);
    out.eo = eraEors(r, out.s);
    out.tdbMinusTt = eraDtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0);
}

}  // namespace tavik
