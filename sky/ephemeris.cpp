/*
 * Maps a file of Chebyshev coefficients read-only and turns it into positions and velocities in au
 * and au/day. Open checks the header and the size once, so that the const evaluation methods can
 * index the mapping without further checks. Item picks the record and sub-interval for an instant
 * and sums the series there; EarthAndMoon and Earth combine several Item results. After Open
 * nothing in the object changes, and the mapping lasts until the last shared_ptr lets go.
 */
#include "sky/ephemeris.h"

#include <erfa.h>
#include <erfam.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tables/slow_terms.h"

#ifndef TAVIK_DATA_DIR
// No trailing slash: DefaultPath puts one in before the file name.
#define TAVIK_DATA_DIR "/usr/share/tavik"
#endif

namespace tavik {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'I', 'K', 'E', 'P', 'H'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 256;
constexpr std::uint32_t kMaxCoefficients = 32;
constexpr const char* kFileName = "de405.eph";

// Copying the bytes avoids an unaligned or type-punned read. No bounds check: Open makes sure
// beforehand that the whole header is there.
template <class T>
T Field(const unsigned char* bytes, std::size_t at) noexcept
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

// The series sum c[k] T_k(x) and its derivative with respect to x, by
// Clenshaw's recurrence.
void Chebyshev(const double* c, std::uint32_t n, double x, double& value, double& derivative) noexcept
{
    // Needs n >= 1, which Open enforces. With c = {1, 2, 3} and x = 0.5 the loop leaves b1 = 5, b2
    // = 3, d1 = 6, d2 = 0, giving value 0.5 and derivative 8. With n = 1 the loop is skipped and
    // the result is c[0] with derivative 0.
    double b1 = 0.0, b2 = 0.0;  // the value's recurrence
    double d1 = 0.0, d2 = 0.0;  // its derivative
    const double twoX = 2.0 * x;
    for (std::uint32_t k = n; k-- > 1;) {
        const double b = twoX * b1 - b2 + c[k];
        // The recurrence for b differentiated by x, hence the extra 2 b1; it must use b1 before
        // the shift below overwrites it.
        const double d = twoX * d1 - d2 + 2.0 * b1;
        b2 = b1;
        b1 = b;
        d2 = d1;
        d1 = d;
    }
    value = x * b1 - b2 + c[0];
    derivative = x * d1 - d2 + b1;
}

}  // namespace

const char* EphemerisSourceName(EphemerisSource source)
{
    return source == EphemerisSource::De405 ? "de405" : "erfa";
}

std::shared_ptr<const Ephemeris> Ephemeris::Open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    // The minimum size lets the header be read from the mapping before its own size fields have
    // been checked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(kHeaderBytes)) {
        ::close(fd);
        error = "'" + path + "' is not an ephemeris file";
        return nullptr;
    }
    const auto bytes = static_cast<std::size_t>(info.st_size);
    // The mapping stays valid after its descriptor is closed.
    void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        error = "cannot map '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used. Handing over the mapping before
    // the checks means each failing return below unmaps it through the destructor.
    std::shared_ptr<Ephemeris> out(new Ephemeris);
    out->map_ = map;
    out->mapBytes_ = bytes;

    const auto* head = static_cast<const unsigned char*>(map);
    const auto bad = [&](const char* what) {
        error = "'" + path + "' is not a usable ephemeris file (" + what + ")";
        return nullptr;
    };
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return bad("no TAVIKEPH header");
    if (Field<std::uint32_t>(head, 8) != kVersion)
        return bad("unknown format version");
    out->first_ = Field<double>(head, 16);
    out->step_ = Field<double>(head, 24);
    out->records_ = Field<std::uint32_t>(head, 32);
    out->width_ = Field<std::uint32_t>(head, 36);
    out->au_ = Field<double>(head, 40);
    out->earthMoonRatio_ = Field<double>(head, 48);
    // Written as a negated conjunction so that a NaN in a field fails its comparison and is
    // rejected. The bound on width_ also keeps the size product below within 64 bits.
    if (!(std::isfinite(out->first_) && out->step_ > 0.0 && out->step_ < 1e4 && out->au_ > 1e8 &&
          out->au_ < 1e9 && out->earthMoonRatio_ > 1.0 && out->earthMoonRatio_ < 1e3 && out->records_ > 0 &&
          out->width_ > 0 && out->width_ < (1u << 20)))
        return bad("header out of range");
    for (int k = 0; k < kItems; ++k) {
        Layout& item = out->layout_[k];
        item.start = Field<std::uint32_t>(head, 56 + 12 * static_cast<std::size_t>(k));
        item.coefficients = Field<std::uint32_t>(head, 60 + 12 * static_cast<std::size_t>(k));
        item.intervals = Field<std::uint32_t>(head, 64 + 12 * static_cast<std::size_t>(k));
        // The sum is taken in 64 bits so that a huge start cannot wrap round and pass. The factor
        // 3 is for x, y and z.
        if (item.coefficients == 0 || item.coefficients > kMaxCoefficients || item.intervals == 0 ||
            item.intervals > 64 ||
            std::uint64_t{item.start} + 3ull * item.coefficients * item.intervals > out->width_)
            return bad("item layout out of range");
    }
    // Exact equality guarantees that the last record is complete, which Item relies on when it
    // clamps to records_ - 1.
    if (bytes != kHeaderBytes + std::size_t{out->records_} * out->width_ * sizeof(double))
        return bad("size does not match its header");
    // The mapping starts on a page boundary and the header is 256 bytes, so the doubles are
    // aligned.
    out->coefficients_ = reinterpret_cast<const double*>(head + kHeaderBytes);
    return out;
}

std::string Ephemeris::DefaultPath()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        // For example /opt/t/bin/tavik-calc gives /opt/t/share/tavik/de405.eph.
        const std::filesystem::path beside = program.parent_path().parent_path() / "share" / "tavik" / kFileName;
        if (std::filesystem::is_regular_file(beside, failed))
            return beside.string();
    }
    // Returned without checking that it exists; Open reports the failure.
    return std::string(TAVIK_DATA_DIR) + "/" + kFileName;
}

std::shared_ptr<const Ephemeris> Ephemeris::OpenInstalled(std::string& error)
{
    return Open(DefaultPath(), error);
}

std::string Ephemeris::MissingNote(const char* program, const std::string& error)
{
    return std::string(program) + ": the bodies come from ERFA's theories (no DE405: " + error +
           "); installing casacore-data-jpl-de405 brings DE405\n";
}

Ephemeris::~Ephemeris()
{
    if (map_ != nullptr)
        ::munmap(const_cast<void*>(map_), mapBytes_);
}

bool Ephemeris::Covers(double tt1, double tt2) const noexcept
{
    // Subtracting the large epoch first preserves the digits of the small part. A NaN fails both
    // comparisons and is not covered. The one-day margin also absorbs the milliseconds between TT
    // and the records' TDB.
    const double days = (tt1 - first_) + tt2;
    return days >= 1.0 && days <= step_ * static_cast<double>(records_) - 1.0;
}

void Ephemeris::Item(EphemerisItem item, double tdb1, double tdb2, double pv[2][3]) const noexcept
{
    const Layout& layout = layout_[static_cast<int>(item)];
    // With 32-day records of 4 sub-intervals, day 77 falls in record 2; (77 - 64) / 8 = 1.625
    // selects sub-interval 1 at 0.625, so x = 0.25. An instant before the span is held at its
    // start.
    double days = (tdb1 - first_) + tdb2;
    if (!(days > 0.0))
        days = 0.0;  // also a NaN
    double index = std::floor(days / step_);
    // The very end of the span would give index records_, one past the last record; clamped, it is
    // evaluated at x = 1 of the last sub-interval.
    if (index > static_cast<double>(records_ - 1))
        index = static_cast<double>(records_ - 1);
    const auto record = static_cast<std::size_t>(index);
    const double length = step_ / layout.intervals;
    double within = (days - index * step_) / length;
    double interval = std::floor(within);
    if (interval > layout.intervals - 1.0)
        interval = layout.intervals - 1.0;
    within -= interval;  // 0..1, beyond it when extrapolating
    const double x = 2.0 * within - 1.0;
    const double* c = coefficients_ + record * width_ + layout.start +
                      static_cast<std::size_t>(interval) * 3 * layout.coefficients;
    const double toAu = 1.0 / au_;
    // The chain rule: x runs over 2 units in `length` days, so d/dx times 2 / length is a rate per
    // day.
    const double rate = 2.0 / length * toAu;
    for (int i = 0; i < 3; ++i) {
        double value, derivative;
        Chebyshev(c + static_cast<std::size_t>(i) * layout.coefficients, layout.coefficients, x, value, derivative);
        pv[0][i] = value * toAu;
        pv[1][i] = derivative * rate;
    }
}

void Ephemeris::EarthAndMoon(double tdb1, double tdb2, double earth[2][3], double moon[2][3]) const noexcept
{
    double barycentre[2][3], geocentric[2][3];
    Item(EphemerisItem::EarthMoon, tdb1, tdb2, barycentre);
    Item(EphemerisItem::GeocentricMoon, tdb1, tdb2, geocentric);
    // The barycentre lies this fraction of the way from the Earth to the Moon: a ratio of 81.3
    // gives 1 / 82.3, about 0.012.
    const double earthShare = 1.0 / (1.0 + earthMoonRatio_);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            earth[k][i] = barycentre[k][i] - geocentric[k][i] * earthShare;
            if (moon != nullptr)
                moon[k][i] = earth[k][i] + geocentric[k][i];
        }
}

void Ephemeris::Earth(double tdb1, double tdb2, double heliocentric[2][3], double barycentric[2][3]) const noexcept
{
    double sun[2][3];
    // Fills `barycentric` first, since the subtraction below reads it back; neither output may be
    // null.
    EarthAndMoon(tdb1, tdb2, barycentric, nullptr);
    Item(EphemerisItem::Sun, tdb1, tdb2, sun);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            heliocentric[k][i] = barycentric[k][i] - sun[k][i];
}

double Ephemeris::TdbMinusTt(double tt1, double tt2) noexcept
{
    double seconds;
    // The table fills `seconds` only for instants it holds. The zeros passed to eraDtdb place the
    // observer at the geocentre, so its site terms vanish.
    if (!TabulatedTdbMinusTt(tt1, tt2, seconds))
        seconds = eraDtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0);
    return seconds / ERFA_DAYSEC;
}

}  // namespace tavik
