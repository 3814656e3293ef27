// tavik-accuracy: how far the calculation's sidereal time, altitude and
// azimuth lie from a rigorous reduction (ERFA), over many random inputs.
//
//   tavik-accuracy [SAMPLES [SEED]]      (defaults 200000 and 1)
//
// Each sample is typed as texts into the real calculation.  The reference
// takes the same numbers: UT = clock - zone, the date moved across midnight;
// UT1 = UTC; east longitude +size for a positive zone, -size for a negative
// one, as typed in zone 0; right ascension and declination taken as the
// apparent place of date, so only the method's own error is measured.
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
#include <vector>

#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/record.h"
#include "rows.h"

namespace {

using tavik::tools::Random;
using tavik::tools::Text;
using tavik::tools::Value;
using tavik::tools::DaysInMonth;
using tavik::tools::Wrap;

constexpr double kSiderealDrift = 0.06570982441908;  // hours of sidereal time per day of date

class TextIO final : public tavik::CalcIO {
public:
    std::array<std::string, tavik::kInputCount> texts;
    std::string message;
    std::string InputText(int index) override { return texts[static_cast<std::size_t>(index)]; }
    void SetResultText(int, const std::string&) override {}
    void MessageBox(const std::string& text, const std::string&) override { message = text; }
};

double Hours(double h) { return Wrap(h, 24.0); }
double HourDiffSeconds(double a, double b) { return (Wrap(a - b + 12.0, 24.0) - 12.0) * 3600.0; }
double DegreeDiff(double a, double b) { return Wrap(a - b + 180.0, 360.0) - 180.0; }

// The method's Greenwich sidereal time in plain double: its polynomial at
// `jd`, plus the universal time in sidereal hours.
double MethodGst(double jd, double ut)
{
    const double t = (jd - 2451545.0) / 36525.0;
    return Hours(6.697374558 + 2400.051336 * t + 0.000025862 * t * t + 1.002737909 * ut);
}

// Absolute errors of one quantity: median, 95th percentile, maximum, and
// the mean of the signed errors.
struct Stats {
    std::vector<double> magnitudes;
    double sum = 0;
    void Add(double error) { magnitudes.push_back(std::fabs(error)), sum += error; }
    void Print(const char* name)
    {
        if (magnitudes.empty())
            return;
        std::sort(magnitudes.begin(), magnitudes.end());
        const std::size_t n = magnitudes.size();
        std::printf("  %-46s %10.4f %10.4f %10.4f %+10.4f %8zu\n", name, magnitudes[n / 2],
                    magnitudes[static_cast<std::size_t>(0.95 * static_cast<double>(n - 1))], magnitudes.back(),
                    sum / static_cast<double>(n), n);
    }
};

// One press of "calculate"; false when it stops with a message or an error.
bool Run(tavik::WorkingRecord& record, TextIO& io)
{
    try {
        tavik::Calculate(record, io, tavik::NumberFormat{});
    } catch (const tavik::Exception&) {
        return false;
    }
    return io.message.empty();
}

void Header(const char* title)
{
    std::printf("\n%s\n  %-46s %10s %10s %10s %10s %8s\n", title, "", "median", "p95", "max", "mean", "n");
}

}  // namespace

int main(int argc, char** argv)
{
    const long samples = argc > 1 ? std::atol(argv[1]) : 200000;
    const auto seed = static_cast<std::uint64_t>(argc > 2 ? std::atoll(argv[2]) : 1);
    Random random{seed};

    Stats lstApparent, lstMean, lstReplica, lstMoved, lstAtInstant, lstTextbookMean, lstTextbookApparent, lstResidual;
    Stats alt, az, azLow, altStage, azStage, azStageLow, movedLater, movedEarlier, utLst, utAlt, utAzLow;
    double fit[3][4] = {};  // normal equations of error = a * zone + b * ut + c
    double sumSquares = 0, residualSquares = 0;
    long failures = 0, crossings = 0, done = 0;
    tavik::WorkingRecord record, utRecord;

    for (long k = 0; k < samples; ++k) {
        // The inputs, as texts.
        const int year = random.Integer(1900, 2100), month = random.Integer(1, 12);
        const int day = random.Integer(1, DaysInMonth(year, month)), hour = random.Integer(0, 23);
        const std::string minuteText = Text(random.Uniform(0.0, 59.99), 2);
        const int zone = random.Integer(-12, 14);
        const std::string latText = Text(random.Uniform(-89.0, 89.0), 4);
        const std::string lonText = Text(zone == 0 ? random.Uniform(-180.0, 180.0) : random.Uniform(0.0, 180.0), 4);
        const int raH = random.Integer(0, 23), raM = random.Integer(0, 59);
        const std::string raSText = Text(random.Uniform(0.0, 59.9), 1);
        const double decAbs = std::fabs(std::asin(random.Uniform(-1.0, 1.0))) * ERFA_DR2D;  // uniform on the sky
        const bool south = random.Next() & 1U;
        const int decD = static_cast<int>(decAbs), decM = static_cast<int>((decAbs - decD) * 60.0);
        const double decS = ((decAbs - decD) * 60.0 - decM) * 60.0;
        const std::string sign = south ? "-" : "";
        TextIO io;
        io.texts = {Text(year), Text(month), Text(day),  Text(hour),       minuteText,       Text(zone),
                    latText,    lonText,     Text(raH),  Text(raM),        raSText,          sign + Text(decD),
                    sign + Text(decM),       sign + Text(decS, 1)};

        if (!Run(record, io)) {
            ++failures;
            continue;
        }
        ++done;

        // The reference, from the same numbers.
        const double clock = hour + Value(minuteText) / 60.0;
        const double lat = Value(latText), lonValue = Value(lonText);
        const double east = zone < 0 ? -lonValue : lonValue;  // zones > 0 and 0: as typed
        const double ra = raH + raM / 60.0 + Value(raSText) / 3600.0;
        const double dec = Value(io.texts[11]) + Value(io.texts[12]) / 60.0 + Value(io.texts[13]) / 3600.0;
        double ut = clock - zone;
        const double shift = std::floor(ut / 24.0);
        ut -= 24.0 * shift;
        crossings += shift != 0.0;
        double djm0 = 0, djm = 0;
        eraCal2jd(year, month, day, &djm0, &djm);
        const double mjd0 = djm + shift;  // 0 h UT of the UT date
        const double tt = mjd0 + ut / 24.0 + 69.184 / 86400.0;  // a fixed TT - UT: its effect is < 1 microsecond
        const double gmst = eraGmst06(djm0, mjd0 + ut / 24.0, djm0, tt);
        const double gast = eraGst06a(djm0, mjd0 + ut / 24.0, djm0, tt);
        const double lmst = Hours((gmst + east * ERFA_DD2R) * 12.0 / ERFA_DPI);
        const double last = Hours((gast + east * ERFA_DD2R) * 12.0 / ERFA_DPI);

        // Sidereal time: the program, and the method with one change each.
        const double lst = record.localSidereal, eLst = HourDiffSeconds(lst, last);
        lstApparent.Add(eLst);
        lstMean.Add(HourDiffSeconds(lst, lmst));
        lstReplica.Add(HourDiffSeconds(MethodGst(record.julianDay, record.utHours) + east / 15.0, lst));
        const double moved = MethodGst(2400000.5 + mjd0 + clock / 24.0, ut) + east / 15.0;
        lstMoved.Add(HourDiffSeconds(moved, last));
        if (shift != 0.0)
            (shift > 0 ? movedLater : movedEarlier).Add(HourDiffSeconds(lst, moved));
        lstAtInstant.Add(HourDiffSeconds(MethodGst(2400000.5 + mjd0 + ut / 24.0, ut) + east / 15.0, last));
        const double textbook = MethodGst(2400000.5 + mjd0, ut) + east / 15.0;
        lstTextbookMean.Add(HourDiffSeconds(textbook, lmst));
        lstTextbookApparent.Add(HourDiffSeconds(textbook, last));
        // The share of the polynomial evaluated at the program's Julian day
        // instead of 0 h UT of the UT date (plus a whole sidereal day where
        // the program keeps a universal time of 0 as 24).
        const double drift = kSiderealDrift * (record.julianDay - (2400000.5 + mjd0));
        const double model = HourDiffSeconds(drift + 1.002737909 * (record.utHours - ut), 0.0);
        lstResidual.Add(eLst - model);
        sumSquares += eLst * eLst, residualSquares += (eLst - model) * (eLst - model);
        const double x[3] = {static_cast<double>(zone), ut, 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                fit[i][j] += x[i] * x[j];
            fit[i][3] += x[i] * eLst;
        }

        // Altitude and azimuth: against the true hour angle, and (the
        // horizon stage alone) against the program's own sidereal time.
        double azRef = 0, altRef = 0, azOwn = 0, altOwn = 0;
        eraHd2ae((last - ra) * 15.0 * ERFA_DD2R, dec * ERFA_DD2R, lat * ERFA_DD2R, &azRef, &altRef);
        eraHd2ae((lst - ra) * 15.0 * ERFA_DD2R, dec * ERFA_DD2R, lat * ERFA_DD2R, &azOwn, &altOwn);
        alt.Add((record.altitudeDeg - altRef * ERFA_DR2D) * 60.0);
        altStage.Add((record.altitudeDeg - altOwn * ERFA_DR2D) * 60.0);
        const double eAz = DegreeDiff(record.azimuthDeg, azRef * ERFA_DR2D) * 60.0;
        const double eAzStage = DegreeDiff(record.azimuthDeg, azOwn * ERFA_DR2D) * 60.0;
        az.Add(eAz), azStage.Add(eAzStage);
        if (altRef * ERFA_DR2D <= 89.0)
            azLow.Add(eAz);
        if (altOwn * ERFA_DR2D <= 89.0)
            azStageLow.Add(eAzStage);

        // The same moment typed as universal time in zone 0, the longitude
        // signed and the day lowered by UT/24, so that the Julian day is that
        // of 0 h UT.  (A UT of exactly 0 counts as 24 h there: left out.)
        if (ut == 0.0)
            continue;
        TextIO uio = io;
        uio.texts[2] = Text(day + shift - ut / 24.0, 9);
        uio.texts[3] = Text(static_cast<int>(hour - zone - 24.0 * shift));
        uio.texts[5] = "0";
        uio.texts[7] = Text(east, 4);
        if (!Run(utRecord, uio)) {
            ++failures;
            continue;
        }
        utLst.Add(HourDiffSeconds(utRecord.localSidereal, last));
        utAlt.Add((utRecord.altitudeDeg - altRef * ERFA_DR2D) * 60.0);
        if (altRef * ERFA_DR2D <= 89.0)
            utAzLow.Add(DegreeDiff(utRecord.azimuthDeg, azRef * ERFA_DR2D) * 60.0);
    }

    // Solve the 3 x 3 normal equations: elimination, then back substitution.
    for (int i = 0; i < 3; ++i)
        for (int r = i + 1; r < 3; ++r)
            for (int c = 3; c >= i; --c)
                fit[r][c] -= fit[r][i] / fit[i][i] * fit[i][c];
    double coef[3] = {};
    for (int i = 2; i >= 0; --i) {
        coef[i] = fit[i][3];
        for (int c = i + 1; c < 3; ++c)
            coef[i] -= fit[i][c] * coef[c];
        coef[i] /= fit[i][i];
    }

    std::printf("tavik-accuracy: %ld samples (seed %llu), %ld completed, %ld stopped with an error\n", samples,
                static_cast<unsigned long long>(seed), done, failures);
    std::printf("dates 1900-2100, zones -12..14, latitude -89..89, objects uniform on the sky\n");
    Header("Local sidereal time, error in seconds of time");
    lstApparent.Print("program vs apparent (ERFA GAST 2006A)");
    lstMean.Print("program vs mean (ERFA GMST 2006)");
    lstReplica.Print("check: method formula in double vs program");
    lstAtInstant.Print("polynomial at the UT instant, vs apparent");
    lstMoved.Print("polynomial at local clock on UT date, vs app.");
    lstTextbookApparent.Print("polynomial at 0 h UT (textbook), vs apparent");
    lstTextbookMean.Print("polynomial at 0 h UT (textbook), vs mean");
    lstResidual.Print("program minus drift term, vs apparent");
    std::printf("  drift term = %.8f h/day x (program's Julian day - Julian day at 0 h UT of the UT date)\n",
                kSiderealDrift);
    std::printf("  share of the mean square error explained by the drift term: %.4f%%\n",
                100.0 * (1.0 - residualSquares / sumSquares));
    std::printf("  least squares: error = %.4f s x zone + %.4f s x UT(h) %+.4f s  (9.8565 s/h = drift / 24)\n",
                coef[0], coef[1], coef[2]);
    std::printf("  UT date differs from the local date in %.2f%% of the samples\n",
                100.0 * static_cast<double>(crossings) / static_cast<double>(std::max(done, 1L)));
    Header("Date not moved: program minus 'polynomial at local clock on UT date' (s)");
    movedLater.Print("UT date is the next day (zone < 0)");
    movedEarlier.Print("UT date is the day before (zone > 0)");
    Header("Altitude, error in arc minutes");
    alt.Print("program vs ERFA (true hour angle)");
    altStage.Print("horizon stage alone (program's own LST)");
    Header("Azimuth, error in arc minutes (difference modulo 360)");
    az.Print("program vs ERFA, all");
    azLow.Print("program vs ERFA, altitude <= 89 deg");
    azStage.Print("horizon stage alone, all");
    azStageLow.Print("horizon stage alone, altitude <= 89 deg");
    Header("Universal time typed in zone 0, day lowered by UT/24 (s of time; arc minutes)");
    utLst.Print("sidereal time vs apparent");
    utAlt.Print("altitude");
    utAzLow.Print("azimuth, altitude <= 89 deg");
    return failures == 0 ? 0 : 1;
}
