/*
 * Turns one row of field texts into an output line of observed-place columns, with ERFA for
 * objects given by angles and the sky library for bodies. AppendIfRepeated tries the raw line as a
 * shortcut; Append compares the row's texts with the kept instant and the kept objects, parses
 * just what is new, and hands the angles to AppendObserved or the body to AppendBody. The prepared
 * instant, its column texts and the object cache persist from row to row, so both writers need an
 * instant that Append has prepared, and the calls on one PreciseRows must not overlap.
 */
#include "batch/precise.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "calc/constants.h"
#include "calc/driver.h"
#include "calc/exceptions.h"
#include "calc/numtext.h"
#include "batch/rowfields.h"

namespace tavik {

using sky::PickeringAirmass;
using sky::ToQuasiJulianDate;

namespace {

// Divides a row in two: the fields before this index give the instant and site, those from it on
// give the object. The cache lookups and the range passed to ReadRowNumbers both rely on that
// order.
constexpr std::size_t kRaHours = IndexOf(Field::RaHours);

// This is 12 / pi, so an angle of pi / 2 radians is written as 6 hours.
constexpr double kHoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

// Returns false for an empty text and leaves `value` as it was, so the caller decides what a
// missing field means. A number that is infinite as a double raises EOverflow, and a text that is
// no number raises the EConvertError of ReadNumberText.
bool ReadField(std::string_view text, NumberFormat format, double& value)
{
    if (text.empty())
        return false;
    value = static_cast<double>(ReadNumberText(text, format));
    if (std::isinf(value))
        throw EOverflow();
    return true;
}

// Splits a date into the Julian day of its midnight (`utc1`) and the part of the day gone by. For
// 2000 January 1.5 eraCal2jd gives 2400000.5 and 51544, so utc1 is 2451544.5 and dayFraction is
// 0.5. Kept apart, the fraction does not lose digits to the large day number. The range checks
// must stay ahead of the casts to int, because converting a double outside the range of int is
// undefined.
void DateToJulianDay(double year, double month, double day, NumberFormat format, double& utc1, double& dayFraction)
{
    const auto Num = [format](double value) { return FloatToStr(value, format); };
    if (year != std::floor(year))
        throw FieldError("year " + Num(year) + " is not a whole number");
    if (month != std::floor(month))
        throw FieldError("month " + Num(month) + " is not a whole number");
    if (year < -4799.0)
        throw FieldError("year " + Num(year) + " is before -4799, the first year ERFA accepts");
    if (year > static_cast<double>(std::numeric_limits<int>::max()))
        throw FieldError("year " + Num(year) + " is beyond the years ERFA accepts");
    if (month < 1.0 || month > 12.0)
        throw FieldError("month " + Num(month) + " is not a month (1 to 12)");
    const double whole = std::floor(day);
    const auto notADay = [&] {
        return FieldError("day " + Num(day) + " is not a day of month " + Num(month) + " of " + Num(year));
    };
    // Written negated so that NaN is refused as well. The bound of 31 is a coarse one that makes
    // the cast valid; the month's real length is left to eraCal2jd, so February 30 passes here and
    // comes back as status -3.
    if (!(whole >= 1.0 && whole <= 31.0))
        throw notADay();

    double djm0 = 0.0, djm = 0.0;
    const int status =
        eraCal2jd(static_cast<int>(year), static_cast<int>(month), static_cast<int>(whole), &djm0, &djm);
    if (status == -3)
        throw notADay();
    if (status != 0)  // the checks above leave ERFA nothing else to refuse
        throw FieldError("year " + Num(year) + " month " + Num(month) + " is not a date ERFA accepts");
    utc1 = djm0 + djm;
    dayFraction = day - whole;
}

// The zone's bound is exclusive and the latitude's inclusive: a zone of 24 hours is refused, a
// pole at 90 degrees is accepted. Both tests are negated so that NaN fails them.
void CheckSite(double zone, double latitude, NumberFormat format)
{
    const auto Num = [format](double value) { return FloatToStr(value, format); };
    if (!(std::fabs(zone) < 24.0))
        throw FieldError("zone " + Num(zone) + " is not a time zone (more than -24 and less than 24 hours)");
    if (!(std::fabs(latitude) <= 90.0))
        throw FieldError("latitude " + Num(latitude) + " is not a latitude (-90 to 90 degrees)");
}

// Tests the sum and not the single parts: 89 degrees 30 minutes gives 89.5 and passes, 90 degrees
// 30 minutes gives 90.5 and is refused.
void CheckDeclination(double degrees, NumberFormat format)
{
    const auto Num = [format](double value) { return FloatToStr(value, format); };
    if (!(std::fabs(degrees) <= 90.0))
        throw FieldError("declination " + Num(degrees) +
                         " (its three parts added) is not a declination (-90 to 90 degrees)");
}


// When the format's separator is not '.', a text with a '.' in it is tried in the default form
// first, so a user with ',' can write 1.5 as well as 1,5. If that fails, the text is read again in
// the user's format, and the exception that leaves the function comes from this second reading.
ext ReadNumberText(std::string_view text, NumberFormat format)
{
    if (format.decimalSeparator != '.' && text.find('.') != std::string_view::npos) {
        try {
            return StrToFloat(text, NumberFormat{});
        } catch (const EConvertError&) {
            // Neither form: the text's own message below.
        }
    }
    return StrToFloat(text, format);
}

// Reports a bad number by its result instead of an exception. `value` keeps its old content when
// the text does not convert, but is already overwritten when the number turns out infinite or NaN,
// so it is meaningful only after true.
bool ReadOptionNumber(std::string_view text, NumberFormat format, double& value)
{
    try {
        value = static_cast<double>(ReadNumberText(text, format));
    } catch (const EConvertError&) {
        return false;
    }
    return std::isfinite(value);
}

PreciseColumns DefaultPreciseColumns()
{
    // The three instant columns stand first, so the constructor counts them as the lead and their
    // texts are copied as one prepared block for each row of the same instant.
    return {PreciseColumn::JulianDay, PreciseColumn::Days, PreciseColumn::SiderealTime, PreciseColumn::Altitude,
            PreciseColumn::Azimuth};
}

bool ReadPreciseColumns(std::string_view list, PreciseColumns& columns, std::string& unknown)
{
    return ReadColumnNames(list, kPreciseColumnNames, columns, unknown);
}


namespace {

// These columns depend on the instant and site, not on the object. Their enumerator values also
// index instantColumnTexts_, which Append fills with the Julian day at 0, the days at 1 and the
// sidereal time at 2, so the enumerators and those indexes must change together.
bool IsInstantColumn(PreciseColumn column) noexcept
{
    return column == PreciseColumn::JulianDay || column == PreciseColumn::Days ||
           column == PreciseColumn::SiderealTime;
}

// The text of `count` fields when they lie in one text, one after another,
// a TAB apart (a line's fields): their texts joined by TABs.  A view
// without data otherwise.
std::string_view OneText(const std::string_view* fields, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].data() == nullptr)
            return {};
        // The order of the two tests matters: the byte at a field's end is read only once the next
        // field is found to start right behind it.
        if (i + 1 < count &&
            (fields[i + 1].data() != fields[i].data() + fields[i].size() + 1 || fields[i].end()[0] != '\t'))
            return {};
    }
    return std::string_view(fields[0].data(),
                            static_cast<std::size_t>(fields[count - 1].end() - fields[0].begin()));
}

// The texts of `count` fields joined by TABs, into `joined`.
void JoinTexts(const std::string_view* fields, std::size_t count, std::string& joined)
{
    joined.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            joined += '\t';
        joined += fields[i];
    }
}

// Whether `count` fields have the texts kept as `joined` (their texts
// joined by TABs) and `sizes` (their lengths: a TAB inside a field could
// make two different rows join alike).
template <typename Size>
bool SameTexts(const std::string_view* fields, std::size_t count, const char* joined, const Size* sizes) noexcept
{
    // Starts with the TABs between the fields: three fields of 4, 1 and 2 characters make 2 + 7 =
    // 9 joined bytes.
    std::size_t length = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].size() != sizes[i])
            return false;
        length += fields[i].size();
    }
    const std::string_view one = OneText(fields, count);
    if (one.data() != nullptr)
        return std::memcmp(one.data(), joined, length) == 0;
    // Fields lying in different places are compared one by one, stepping over each field and its
    // TAB in `joined`. Empty fields skip memcmp because their data pointer may be null.
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].size() != 0 && std::memcmp(fields[i].data(), joined, fields[i].size()) != 0)
            return false;
        joined += fields[i].size() + 1;
    }
    return true;
}

// A hash of a key's bytes, eight at a time.
std::uint64_t HashText(std::string_view text) noexcept
{
    // The length goes into the seed because the last bytes are padded with zeros: without it,
    // texts differing only in trailing zero bytes would hash alike. Equal hashes are just a hint,
    // and FindObject still compares the texts.
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
    std::size_t k = 0;
    for (; k + 8 <= text.size(); k += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes from an address that need not be aligned.
        std::memcpy(&word, text.data() + k, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    if (k < text.size())
        std::memcpy(&tail, text.data() + k, text.size() - k);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

}  // namespace

PreciseRows::PreciseRows(const PreciseSettings& settings, NumberFormat format, PreciseColumns columns, RowRules rules,
                         std::shared_ptr<const Ephemeris> bodies)
    : place_(settings), format_(format), columns_(std::move(columns)), rules_(rules), bodies_(std::move(bodies))
{
    // Only the unbroken run at the front counts: for JulianDay, Altitude, Days the lead is 1, and
    // Days is written later by the column loops. The loops here read columns_, since the parameter
    // has been moved from.
    while (instantLead_ < columns_.size() && IsInstantColumn(columns_[instantLead_]))
        ++instantLead_;
    // Decides which call AppendObserved makes. Altitude, azimuth and airmass come from the plain
    // Observe; a single column of this group switches every row to ObserveEquatorial.
    for (const PreciseColumn column : columns_)
        equatorial_ = equatorial_ || column == PreciseColumn::HourAngle || column == PreciseColumn::RightAscension ||
                      column == PreciseColumn::Declination || column == PreciseColumn::ParallacticAngle;
}

PreciseRows::~PreciseRows() = default;

// Tries the object after the last one used, then the last one again, then the hash table. When it
// returns null, `key` and `hash` are set and ready for KeepObject; when one of the first two
// guesses succeeds they stay untouched. `key` may view objectKey_, and the returned pointer points
// into objects_, so neither outlives a change to those members.
const PreciseRows::KnownObject* PreciseRows::FindObject(const RowTexts& fields, std::string_view& key,
                                                        std::uint64_t& hash)
{
    const std::string_view* const objectFields = fields.data() + kRaHours;
    const auto matches = [&](std::size_t index) {
        const KnownObject& object = objects_[index];
        return SameTexts(objectFields, kObjectFields, objectTexts_.data() + object.textStart, object.sizes.data());
    };
    if (!objects_.empty()) {
        // Rows that repeat the same list of objects are found without hashing: with three objects
        // kept and the last one at index 2, the next guess wraps round to 0.
        const std::size_t next = lastObject_ + 1 < objects_.size() ? lastObject_ + 1 : 0;
        if (matches(next)) {
            lastObject_ = next;
            return &objects_[next];
        }
        if (matches(lastObject_))
            return &objects_[lastObject_];
    }
    key = OneText(objectFields, kObjectFields);
    if (key.data() == nullptr) {
        JoinTexts(objectFields, kObjectFields, objectKey_);
        key = objectKey_;
    }
    hash = HashText(key);
    // Open addressing with linear probing: a slot holds an index plus one, and 0 marks a free slot
    // that ends the search. The mask needs kObjectSlots to be a power of two, and the loop needs
    // at least one free slot to end on a miss.
    for (std::size_t slot = hash & (kObjectSlots - 1); objectSlots_[slot] != 0; slot = (slot + 1) & (kObjectSlots - 1)) {
        const std::size_t index = objectSlots_[slot] - 1;
        if (matches(index)) {
            lastObject_ = index;
            return &objects_[index];
        }
    }
    return nullptr;
}

// Stores an object's angles under its texts. It expects the key and hash of a FindObject call that
// has just missed, and does not check for duplicates itself.
void PreciseRows::KeepObject(const RowTexts& fields, std::string_view key,
                             std::uint64_t hash, double rc, double dc)
{
    KnownObject object{};
    for (std::size_t i = 0; i < kObjectFields; ++i) {
        const std::size_t size = fields[kRaHours + i].size();
        // Lengths are kept in 16 bits; a longer text would be cut short and could then match a
        // different row.
        if (size > std::numeric_limits<std::uint16_t>::max())
            return;  // not kept: read again each time
        object.sizes[i] = static_cast<std::uint16_t>(size);
    }
    // A full cache is emptied as a whole instead of dropping single entries. The three containers
    // must be cleared together, because the slots hold indexes into objects_ and the objects hold
    // offsets into objectTexts_. The second test keeps those offsets within 32 bits.
    if (objects_.size() >= kObjectsKept || objectTexts_.size() + key.size() > std::numeric_limits<std::uint32_t>::max()) {
        objects_.clear();
        objectTexts_.clear();
        std::fill(objectSlots_.begin(), objectSlots_.end(), 0u);
    }
    object.textStart = static_cast<std::uint32_t>(objectTexts_.size());
    object.textLength = static_cast<std::uint32_t>(key.size());
    object.rc = rc;
    object.dc = dc;
    objectTexts_ += key;
    objects_.push_back(object);
    std::size_t slot = hash & (kObjectSlots - 1);
    while (objectSlots_[slot] != 0)
        slot = (slot + 1) & (kObjectSlots - 1);
    // Taken after push_back, the size is the new object's index plus one, which is the form
    // FindObject expects.
    objectSlots_[slot] = static_cast<std::uint32_t>(objects_.size());
    lastObject_ = objects_.size() - 1;
}

// The observed place of an object at the kept instant and site, and the
// row's texts appended to `out`.
bool PreciseRows::AppendObserved(double rc, double dc, std::string& out)
{
    ObservedDirection place;
    if (equatorial_)
        place_.ObserveEquatorial(rc, dc, place);
    else
        place_.Observe(rc, dc, place.altitude, place.azimuth);
    // Tested before anything of the row is written, so a failed place leaves just the error text
    // in `out`.
    if (!std::isfinite(place.altitude) || !std::isfinite(place.azimuth) || !std::isfinite(place.hourAngle) ||
        !std::isfinite(place.declination)) {
        // Values ERFA takes but cannot make a place of (a height of
        // 1e300 m puts the observer beyond the speed of light).
        out += "error: no observed place for these values";
        return false;
    }
    // The row's texts in one piece: the kept instant columns, then each
    // column's text (a number has at most kMaxNumberText characters).
    const std::size_t room = instantResults_.size() + columns_.size() * (kMaxNumberText + 1);
    if (rowText_.size() < room)
        rowText_.resize(room);
    char* const begin = rowText_.data();
    char* to = begin;
    if (!instantResults_.empty()) {
        std::memcpy(to, instantResults_.data(), instantResults_.size());
        to += instantResults_.size();
    }
    // No TAB goes before the first column here, since instantResults_ already ends with one.
    // Altitude and azimuth arrive from place_ in degrees and are written as they are, while the
    // other angles are in radians and need converting.
    for (std::size_t k = instantLead_; k < columns_.size(); ++k) {
        if (k != instantLead_)
            *to++ = '\t';
        switch (columns_[k]) {
        case PreciseColumn::JulianDay:
        case PreciseColumn::Days:
        case PreciseColumn::SiderealTime: {
            const std::string& text = instantColumnTexts_[static_cast<std::size_t>(columns_[k])];
            std::memcpy(to, text.data(), text.size());
            to += text.size();
            break;
        }
        case PreciseColumn::Altitude:
            to = FloatToChars(place.altitude, to, format_);
            break;
        case PreciseColumn::Azimuth:
            to = FloatToChars(place.azimuth, to, format_);
            break;
        case PreciseColumn::HourAngle:
            to = FloatToChars(place.hourAngle * kHoursPerRadian, to, format_);
            break;
        case PreciseColumn::RightAscension:
            to = FloatToChars(place.rightAscension * kHoursPerRadian, to, format_);
            break;
        case PreciseColumn::Declination:
            to = FloatToChars(place.declination * ERFA_DR2D, to, format_);
            break;
        case PreciseColumn::ParallacticAngle:
            to = FloatToChars(eraHd2pa(place.hourAngle, place.declination, latitude_) * ERFA_DR2D, to, format_);
            break;
        case PreciseColumn::Airmass:
            // Below the horizon the airmass column stays empty, but its TAB is already written, so
            // the columns after it keep their positions.
            if (place.altitude >= 0.0)
                to = FloatToChars(PickeringAirmass(place.altitude), to, format_);
            break;
        }
    }
    if (instantLead_ == columns_.size() && to != begin)
        --to;  // the TAB after the last instant column
    out.append(begin, static_cast<std::size_t>(to - begin));
    return true;
}

// A body's observed place at the kept instant and site, through the sky
// library (its ephemeris, the settings' Earth orientation and weather).
bool PreciseRows::AppendBody(Body body, std::string& out)
{
    const PreciseSettings& settings = place_.Settings();
    // Built when the first body row arrives, so that runs without bodies do not pay for it, and
    // then kept for the later ones.
    if (!bodySky_)
        bodySky_ = std::make_unique<sky::Sky>(
            sky::Orientation{settings.earthOrientation, {settings.dut1, 0.0, 0.0}}, bodies_);
    sky::Site site;
    site.latitude = latitude_;
    site.longitude = elong_;
    site.height = settings.height;
    site.weather = sky::Weather{settings.pressure, settings.temperature, settings.humidity, settings.wavelength};
    const sky::Result<sky::Place> result = bodySky_->Observe(site, body, sky::Instant{utc1_, utc2_});
    if (!result) {
        out += "error: ";
        out += result.error().message;
        return false;
    }
    const sky::Place& p = *result;
    out += instantResults_;
    // The same column layout as in AppendObserved, but sky::Place gives altitude and azimuth in
    // radians too, so here they are converted to degrees.
    for (std::size_t k = instantLead_; k < columns_.size(); ++k) {
        if (k != instantLead_)
            out += '\t';
        switch (columns_[k]) {
        case PreciseColumn::JulianDay:
        case PreciseColumn::Days:
        case PreciseColumn::SiderealTime:
            out += instantColumnTexts_[static_cast<std::size_t>(columns_[k])];
            break;
        case PreciseColumn::Altitude:
            AppendFloatText(p.altitude * ERFA_DR2D, format_, out);
            break;
        case PreciseColumn::Azimuth:
            AppendFloatText(p.azimuth * ERFA_DR2D, format_, out);
            break;
        case PreciseColumn::HourAngle:
            AppendFloatText(p.hourAngle * kHoursPerRadian, format_, out);
            break;
        case PreciseColumn::RightAscension:
            AppendFloatText(p.rightAscension * kHoursPerRadian, format_, out);
            break;
        case PreciseColumn::Declination:
            AppendFloatText(p.declination * ERFA_DR2D, format_, out);
            break;
        case PreciseColumn::ParallacticAngle:
            AppendFloatText(p.parallacticAngle * ERFA_DR2D, format_, out);
            break;
        case PreciseColumn::Airmass:
            // NaN means there is no airmass to show; the field is left empty with its TAB in
            // place.
            if (!std::isnan(p.airmass))
                AppendFloatText(p.airmass, format_, out);
            break;
        }
    }
    if (instantLead_ == columns_.size() && !out.empty() && out.back() == '\t')
        out.pop_back();  // the TAB after the last instant column
    return true;
}

// A shortcut on the raw bytes of a line, before it is split into fields. False means that `out`
// and `completed` are untouched and the line has to go the normal way through Append. True means
// the line has been answered, with `completed` telling whether by results or by an error.
bool PreciseRows::AppendIfRepeated(std::string_view line, std::string& out, bool& completed)
{
    // The line is the kept instant's texts, a TAB and a kept object's texts
    // (all of them numbers, so without a TAB inside): it has the fourteen
    // fields of that instant and object, and their results.
    const std::size_t instantLength = instantTexts_.size();
    if (!haveInstant_ || objects_.empty() || line.size() <= instantLength || line[instantLength] != '\t' ||
        std::memcmp(line.data(), instantTexts_.data(), instantLength) != 0)
        return false;
    const std::string_view rest = line.substr(instantLength + 1);
    // Just the two likeliest objects are tried, without the hash table; a line naming another kept
    // object is still found by FindObject.
    const std::size_t next = lastObject_ + 1 < objects_.size() ? lastObject_ + 1 : 0;
    for (const std::size_t index : {next, lastObject_}) {
        const KnownObject& object = objects_[index];
        if (rest.size() == object.textLength &&
            std::memcmp(rest.data(), objectTexts_.data() + object.textStart, rest.size()) == 0) {
            lastObject_ = index;
            completed = AppendObserved(object.rc, object.dc, out);
            return true;
        }
    }
    return false;
}

bool PreciseRows::Process(const RowTexts& fields, std::string& out)
{
    out.clear();
    return Append(fields, out);
}

bool PreciseRows::Process(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
{
    return Process(RowOf(fields), out);
}

bool PreciseRows::Append(const std::array<std::string_view, kPreciseFieldCount>& fields, std::string& out)
{
    return Append(RowOf(fields), out);
}

RowTexts RowOf(const std::array<std::string_view, kPreciseFieldCount>& fields)
{
    // The braces make every field empty first, so the fields beyond the fourteen copied ones read
    // as not given, and Append sees no space motion.
    RowTexts row{};
    std::copy(fields.begin(), fields.end(), row.begin());
    return row;
}

// Appends the row's results and returns true, or appends an error line and returns false; a
// conversion error is thrown on to the caller instead. Text that was in `out` before the call is
// kept in each case.
bool PreciseRows::Append(const RowTexts& fields, std::string& out)
{
    const std::size_t start = out.size();
    try {
        const bool sameInstant =
            haveInstant_ && SameTexts(fields.data(), kInstantFields, instantTexts_.data(), instantSizes_.data());

        // An object met lately (a plan has the same objects at every
        // instant) keeps the angles its texts gave.
        // Rows with a space motion are read every time.
        bool motionTexts = false;
        for (std::size_t i = kInputCount; i < kRowFieldCount; ++i)
            motionTexts = motionTexts || !fields[i].empty();
        std::string_view objectKey;
        std::uint64_t objectHash = 0;
        // A space motion makes the angles depend on the instant, so angles kept from one row would
        // be wrong at another.
        const KnownObject* const known = motionTexts ? nullptr : FindObject(fields, objectKey, objectHash);
        const bool knownObject = known != nullptr;

        RowNumbers numbers;
        // Limits the parsing to what is new. A kept instant moves the start to RaHours and a known
        // object moves the end there, so a row with both has an empty range and no number is read.
        if (!ReadRowNumbers(fields, format_, sameInstant ? Field::RaHours : Field::Year,
                            knownObject ? Field::RaHours : kAfterLastField, rules_, numbers)) {
            out += "error: ";
            out += kEmptyFieldMessage;
            return false;
        }

        if (!sameInstant) {
            // Cleared before the state is rebuilt and set again only at the end: if reading or
            // preparing fails halfway, the next row cannot match the old texts against a place_
            // that has already changed.
            haveInstant_ = false;
            const RowInstant row = ReadRowInstant(numbers, format_, rules_);
            double utc1 = row.jd0, utc2 = row.utc2;
            const double elong = row.elong, phi = row.phi;
            ToQuasiJulianDate(utc1, utc2, lastUtcDay_, lastUtcDayHasStep_);
            // Summed after ToQuasiJulianDate, so that the printed Julian day belongs to the same
            // two parts that Prepare receives.
            const double julianDay = utc1 + utc2;
            const int status = place_.Prepare(utc1, utc2, elong, phi);
            if (status == ObservedPlace::kNoEarthOrientation) {
                out += "error: ";
                out += place_.Settings().earthOrientation->MissingMessage(utc1, utc2);
                return false;
            }
            // Only a negative status refuses the row; a positive one lets it go on.
            if (status < 0) {
                out += "error: the instant (Julian day " + FloatToStr(julianDay, format_) +
                       ") is outside the dates ERFA accepts";
                return false;
            }
            // For utc1 = 2451544.5 and utc2 = 0.25 the Julian day is 2451544.75 and the days are
            // 3653.25.
            instantColumnTexts_[0].clear();
            AppendFloatText(julianDay, format_, instantColumnTexts_[0]);
            // From the two parts: utc1 - 2447891.5 is exact, so the days keep
            // every digit of the day fraction (julianDay - 2447891.5 would
            // carry the rounding of the Julian day, 2e-10 d).
            instantColumnTexts_[1].clear();
            AppendFloatText((utc1 - kEpochJulianDay) + utc2, format_, instantColumnTexts_[1]);
            instantColumnTexts_[2].clear();
            AppendFloatText(place_.SiderealHours(), format_, instantColumnTexts_[2]);
            instantResults_.clear();
            // Each text is followed by a TAB, the last one too; both writers count on it and drop
            // it again when no other column follows.
            for (std::size_t k = 0; k < instantLead_; ++k) {
                instantResults_ += instantColumnTexts_[static_cast<std::size_t>(columns_[k])];
                instantResults_ += '\t';
            }
            latitude_ = phi;
            utc1_ = utc1;
            utc2_ = utc2;
            elong_ = elong;
            JoinTexts(fields.data(), kInstantFields, instantTexts_);
            for (std::size_t i = 0; i < kInstantFields; ++i)
                instantSizes_[i] = fields[i].size();
            haveInstant_ = true;
        }

        double rc, dc;
        if (knownObject) {
            rc = known->rc;
            dc = known->dc;
        } else if (numbers.body) {
            // Returns ahead of KeepObject, so a body is never kept as an object with fixed angles.
            return AppendBody(*numbers.body, out);
        } else {
            const RowStar star = ReadRowStar(numbers, format_);
            rc = star.rc;
            dc = star.dc;
            // Checked before KeepObject, so a declination out of range never enters the cache, and
            // known objects need no second check.
            CheckDeclination(star.decDegrees, format_);
            const sky::Star& s = star.star;
            if (s.pmRa != 0.0 || s.pmDec != 0.0 || s.parallax != 0.0 || s.radialVelocity != 0.0) {
                // Space motion from J2000.0 to the instant (TT) and
                // parallax from the observer's barycentric place, as
                // eraAtciq applies them.
                double tt1, tt2;
                place_.PreparedTT(tt1, tt2);
                // Subtracting the epoch from the larger part first saves digits. A TT of 2455197.5
                // is 3652.5 days after J2000.0, which divided by 365.25 gives 10 years.
                const double years = ((tt1 - ERFA_DJ00) + tt2) / ERFA_DJY;
                double p[3];
                // The observer's place belongs to the prepared instant, so this must come after
                // Prepare. The const_cast is for a parameter that eraPmpx reads but need not
                // declare const.
                eraPmpx(s.ra, s.dec, s.pmRa, s.pmDec, s.parallax, s.radialVelocity, years,
                        const_cast<double*>(place_.ObserverBarycentric()), p);
                eraC2s(p, &rc, &dc);
            } else if (!motionTexts && numbers.star == nullptr) {
                // Reached only when FindObject has run and missed, so the key and hash are valid.
                // Rows with numbers.star set are left out, which keeps the cached texts to plain
                // numbers, as AppendIfRepeated assumes.
                KeepObject(fields, objectKey, objectHash, rc, dc);
            }
        }
        return AppendObserved(rc, dc, out);
    } catch (const EConvertError&) {
        // Removes what this row has appended, so the caller can write its own error line at the
        // same place.
        out.resize(start);
        throw;
    } catch (const FieldError& e) {
        out.resize(start);
        out += "error: ";
        out += e.Message();
    } catch (const Exception& e) {
        out.resize(start);
        out += "error: ";
        // Other exceptions are worded by ErrorBoxText, while the message of a FieldError above is
        // used as it stands.
        out += ErrorBoxText(e.Message());
    }
    return false;
}

}  // namespace tavik
