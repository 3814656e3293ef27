// tavik-precise-accuracy: tavik-calc --precise against a direct eraAtco13
// call per row, and the window's method against --precise, over the same
// observing situations.
//
//   tavik-precise-accuracy [SAMPLES [SEED [EOP-FILE]]]
//       (defaults 200000, 1 and the IERS C04 file Debian's python3-astropy
//       installs)
//
// Three sets of rows go through the real line processing (texts in, texts
// out) and every row is compared with eraAtco13 called directly:
//   random  SAMPLES random rows, 1900-2100, in no particular order
//   plan    1,000 objects x 100 instants 6 min apart, grouped by instant
//   track   one object every 10 s through 30 nights (250,000 rows)
//   epochs  2,000 short tracks (40 rows 10 s apart) at random epochs
//           1800-2200
//   --eop   SAMPLES / 4 random rows over the days of an IERS C04 file, with
//           the file, against eraAtco13 given its UT1 - UTC and polar
//           motion
// The random rows are also typed into the window's calculation (the same
// date, clock time, zone, place and object, the longitude as a size with
// the zone's direction) and its results compared with --precise's.
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/record.h"
#include "sky/eop.h"
#include "batch/precise.h"
#include "rows.h"

namespace {

using tavik::tools::Random;
using tavik::tools::Text;
using tavik::tools::Value;
using tavik::tools::Wrap;

using Fields = std::array<std::string, 14>;

std::vector<double> Numbers(const std::string& out)
{
    std::vector<double> values;
    std::size_t start = 0;
    while (start <= out.size()) {
        const std::size_t tab = std::min(out.find('\t', start), out.size());
        double v = 0;
        std::from_chars(out.data() + start, out.data() + tab, v);
        values.push_back(v);
        start = tab + 1;
    }
    return values;
}

double HourDiff(double a, double b) { return Wrap(a - b + 12.0, 24.0) - 12.0; }
double DegreeDiff(double a, double b) { return Wrap(a - b + 180.0, 360.0) - 180.0; }

// The recipe with one eraAtco13 call: sidereal hours, altitude, azimuth.
// The UTC of the row's date and clock time less the zone, as ERFA counts it
// (eraDtf2d: a day with a leap second has 86,401 s); UT1 - UTC and polar
// motion given.
struct Direct {
    double last, alt, az;
};
void RowUtc(const Fields& f, double& utc1, double& utc2)
{
    // UTC as ERFA counts it: the UTC date and clock time through eraDtf2d.
    const double day = Value(f[2]);
    double djm0, djm;
    eraCal2jd(static_cast<int>(Value(f[0])), static_cast<int>(Value(f[1])), static_cast<int>(std::floor(day)),
              &djm0, &djm);
    const double clock = (day - std::floor(day)) * 24.0 + Value(f[3]) + Value(f[4]) / 60.0 - Value(f[5]);
    const double shift = std::floor(clock / 24.0);
    int year, month, dayOfMonth;
    double fraction;
    eraJd2cal(djm0 + djm + shift, 0.0, &year, &month, &dayOfMonth, &fraction);
    const double seconds = (clock - 24.0 * shift) * 3600.0;
    const int hours = static_cast<int>(seconds / 3600.0), minutes = static_cast<int>(seconds / 60.0) % 60;
    eraDtf2d("UTC", year, month, dayOfMonth, hours, minutes, seconds - 3600.0 * hours - 60.0 * minutes, &utc1,
             &utc2);
}
Direct DirectRow(const Fields& f, const tavik::EarthOrientationValues& eop = {})
{
    double utc1, utc2;
    RowUtc(f, utc1, utc2);
    const double elong = Value(f[7]) * ERFA_DD2R;
    const double rc = (Value(f[8]) + Value(f[9]) / 60.0 + Value(f[10]) / 3600.0) * 15.0 * ERFA_DD2R;
    const double dc = (Value(f[11]) + Value(f[12]) / 60.0 + Value(f[13]) / 3600.0) * ERFA_DD2R;
    double aob, zob, hob, dob, rob, eo, u1, u2;
    eraAtco13(rc, dc, 0, 0, 0, 0, utc1, utc2, eop.dut1, elong, Value(f[6]) * ERFA_DD2R, 0, eop.xp, eop.yp, 0, 15,
              0.5, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
    eraUtcut1(utc1, utc2, eop.dut1, &u1, &u2);
    return {Wrap((eraEra00(u1, u2) - eo + elong) * 12.0 / ERFA_DPI, 24.0), 90.0 - zob * ERFA_DR2D,
            aob * ERFA_DR2D};
}

// Largest differences of --precise from the direct call.
struct Worst {
    double last = 0, alt = 0, az = 0;
    long rows = 0, failed = 0;
    std::string worstRow;  // the row of the largest altitude difference
    void Add(const std::string& out, const Fields& f, const tavik::EarthOrientationValues& eop = {})
    {
        const std::vector<double> v = Numbers(out);
        if (out.rfind("error", 0) == 0 || v.size() != 5) {
            ++failed;
            return;
        }
        const Direct d = DirectRow(f, eop);
        ++rows;
        const double rowAlt = std::fabs(v[3] - d.alt) * 3.6e6;
        if (rowAlt > alt)
            worstRow = f[0] + "-" + f[1] + "-" + f[2] + " " + f[3] + ":" + f[4] + " zone " + f[5];
        last = std::max(last, std::fabs(HourDiff(v[2], d.last)));
        alt = std::max(alt, std::fabs(v[3] - d.alt) * 3.6e6);
        az = std::max(az, std::fabs(DegreeDiff(v[4], d.az)) * std::cos(d.alt * ERFA_DD2R) * 3.6e6);
    }
    void Print(const char* name, const tavik::ObservedCounters& c) const
    {
        std::printf("  %-7s %8ld rows (%ld stopped)  LAST %.2e h  alt %.2e mas  az x cos(alt) %.2e mas\n", name,
                    rows, failed, last, alt, az);
        std::printf("          largest altitude difference at %s\n", worstRow.c_str());
        std::printf("          instants: %llu shared, %llu exact, %llu tabulated\n",
                    static_cast<unsigned long long>(c.reused), static_cast<unsigned long long>(c.exact),
                    static_cast<unsigned long long>(c.tabulated));
    }
};

struct Stats {
    std::vector<double> magnitudes;
    void Add(double error) { magnitudes.push_back(std::fabs(error)); }
    void Print(const char* name)
    {
        if (magnitudes.empty())
            return;
        std::sort(magnitudes.begin(), magnitudes.end());
        const std::size_t n = magnitudes.size();
        std::printf("  %-44s %10.4f %10.4f %10.4f %8zu\n", name, magnitudes[n / 2],
                    magnitudes[static_cast<std::size_t>(0.95 * static_cast<double>(n - 1))], magnitudes.back(), n);
    }
};

class TextIO final : public tavik::CalcIO {
public:
    Fields texts;
    std::array<std::string, 5> results;
    bool stopped = false;
    std::string InputText(int index) override { return texts[static_cast<std::size_t>(index)]; }
    void SetResultText(int index, const std::string& text) override { results[static_cast<std::size_t>(index)] = text; }
    void MessageBox(const std::string&, const std::string&) override { stopped = true; }
};

// A UTC instant (Julian day) as date and clock fields in zone 0.
void SetInstant(Fields& f, double jd)
{
    int y, m, d;
    double fd;
    eraJd2cal(jd, 0.0, &y, &m, &d, &fd);
    const double minutes = fd * 1440.0;
    f[0] = Text(y), f[1] = Text(m), f[2] = Text(d);
    f[3] = Text(static_cast<int>(std::floor(minutes / 60.0)));
    f[4] = Text(minutes - 60.0 * std::floor(minutes / 60.0), 10);
    f[5] = "0";
}

// A random site and object (anywhere on Earth, uniform on the sky), the
// instant's fields left empty.
Fields RandomPlaceAndObject(Random& random)
{
    Fields f;
    f[6] = Text(random.Uniform(-89.0, 89.0), 4);
    f[7] = Text(random.Uniform(-180.0, 180.0), 4);
    f[8] = Text(random.Uniform(0.0, 24.0), 6);
    f[9] = f[10] = f[12] = f[13] = "0";
    f[11] = Text(std::asin(random.Uniform(-1.0, 1.0)) * ERFA_DR2D, 6);
    return f;
}

std::array<std::string_view, 14> Views(const Fields& f)
{
    std::array<std::string_view, 14> views;
    for (std::size_t i = 0; i < 14; ++i)
        views[i] = f[i];
    return views;
}

}  // namespace

int main(int argc, char** argv)
{
    const long samples = argc > 1 ? std::atol(argv[1]) : 200000;
    const auto seed = static_cast<std::uint64_t>(argc > 2 ? std::atoll(argv[2]) : 1);
    const std::string eopFile =
        argc > 3 ? argv[3] : "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
    Random random{seed};
    std::string out;

    // Random rows: --precise against ERFA, and the window against --precise.
    tavik::PreciseRows randomRows{tavik::PreciseSettings{}, tavik::NumberFormat{}};
    Worst randomWorst;
    Stats lst, alt, azLow;
    tavik::WorkingRecord record;
    for (long k = 0; k < samples; ++k) {
        const int year = random.Integer(1900, 2100), month = random.Integer(1, 12);
        const int day = random.Integer(1, 28), hour = random.Integer(0, 23);
        const int zone = random.Integer(-12, 14);
        const double size = zone == 0 ? random.Uniform(-180.0, 180.0) : random.Uniform(0.0, 180.0);
        const double east = zone < 0 ? -size : size;
        const double decAbs = std::fabs(std::asin(random.Uniform(-1.0, 1.0))) * ERFA_DR2D;
        const std::string sign = (random.Next() & 1U) ? "-" : "";
        const int decD = static_cast<int>(decAbs), decM = static_cast<int>((decAbs - decD) * 60.0);
        Fields window = {Text(year),
                         Text(month),
                         Text(day),
                         Text(hour),
                         Text(random.Uniform(0.0, 59.99), 2),
                         Text(zone),
                         Text(random.Uniform(-89.0, 89.0), 4),
                         Text(size, 4),
                         Text(random.Integer(0, 23)),
                         Text(random.Integer(0, 59)),
                         Text(random.Uniform(0.0, 59.9), 1),
                         sign + Text(decD),
                         sign + Text(decM),
                         sign + Text(((decAbs - decD) * 60.0 - decM) * 60.0, 1)};
        Fields precise = window;
        precise[7] = Text(east, 4);

        randomRows.Process(Views(precise), out);
        randomWorst.Add(out, precise);
        const std::vector<double> p = Numbers(out);

        TextIO io;
        io.texts = window;
        try {
            tavik::Calculate(record, io, tavik::NumberFormat{});
        } catch (const tavik::Exception&) {
            continue;
        }
        if (io.stopped || p.size() != 5)
            continue;
        lst.Add(HourDiff(Value(io.results[2]), p[2]) * 3600.0);
        alt.Add((Value(io.results[3]) - p[3]) * 60.0);
        if (p[3] <= 89.0)
            azLow.Add(DegreeDiff(Value(io.results[4]), p[4]) * 60.0);
    }

    // A night plan at La Palma: 1,000 objects, 100 instants 6 min apart.
    std::vector<Fields> objects;
    for (int k = 0; k < 1000; ++k) {
        const double dec = std::asin(random.Uniform(-1.0, 1.0)) * ERFA_DR2D;
        objects.push_back(Fields{"", "", "", "", "", "", "28.7606", "-17.8816", Text(random.Uniform(0.0, 24.0), 6),
                                 "0", "0", Text(dec, 6), "0", "0"});
    }
    Worst planWorst;
    tavik::ObservedCounters planCounters;
    {
        tavik::PreciseRows rows{tavik::PreciseSettings{}, tavik::NumberFormat{}};
        for (int instant = 0; instant < 100; ++instant) {
            for (Fields f : objects) {
                SetInstant(f, 2461407.5 + 20.0 / 24.0 + instant * 6.0 / 1440.0);
                rows.Process(Views(f), out);
                planWorst.Add(out, f);
            }
        }
        planCounters = rows.Place().Counters();
    }

    // A track: Vega every 10 s from La Palma, 250,000 rows.
    Worst trackWorst;
    tavik::ObservedCounters trackCounters;
    {
        tavik::PreciseRows rows{tavik::PreciseSettings{}, tavik::NumberFormat{}};
        Fields f = {"", "", "", "", "", "", "28.7606", "-17.8816", "18", "36", "56.3", "38", "47", "1.3"};
        for (long k = 0; k < 250000; ++k) {
            SetInstant(f, 2461407.5 + 20.0 / 24.0 + static_cast<double>(k) * 10.0 / 86400.0);
            rows.Process(Views(f), out);
            trackWorst.Add(out, f);
        }
        trackCounters = rows.Place().Counters();
    }

    // Short tracks at random epochs 1800-2200: 2,000 of 40 rows 10 s apart.
    Worst epochsWorst;
    tavik::ObservedCounters epochsCounters;
    {
        tavik::PreciseRows rows{tavik::PreciseSettings{}, tavik::NumberFormat{}};
        for (int track = 0; track < 2000; ++track) {
            const double start = 2378496.5 + random.Uniform(0.0, 146097.0);
            Fields f = RandomPlaceAndObject(random);
            for (int k = 0; k < 40; ++k) {
                SetInstant(f, start + k * 10.0 / 86400.0);
                rows.Process(Views(f), out);
                epochsWorst.Add(out, f);
            }
        }
        epochsCounters = rows.Place().Counters();
    }

    // Rows with --eop: random instants over the days of an IERS C04 file,
    // against eraAtco13 given the file's UT1 - UTC and polar motion at the
    // same UTC.
    Worst eopWorst;
    tavik::ObservedCounters eopCounters;
    tavik::PreciseSettings withTable;
    {
        auto table = std::make_shared<tavik::EarthOrientation>();
        std::string error;
        if (!tavik::EarthOrientation::Read(eopFile, *table, error)) {
            std::fprintf(stderr, "tavik-precise-accuracy: %s\n", error.c_str());
            return 2;
        }
        withTable.earthOrientation = table;
        tavik::PreciseRows rows{withTable, tavik::NumberFormat{}};
        std::size_t day = 0;
        for (long k = 0; k < samples / 4; ++k) {
            Fields f = RandomPlaceAndObject(random);
            const double mjd = std::floor(random.Uniform(table->FirstMjd(), table->LastMjd()));
            SetInstant(f, 2400000.5 + mjd + random.Uniform(0.0, 1.0));
            double utc1, utc2;
            RowUtc(f, utc1, utc2);
            tavik::EarthOrientationValues eop;
            if (!table->At(utc1, utc2, day, eop))
                continue;
            rows.Process(Views(f), out);
            eopWorst.Add(out, f, eop);
        }
        eopCounters = rows.Place().Counters();
    }

    std::printf("tavik-precise-accuracy: seed %llu\n", static_cast<unsigned long long>(seed));
    std::printf("\n--precise against a direct eraAtco13 call per row (largest differences)\n");
    randomWorst.Print("random", randomRows.Place().Counters());
    planWorst.Print("plan", planCounters);
    trackWorst.Print("track", trackCounters);
    epochsWorst.Print("epochs", epochsCounters);
    eopWorst.Print("--eop", eopCounters);
    std::printf("\nThe window's method against --precise (catalogue coordinates, no refraction)\n");
    std::printf("  %-44s %10s %10s %10s %8s\n", "", "median", "p95", "max", "n");
    lst.Print("sidereal time (s of time)");
    alt.Print("altitude (arc min)");
    azLow.Print("azimuth, altitude <= 89 deg (arc min)");
    const bool ok = randomWorst.alt < 1 && randomWorst.az < 1 && planWorst.alt < 1 && planWorst.az < 1 &&
                    trackWorst.alt < 1 && trackWorst.az < 1 && randomWorst.last < 1e-9 && planWorst.last < 1e-9 &&
                    trackWorst.last < 1e-9 && epochsWorst.alt < 1 && epochsWorst.az < 1 && epochsWorst.last < 1e-9 &&
                    eopWorst.alt < 1 && eopWorst.az < 1 && eopWorst.last < 1e-9 && eopWorst.failed == 0;
    std::printf("\nwithin 1 mas and 1e-9 h on every row: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
