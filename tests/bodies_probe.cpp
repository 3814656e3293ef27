// The observed places of solar-system bodies, one per input line, for
// tests/bodies_astropy.py to compare with Astropy.
//
// Reads lines "BODY UTC1 UTC2 ELONG PHI HEIGHT" (angles in degrees, height in
// metres; DUT1 0, no polar motion, no refraction) and prints
// "ALT AZ DISTANCE SEMIDIAMETER" (degrees, degrees, au, arcsec) for each, or
// "error ..." for a line it cannot take.  The body comes from the prepared
// place (ObserveBody(body, place)), as an event solver takes it.
#include <erfam.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "sky/bodies.h"
#include "sky/observed.h"

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        std::string name;
        double utc1 = 0, utc2 = 0, elong = 0, phi = 0, height = 0;
        in >> name >> utc1 >> utc2 >> elong >> phi >> height;
        const auto body = tavik::BodyFromName(name);
        if (!in || !body) {
            std::printf("error unreadable line\n");
            continue;
        }
        tavik::PreciseSettings settings;
        settings.height = height;
        tavik::ObservedPlace place(settings);
        if (place.Prepare(utc1, utc2, elong * ERFA_DD2R, phi * ERFA_DD2R) < 0) {
            std::printf("error unacceptable date\n");
            continue;
        }
        const tavik::BodyDirection d = tavik::ObserveBody(*body, place);
        double alt, az;
        place.Observe(d.rc, d.dc, alt, az);
        std::printf("%.12f %.12f %.12e %.9f\n", alt, az, d.distance, d.semidiameter * ERFA_DR2AS);
    }
    return 0;
}
