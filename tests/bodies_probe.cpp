// The observed places of solar-system bodies, one per input line, for
// tests/bodies_astropy.py to compare with Astropy.
//
// Reads lines "BODY UTC1 UTC2 ELONG PHI HEIGHT [DUT1 XP YP]" (angles in
// degrees, height in metres, UT1 - UTC in seconds, polar motion in arcsec;
// without them DUT1 0 and no polar motion; no refraction) and prints
// "ALT AZ DISTANCE SEMIDIAMETER SOURCE" (degrees, degrees, au, arcsec,
// erfa or de405) for each, or "error ..." for a line it cannot take.  The
// body comes from the prepared place (ObserveBody(body, place)), as an
// event solver takes it.
//
//    bodies_probe [--ephemeris FILE]   DE405 from FILE (ERFA's theories without)
#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>

#include "sky/bodies.h"
#include "sky/ephemeris.h"
#include "sky/observed.h"

namespace {

// A table of Earth orientation holding the given values for the days
// around MJD `day` (EOP C04's layout).
std::shared_ptr<const tavik::EarthOrientation> Constant(double day, double dut1, double xp, double yp)
{
    std::string text;
    for (int k = -1; k <= 2; ++k) {
        int year, month, date;
        double fraction;
        eraJd2cal(2400000.5, day + k, &year, &month, &date, &fraction);
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %.0f %.9f %.9f %.9f\n", year, month, date, day + k, xp, yp, dut1);
        text += line;
    }
    auto table = std::make_shared<tavik::EarthOrientation>();
    std::string error;
    if (!tavik::EarthOrientation::Parse(text, "probe", *table, error))
        return nullptr;
    return table;
}

}  // namespace

int main(int argc, char** argv)
{
    std::shared_ptr<const tavik::Ephemeris> ephemeris;
    if (argc == 3 && std::string(argv[1]) == "--ephemeris") {
        std::string error;
        ephemeris = tavik::Ephemeris::Open(argv[2], error);
        if (!ephemeris) {
            std::fprintf(stderr, "bodies_probe: %s\n", error.c_str());
            return 1;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bodies_probe [--ephemeris FILE]\n");
        return 2;
    }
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
        settings.ephemeris = ephemeris;
        double dut1, xp, yp;
        if (in >> dut1 >> xp >> yp) {
            settings.earthOrientation = Constant(std::floor(utc1 - 2400000.5 + utc2), dut1, xp, yp);
            if (!settings.earthOrientation) {
                std::printf("error unacceptable Earth orientation\n");
                continue;
            }
        }
        tavik::ObservedPlace place(settings);
        if (place.Prepare(utc1, utc2, elong * ERFA_DD2R, phi * ERFA_DD2R) < 0) {
            std::printf("error unacceptable date\n");
            continue;
        }
        const tavik::BodyDirection d = tavik::ObserveBody(*body, place);
        double alt, az;
        place.Observe(d.rc, d.dc, alt, az);
        std::printf("%.12f %.12f %.12e %.9f %s\n", alt, az, d.distance, d.semidiameter * ERFA_DR2AS,
                    tavik::EphemerisSourceName(place.Source()));
    }
    return 0;
}
