/*
 * Computes where stars, the Sun, the Moon and planets stand over a site, and when they rise, set,
 * culminate or cross given altitudes, on top of ERFA and an optional DE405 ephemeris. A search
 * cuts time into windows of a day; each is modelled from four prepared instants, the start before
 * it, its own and the two after, which are kept in a ring so that neighbouring windows and later
 * targets reuse them. Events and Track work through these frames, while Observe prepares its one
 * instant directly. All of them first hand the site to Use, which drops frames made for another
 * height or weather. They change the one State behind the object without a lock, so calls on the
 * same Sky must not overlap.
 */
#include "sky/sky.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "sky/search.h"

namespace tavik::sky {

namespace {

using detail::BodyNodes;
using detail::BodyWindow;
using detail::Sample;
using detail::StarWindow;
using detail::WindowFrames;
using detail::WindowSearch;

// Frames of the windows met lately: each window's start, by window index
// modulo the slots.  At least this many, and more when a request has more
// windows, so that any number of windows of one site and start stays (a
// catalogue observed over the same nights prepares each night once).
constexpr std::size_t kMinFrameSlots = 8192;

Error MakeError(ErrorCode code, std::string message, Instant at = {})
{
    return Error{code, std::move(message), at};
}

// Compares just the fields that a site can change. DUT1 and the Earth orientation table are set
// once, when the State is built, and stay the same in each copy of the settings.
bool SameSettings(const PreciseSettings& a, const PreciseSettings& b) noexcept
{
    return a.height == b.height && a.pressure == b.pressure && a.temperature == b.temperature &&
           a.humidity == b.humidity && a.wavelength == b.wavelength;
}

}  // namespace

// Rewrites a date and clock time as ERFA's quasi Julian Date, where a day with a leap second is
// 86,401 s long. utc1 must be such that utc1 plus whole days is 0 h of a date. Example: on 2016
// December 31, utc2 = 0.75 (18:00:00) becomes 64800 / 86401, about 0.749991. On other days, and
// whenever ERFA rejects the date, the values stay as they were.
void ToQuasiJulianDate(double& utc1, double& utc2, double& lastDay, bool& lastDayHasStep)
{
    // Written as a negation so that NaN leaves here too, before floor and the casts to int below.
    if (!(std::fabs(utc2) < 1e7))
        return;
    const double days = std::floor(utc2);
    const double day = utc1 + days;  // 0 h of the UTC date, exact
    // Consecutive calls mostly fall on one day, so an ordinary day costs no calendar work the
    // second time. A day with a step goes on, since its clock time must be rescaled at each call.
    // A caller's initial NaN equals no day and forces the first look.
    if (day == lastDay && !lastDayHasStep)
        return;
    int year = 0, month = 0, dayOfMonth = 0;
    double fraction = 0.0, d1 = 0.0, d2 = 0.0;
    if (eraJd2cal(day, 0.0, &year, &month, &dayOfMonth, &fraction) != 0)
        return;
    lastDay = day;
    // Noon reveals the length of the day: it is 43200 / 86400 = 0.5 exactly on an ordinary day,
    // and 43200 / 86401 on one with a leap second. The exact comparison works because 0.5 has no
    // rounding error. A date that ERFA rejects counts as having no step.
    lastDayHasStep = eraDtf2d("UTC", year, month, dayOfMonth, 12, 0, 0.0, &d1, &d2) >= 0 && d2 != 0.5;
    if (!lastDayHasStep)
        return;
    // The clock time of the UTC date, in whole hours and minutes and
    // seconds below 60 (the fraction below 1, exactly: days is its floor).
    double seconds = std::min((utc2 - days) * ERFA_DAYSEC, std::nextafter(ERFA_DAYSEC, 0.0));
    // The division can round a time just below 24 h up to 24, which ERFA would refuse as an hour;
    // the minutes are capped for the same reason.
    const int hours = std::min(static_cast<int>(seconds / 3600.0), 23);
    seconds -= 3600.0 * hours;
    const int minutes = std::min(static_cast<int>(seconds / 60.0), 59);
    // Subtracting whole hours and minutes may leave a tiny negative rest or one that reaches 60,
    // so it is held in the range from 0 to just below 60.
    seconds = std::min(std::max(seconds - 60.0 * minutes, 0.0), std::nextafter(60.0, 0.0));
    if (eraDtf2d("UTC", year, month, dayOfMonth, hours, minutes, seconds, &d1, &d2) < 0)
        return;
    utc1 = d1;
    utc2 = d2;
}


// Starts with an empty day memory, so the date is looked up at each call. No error is reported:
// values that cannot be converted come back unchanged, and it is ERFA's later checks that turn
// them down.
Instant Instant::FromDateAndClock(double date, double clock)
{
    double lastDay = std::numeric_limits<double>::quiet_NaN();
    bool lastDayHasStep = false;
    Instant instant{date, clock};
    ToQuasiJulianDate(instant.utc1, instant.utc2, lastDay, lastDayHasStep);
    return instant;
}

// Goes from calendar to quasi Julian Date in one ERFA call, so a second of 60 is accepted on a day
// that ends in a leap second. Status 1, a year for which ERFA calls UTC dubious, is let through.
Result<Instant> Instant::FromCalendar(int year, int month, int day, int hour, int minute, double second)
{
    Instant instant;
    const int status = eraDtf2d("UTC", year, month, day, hour, minute, second, &instant.utc1, &instant.utc2);
    if (status == -1)
        return MakeError(ErrorCode::DateOutsideModel, "the year is outside the dates ERFA accepts");
    if (status < 0 || status == 2 || status == 3)  // -2 month, -3 day, -4 to -6 clock; 2 time above 60 s
        return MakeError(ErrorCode::InvalidArgument, "not a UTC date and clock time");
    return instant;
}

// Takes degrees, not radians, and needs an altitude of 0 or more: a negative one raised to the
// power 1.1 gives NaN. At 0 the argument is 244 / 165 = 1.479 degrees, for an airmass of about
// 38.7; near the zenith the result tends to 1.
double PickeringAirmass(double altitudeDeg) noexcept
{
    return 1.0 / std::sin((altitudeDeg + 244.0 / (165.0 + 47.0 * std::pow(altitudeDeg, 1.1))) * ERFA_DD2R);
}

// Angles are in radians on both sides, with degrees and arcminutes inside. At altitude 0, 1010 hPa
// and 10 degrees C the scale is 1 and the tangent is that of 7.31 / 4.4 = 1.661 degrees, giving
// about 34.5 arcminutes. Without pressure there is no refraction.
double HorizonRefraction(double apparentAltitude, const Weather& weather) noexcept
{
    if (!(weather.pressure > 0.0))
        return 0.0;
    // Lower altitudes use the value at -1 degree, which keeps the formula well away from its
    // division by zero at -4.4.
    const double h = std::max(apparentAltitude * ERFA_DR2D, -1.0);
    const double arcmin = 1.0 / std::tan((h + 7.31 / (h + 4.4)) * ERFA_DD2R);
    const double scale = (weather.pressure / 1010.0) * (283.0 / (273.0 + weather.temperature));
    return std::max(0.0, arcmin * scale / 60.0 * ERFA_DD2R);  // the formula dips below 0 near the zenith
}

// A prepared instant: a window's start.
struct Frame {
    bool valid = false;
    double key[4] = {};  // date + window, clock, longitude, latitude
    int status = 0;      // of ObservedPlace::Prepare
    double utc1 = 0.0, utc2 = 0.0;  // quasi Julian Date
    double tt1 = 0.0, tt2 = 0.0;
    ObservedPlace::Astrometry astrom{};
    double earthBarycentric[3] = {}, earthHeliocentric[3] = {};  // au
    // The Sun's geocentric astrometric position (au) and radius at the
    // instant, once asked for, and whether from DE405.
    bool sunKnown = false;
    bool sunFromDe405 = false;
    double sun[3] = {}, sunRadius = 0.0;
};

using FrameRing = std::vector<std::unique_ptr<Frame>>;

// The members are initialised in the order of their declaration, and that order matters: settings
// is built from orientation, and both places from settings. The two places are separate so that
// Observe and the frames do not push out each other's last instant.
struct Sky::State {
    Orientation orientation;
    std::shared_ptr<const Ephemeris> ephemeris;  // DE405, or null
    PreciseSettings settings;  // the model's: the orientation, and the last site's height and weather
    ObservedPlace place;       // for Observe
    ObservedPlace exactPlace;  // for the frames (each model keeps its last instant)
    // A slot's frame is made when the slot is first used: a night or two
    // of the window touch a few of the 8,192 slots, a catalogue's years
    // most of them.
    FrameRing ring = FrameRing(kMinFrameSlots);
    // The same for the bodies with DE405 (its Earth where it covers the
    // instant), made for the first body; without DE405 the bodies share the
    // stars' (eraEpv00's Earth).
    std::optional<ObservedPlace> bodyPlace, bodyExactPlace;
    FrameRing bodyRing;
    double lastUtcDay = std::numeric_limits<double>::quiet_NaN();
    bool lastUtcDayHasStep = false;
    WindowEvents window;  // reused for each window
    std::vector<double> trackShared;  // Track: each sample's weights, cosine and sine

    static PreciseSettings SettingsOf(const Orientation& orientation)
    {
        PreciseSettings settings;
        settings.dut1 = orientation.given.dut1;
        settings.earthOrientation = orientation.table;
        return settings;
    }

    State(Orientation o, std::shared_ptr<const Ephemeris> e)
        : orientation(std::move(o)),
          ephemeris(std::move(e)),
          settings(SettingsOf(orientation)),
          place(settings),
          exactPlace(settings)
    {
    }

    // The places and frames of a target: a body's with DE405, or the stars'.
    bool OwnBodyModel(bool body) const noexcept { return body && ephemeris != nullptr; }
    // Gives the place that Observe should use, and as a side effect builds the bodies' model on
    // first need. FrameAt relies on that side effect.
    ObservedPlace& PlaceFor(bool body)
    {
        if (!OwnBodyModel(body))
            return place;
        if (!bodyPlace)
            MakeBodyModel();
        return *bodyPlace;
    }
    // Builds both places and an empty ring from the current settings, so it serves for the first
    // body and again after a change of site settings. The ring takes the size of the stars' ring,
    // which Reserve may already have enlarged.
    void MakeBodyModel()
    {
        PreciseSettings bodySettings = settings;
        bodySettings.ephemeris = ephemeris;
        bodyPlace.emplace(bodySettings);
        bodyExactPlace.emplace(bodySettings);
        bodyRing.clear();
        bodyRing.resize(ring.size());
    }

    // Takes the site's height and weather; a change forgets the frames.
    void Use(const Site& site)
    {
        PreciseSettings next = settings;
        next.height = site.height;
        next.pressure = site.weather.pressure;
        next.temperature = site.weather.temperature;
        next.humidity = site.weather.humidity;
        next.wavelength = site.weather.wavelength;
        if (SameSettings(next, settings))
            return;
        settings = next;
        place = ObservedPlace(settings);
        exactPlace = ObservedPlace(settings);
        // Frames are marked stale instead of freed, so that their memory serves the next site.
        for (std::unique_ptr<Frame>& frame : ring)
            if (frame)
                frame->valid = false;
        if (bodyPlace)
            MakeBodyModel();
    }

    // Room for `slots` frames in each ring.
    void Reserve(std::size_t slots)
    {
        if (ring.size() < slots)
            ring.resize(slots);
        if (bodyPlace && bodyRing.size() < slots)
            bodyRing.resize(slots);
    }

    Frame& FrameAt(const Days& days, const Site& site, int index, bool body);
    void ExactRotation(const Frame& start, WindowFrames& frames) const;
    Status Search(const Site& site, const Target& target, const Days& days, const EventOptions& options, int w);
    Result<const Frame*> CheckedFrame(const Days& days, const Site& site, int index, bool body);
};

// Returns the frame at the start of window `index`, preparing it unless the slot already holds the
// same start and site. The reference stays good only until another start claims the slot. Its
// status has to be checked before use, which CheckedFrame does.
Frame& Sky::State::FrameAt(const Days& days, const Site& site, int index, bool body)
{
    const double key[4] = {days.date + index, days.clock, site.longitude, site.latitude};
    (void)PlaceFor(body);  // makes the bodies' model when it is first needed
    ObservedPlace& prepared = OwnBodyModel(body) ? *bodyExactPlace : exactPlace;
    FrameRing& frames = OwnBodyModel(body) ? bodyRing : ring;
    // The index starts at -1, for the window before the first, and adding 1 keeps the cast from
    // seeing a negative number. A request for n windows uses indices -1 to n + 1, thus slots 0 to
    // n + 2; with the n + 3 slots that Events reserves, its frames do not displace one another.
    std::unique_ptr<Frame>& slot = frames[static_cast<std::size_t>(index + 1) % frames.size()];
    if (!slot)
        slot = std::make_unique<Frame>();
    Frame& frame = *slot;
    // The key is compared exactly, which is enough as the same request forms the same doubles
    // again. Another site or start in this slot simply replaces the frame.
    if (!frame.valid || !std::equal(std::begin(key), std::end(key), std::begin(frame.key))) {
        double utc1 = key[0], utc2 = key[1];
        double tt1 = 0.0, tt2 = 0.0;
        ToQuasiJulianDate(utc1, utc2, lastUtcDay, lastUtcDayHasStep);
        double tai1, tai2;
        // The conversion to TAI is tried first because it rejects dates that ERFA cannot take, and
        // because its result leads on to TT below.
        frame.status = eraUtctai(utc1, utc2, &tai1, &tai2) < 0
                           ? -1
                           : prepared.Prepare(utc1, utc2, site.longitude, site.latitude);
        if (frame.status >= 0) {
            (void)eraTaitt(tai1, tai2, &tt1, &tt2);
            // The frame takes its own copies, since the same model is prepared again for the next
            // frame.
            frame.astrom = prepared.Prepared();
            detail::SeparateDiurnalAberration(prepared, site.latitude, frame.astrom);
            std::copy(prepared.EarthBarycentricPosition(), prepared.EarthBarycentricPosition() + 3,
                      frame.earthBarycentric);
            std::copy(prepared.EarthHeliocentricPosition(), prepared.EarthHeliocentricPosition() + 3,
                      frame.earthHeliocentric);
        }
        // The kept Sun belonged to the slot's previous instant, so it has to be worked out anew.
        frame.sunKnown = false;
        frame.utc1 = utc1;
        frame.utc2 = utc2;
        frame.tt1 = tt1;
        frame.tt2 = tt2;
        std::copy(std::begin(key), std::end(key), std::begin(frame.key));
        frame.valid = true;
    }
    return frame;
}

// On a window that holds a step of UTC (a leap second) the model's UT1,
// UTC plus a DUT1 that does not step with it, steps too: the local rotation
// angle as Prepare forms it, the Earth rotation angle of UT1 from the
// instant's UTC plus the site's adjusted longitude (the start's local angle
// less its rotation angle), at each instant.
void Sky::State::ExactRotation(const Frame& start, WindowFrames& frames) const
{
    // Goes from TT back through TAI to UTC and on to UT1 at each call, so that a step inside the
    // window is met where it happens. The closure refers to the start frame and to this State, so
    // the rotation stored in `frames` must not be used after either has gone or the frame has been
    // refilled.
    const auto earthRotation = [this, &start](double t) {
        double tai1, tai2, utc1, utc2, ut11, ut12;
        (void)eraTttai(start.tt1, start.tt2 + t, &tai1, &tai2);
        (void)eraTaiutc(tai1, tai2, &utc1, &utc2);
        EarthOrientationValues values;
        values.dut1 = settings.dut1;
        std::size_t day = 0;
        if (settings.earthOrientation != nullptr)
            (void)settings.earthOrientation->At(utc1, utc2, day, values);
        (void)eraUtcut1(utc1, utc2, values.dut1, &ut11, &ut12);
        return eraEra00(ut11, ut12);
    };
    // Chosen so that the function returns the start frame's own local angle at t = 0, which ties
    // the exact rotation to the prepared frame.
    const double longitude = start.astrom.eral - earthRotation(0.0);
    frames.exactRotation = [earthRotation, longitude](double t) { return earthRotation(t) + longitude; };
}

// Turns a frame's status into an error that carries the instant. The orientation status is tested
// first because it is negative or not by its own definition, while every other negative status is
// reported as a date out of range.
Result<const Frame*> Sky::State::CheckedFrame(const Days& days, const Site& site, int index, bool body)
{
    const Frame& frame = FrameAt(days, site, index, body);
    const Instant at{frame.utc1, frame.utc2};
    if (frame.status == ObservedPlace::kNoEarthOrientation)
        return MakeError(ErrorCode::NoEarthOrientation, orientation.table->MissingMessage(frame.utc1, frame.utc2), at);
    if (frame.status < 0)
        return MakeError(ErrorCode::DateOutsideModel, "the instant is outside the dates ERFA accepts", at);
    return &frame;
}

Sky::Sky(Orientation orientation, std::shared_ptr<const Ephemeris> ephemeris)
    : state_(std::make_unique<State>(std::move(orientation), std::move(ephemeris)))
{
}
// These are defined here, where State is a complete type, as its unique_ptr needs for deletion. A
// Sky that has been moved from holds no State and may only be assigned to or destroyed.
Sky::~Sky() = default;
Sky::Sky(Sky&&) noexcept = default;
Sky& Sky::operator=(Sky&&) noexcept = default;

namespace {

// The comparisons are written so that NaN fails them. Latitude is in radians and may be exactly a
// pole; longitude may be any finite angle, without a range.
Status CheckSite(const Site& site)
{
    if (!(std::fabs(site.latitude) <= ERFA_DPI / 2.0) || !std::isfinite(site.longitude) || !std::isfinite(site.height))
        return MakeError(ErrorCode::InvalidArgument, "the site's latitude is beyond 90 degrees, or a value is not finite");
    if (!(site.weather.pressure >= 0.0 && site.weather.pressure <= 10000.0))
        return MakeError(ErrorCode::InvalidArgument, "the pressure is not one (0 to 10,000 hPa)");
    return Done{};
}

// The model of one window and what it stands on.
struct WindowModel {
    WindowFrames frames{};
    BodyNodes nodes;
    std::optional<StarWindow> star;
    std::optional<BodyWindow> body;
    std::optional<BodyWindow> geometric;  // the body without refraction (thresholds), when refraction is on
};

}  // namespace


// Fills the shared `window` with the events of window w. It gathers the four frames, chooses the
// ephemeris, builds the target's model with and without refraction, and lets `collect` turn
// crossings and culminations into sorted events. On an error from the frames the previous contents
// of `window` are still there, so the caller must look at the status first.
Status Sky::State::Search(const Site& site, const Target& target, const Days& days, const EventOptions& options,
                          int w)
{
    // The starts of the window before, this window, the next and the one
    // after.
    const bool isBody = std::holds_alternative<Body>(target);
    Frame* frame[4];
    // All four frames must succeed. A window at the edge of the dates or of the orientation table
    // therefore fails when just one of its neighbours cannot be prepared.
    for (int k = 0; k < 4; ++k) {
        Result<const Frame*> checked = CheckedFrame(days, site, w - 1 + k, isBody);
        if (!checked)
            return checked.error();
        // The cast is there for the Sun, whose position is written back into the frames further
        // down.
        frame[k] = const_cast<Frame*>(*checked);
    }
    const Frame& start = *frame[1];
    WindowFrames frames{};
    for (int k = 0; k < 4; ++k) {
        frames.astrom[k] = &frame[k]->astrom;
        // Times in TT days from this window's start, about -1, 0, 1 and 2. The large and small
        // parts are subtracted separately to keep the precision that a summed Julian Date would
        // lose.
        frames.x[k] = (frame[k]->tt1 - start.tt1) + (frame[k]->tt2 - start.tt2);
    }
    const double length = frames.Length();
    // A leap second makes the window 86401 / 86400 = 1.0000116 days long, far outside this
    // tolerance of about 9 microseconds, which only has to absorb rounding.
    const bool plainWindow = std::fabs(length - 1.0) < 1e-10;
    if (!plainWindow)
        ExactRotation(start, frames);

    window.window = w;
    window.start = Instant{start.utc1, start.utc2};
    window.tt1 = start.tt1;
    window.tt2 = start.tt2;
    window.length = length;
    window.events.clear();
    // A body's ephemeris: DE405 where it covers the whole window, ERFA's
    // theories otherwise.
    const Ephemeris* de405 = isBody && ephemeris != nullptr && ephemeris->Covers(start.tt1, start.tt2) &&
                                     ephemeris->Covers(start.tt1, start.tt2 + length)
                                 ? ephemeris.get()
                                 : nullptr;
    window.ephemeris = de405 != nullptr ? EphemerisSource::De405 : EphemerisSource::Erfa;
    const auto utcAt = [&](double t) {
        if (plainWindow)
            return Instant{start.utc1, start.utc2 + t};
        double tai1, tai2;
        Instant utc;
        (void)eraTttai(start.tt1, start.tt2 + t, &tai1, &tai2);
        (void)eraTaiutc(tai1, tai2, &utc.utc1, &utc.utc2);
        return utc;
    };
    const bool refraction = settings.pressure > 0.0;
    // Rise and set: the centre's (or the upper limb's) true altitude at the
    // threshold; an apparent horizon is lowered by the refraction there
    // (Horizon, note 2).
    const double horizonAltitude =
        options.horizon.altitude -
        (options.horizon.refracted ? HorizonRefraction(options.horizon.altitude, site.weather) : 0.0);

    // The events of a window: every crossing on the geometric model and its
    // search; the transits' altitudes on the observed (refracted) model.
    const auto collect = [&](const auto& observed, const auto& geometric, const auto& search, bool disc) -> Status {
        if (!search.Valid())
            return MakeError(ErrorCode::NoPlace, "no observed place for these values");
        // The limb counts only for a target with a disc; otherwise the centre is used even when
        // the option is set.
        const bool upperLimb = disc && options.horizon.upperLimb;
        bool crosses = false;
        // The model is a parameter because crossings report the true altitude that was searched
        // for, while transits report the altitude as observed. Threshold -1 marks the horizon and
        // the transits; thresholds of the request carry their position in the list.
        const auto add = [&](EventKind kind, int threshold, double t, const auto& model) {
            Sample sample;
            model.At(t, sample);
            Event event;
            event.kind = kind;
            event.threshold = threshold;
            event.window = w;
            event.offset = t;
            event.utc = utcAt(t);
            event.azimuth = sample.azimuth;
            event.altitude = sample.altitude;
            window.events.push_back(event);
        };
        search.EachCrossing(horizonAltitude, upperLimb, [&](double t, bool rising) {
            add(rising ? EventKind::Rise : EventKind::Set, -1, t, geometric);
            crosses = true;
        });
        // Only horizon crossings decide the visibility, and a single one, even a set alone, is
        // enough for Rises. With none, the target stays on one side throughout, so its side at the
        // start settles the matter.
        window.state = crosses ? Visibility::Rises
                       : search.AboveAtStart(horizonAltitude, upperLimb) ? Visibility::AlwaysUp
                                                                          : Visibility::NeverUp;
        for (int k = 0; k < search.CulminationCount(); ++k) {
            const bool upper = search.CulminationUpper(k);
            // Lower transits need both options; asking for them without `transits` gives none.
            if (upper ? options.transits : options.transits && options.lowerTransits)
                add(upper ? EventKind::UpperTransit : EventKind::LowerTransit, -1, search.CulminationTime(k),
                    observed);
        }
        // Thresholds are compared with the true altitude of the centre: neither refraction nor the
        // upper limb is applied, unlike at the horizon.
        for (std::size_t k = 0; k < options.thresholds.size(); ++k)
            search.EachCrossing(options.thresholds[k], false, [&](double t, bool rising) {
                add(rising ? EventKind::Rise : EventKind::Set, static_cast<int>(k), t, geometric);
            });
        // A few events: an insertion sort, stable and without a buffer.
        std::vector<Event>& events = window.events;
        // Events were added by kind, not by time. Only strictly earlier ones move forward, so at
        // equal offsets the horizon comes before transits, and transits before thresholds.
        for (std::size_t k = 1; k < events.size(); ++k)
            for (std::size_t j = k; j > 0 && events[j].offset < events[j - 1].offset; --j)
                std::swap(events[j], events[j - 1]);
        return Done{};
    };

    if (const Star* star = std::get_if<Star>(&target)) {
        double rc = star->ra, dc = star->dec;
        if (star->pmRa != 0.0 || star->pmDec != 0.0 || star->parallax != 0.0 || star->radialVelocity != 0.0) {
            // Julian years of TT since J2000.0, the time over which the motion is applied: for TT
            // 2460310.5 it is 8765.5 / 365.25 = 23.9986. The direction found at the window's start
            // then holds for the whole window.
            const double pmt = ((start.tt1 - ERFA_DJ00) + start.tt2) / ERFA_DJY;
            double p[3];
            // ERFA takes the motion in right ascension as the change of the coordinate itself,
            // without the factor cos(declination). The Earth's centre stands for the observer
            // here; the cast only satisfies a parameter that is not const.
            eraPmpx(star->ra, star->dec, star->pmRa, star->pmDec, star->parallax, star->radialVelocity, pmt,
                    const_cast<double*>(start.earthBarycentric), p);
            eraC2s(p, &rc, &dc);
        }
        const StarWindow geometric(frames, rc, dc, false);
        const WindowSearch<StarWindow> search(geometric, length);
        // Without pressure the two models would agree, so one serves for both the search and the
        // transits.
        if (!refraction)
            return collect(geometric, geometric, search, false);
        const StarWindow observed(frames, rc, dc, true);
        return collect(observed, geometric, search, false);
    }

    const Body body = std::get<Body>(target);
    BodyNodes nodes;
    if (body == Body::Sun) {
        // The Sun's path is smooth enough for the frames, a day apart; each
        // frame keeps its Sun for the windows around it.
        for (int k = 0; k < 4; ++k) {
            Frame& f = *frame[k];
            // The source is part of the test because a frame is shared by neighbouring windows,
            // and at an end of DE405's span one of them may use it while the other does not.
            if (!f.sunKnown || f.sunFromDe405 != (de405 != nullptr)) {
                BodyNodes sun;
                // The node is built in a scratch set at x = 0, since its time relative to a window
                // differs with each window that shares the frame. The relative time is put in
                // below.
                detail::SetBodyNode(Body::Sun, f.tt1, f.tt2, f.earthBarycentric, f.earthHeliocentric, 0.0, de405,
                                    sun);
                std::copy(sun.body[0], sun.body[0] + 3, f.sun);
                f.sunRadius = sun.radius;
                f.sunKnown = true;
                f.sunFromDe405 = de405 != nullptr;
            }
            const int j = nodes.count++;
            nodes.x[j] = frames.x[k];
            std::copy(f.sun, f.sun + 3, nodes.body[j]);
            std::copy(f.earthHeliocentric, f.earthHeliocentric + 3, nodes.earth[j]);
            nodes.radius = f.sunRadius;
        }
    } else {
        // Thirteen nodes lie two hours apart and four lie eight hours apart in a one-day window.
        // The Moon needs the closer spacing because it moves fastest and is near enough for the
        // turning Earth to shift it.
        const int count = body == Body::Moon ? 13 : 4;
        for (int j = 0; j < count; ++j) {
            // The nodes include both ends of the window: with count 4 and length 1 they are 0,
            // 1/3, 2/3 and 1.
            const double x = length * j / (count - 1);
            double heliocentric[2][3], barycentric[2][3];
            (void)EarthFromEphemeris(de405, start.tt1, start.tt2 + x, heliocentric, barycentric);
            detail::SetBodyNode(body, start.tt1, start.tt2 + x, barycentric[0], heliocentric[0], x, de405, nodes);
        }
    }
    const bool disc = body == Body::Sun || body == Body::Moon;
    const BodyWindow geometric(frames, nodes, settings.height, false);
    const WindowSearch<BodyWindow> search(geometric, length);
    if (!refraction)
        return collect(geometric, geometric, search, disc);
    const BodyWindow observed(frames, nodes, settings.height, true);
    return collect(observed, geometric, search, disc);
}

namespace {

// The upper limit on the count also bounds the ring, to 36,603 frames.
Status CheckDays(const Days& days)
{
    if (!(days.count >= 1 && days.count <= 36600) || !std::isfinite(days.date) || !std::isfinite(days.clock))
        return MakeError(ErrorCode::InvalidArgument, "the windows are not 1 to 36,600 days from a finite instant");
    return Done{};
}

}  // namespace

// Invalid arguments are returned and the sink is not called at all. After that the sink gets one
// call per window, in order, with either the events or that window's error, and the return value
// is Done even if windows failed. The events pointer leads to the shared window, which the next
// search overwrites, so the sink must copy what it wants to keep.
Status Sky::Events(const Site& site, const Target& target, const Days& days, const EventOptions& options,
                   const WindowSink& sink)
{
    for (const Status& check : {CheckSite(site), CheckDays(days)})
        if (!check)
            return check;
    State& state = *state_;
    state.Use(site);
    // Windows 0 to n - 1 need the starts -1 to n + 1, which makes n + 3 frames.
    state.Reserve(static_cast<std::size_t>(days.count) + 3);
    for (int w = 0; w < days.count; ++w) {
        const Status searched = state.Search(site, target, days, options, w);
        if (searched)
            sink(w, Result<const WindowEvents*>(&state.window));
        else
            sink(w, Result<const WindowEvents*>(searched.error()));
    }
    return Done{};
}

// Copies each window out of the shared one. If any window fails, the first error is returned and
// the windows that succeeded are dropped, though the search still runs through to the last.
Result<std::vector<WindowEvents>> Sky::Events(const Site& site, const Target& target, const Days& days,
                                              const EventOptions& options)
{
    std::vector<WindowEvents> windows;
    std::optional<Error> failed;
    const Status status = Events(site, target, days, options, [&](int, const Result<const WindowEvents*>& events) {
        if (!events) {
            if (!failed)
                failed = events.error();
        } else {
            windows.push_back(**events);
        }
    });
    if (!status)
        return status.error();
    if (failed)
        return *failed;
    return windows;
}

// Works at one instant on the model itself, without frames or interpolation. `at` goes to ERFA as
// it is, so it must already be a quasi Julian Date, as the Instant functions form it.
Result<Place> Sky::Observe(const Site& site, const Target& target, Instant at)
{
    if (const Status check = CheckSite(site); !check)
        return check.error();
    State& state = *state_;
    state.Use(site);
    ObservedPlace& place = state.PlaceFor(std::holds_alternative<Body>(target));
    double tai1, tai2;
    const int status =
        eraUtctai(at.utc1, at.utc2, &tai1, &tai2) < 0 ? -1 : place.Prepare(at.utc1, at.utc2, site.longitude, site.latitude);
    if (status == ObservedPlace::kNoEarthOrientation)
        return MakeError(ErrorCode::NoEarthOrientation, state.orientation.table->MissingMessage(at.utc1, at.utc2), at);
    if (status < 0)
        return MakeError(ErrorCode::DateOutsideModel, "the instant is outside the dates ERFA accepts", at);
    Place out;
    double rc = 0.0, dc = 0.0;
    if (const Star* star = std::get_if<Star>(&target)) {
        rc = star->ra;
        dc = star->dec;
        if (star->pmRa != 0.0 || star->pmDec != 0.0 || star->parallax != 0.0 || star->radialVelocity != 0.0) {
            double tt1, tt2;
            place.PreparedTT(tt1, tt2);
            const double pmt = ((tt1 - ERFA_DJ00) + tt2) / ERFA_DJY;
            double p[3];
            // Here the parallax is taken from the observer's own barycentric position, where the
            // window searches use the Earth's centre.
            eraPmpx(star->ra, star->dec, star->pmRa, star->pmDec, star->parallax, star->radialVelocity, pmt,
                    const_cast<double*>(place.ObserverBarycentric()), p);
            eraC2s(p, &rc, &dc);
        }
    } else {
        const Body body = std::get<Body>(target);
        const BodyDirection direction = ObserveBody(body, place);
        rc = direction.rc;
        dc = direction.dc;
        out.distance = direction.distance;
        out.semidiameter = direction.semidiameter;
        out.ephemeris = place.Source();
        if (body == Body::Moon) {
            const BodyDirection sun = ObserveBody(Body::Sun, place);
            double pm[3], ps[3];
            eraS2c(direction.rc, direction.dc, pm);
            eraS2c(sun.rc, sun.dc, ps);
            const double psi = eraSepp(pm, ps);
            // The angle at the Moon between the Sun and the observer, from the elongation psi and
            // both distances, in the same unit. Opposite the Sun, psi = pi gives angle 0 and
            // fraction 1; at psi = 0 it is pi and the fraction 0. At psi = 90 degrees the fraction
            // is about 0.501, just above a half, since the Sun is not infinitely far.
            out.phaseAngle = std::atan2(sun.distance * std::sin(psi), direction.distance - sun.distance * std::cos(psi));
            out.illuminatedFraction = 0.5 * (1.0 + std::cos(out.phaseAngle));
        }
    }
    ObservedDirection observed;
    place.ObserveEquatorial(rc, dc, observed);
    // The model gives altitude and azimuth in degrees, but the hour angle and declination in
    // radians already, so only the first two are converted.
    out.altitude = observed.altitude * ERFA_DD2R;
    out.azimuth = observed.azimuth * ERFA_DD2R;
    out.hourAngle = observed.hourAngle;
    out.rightAscension = observed.rightAscension;
    out.declination = observed.declination;
    // Stops values such as a NaN coordinate of the target before they reach the derived angles.
    if (!std::isfinite(out.altitude) || !std::isfinite(out.azimuth) || !std::isfinite(out.hourAngle) ||
        !std::isfinite(out.declination))
        return MakeError(ErrorCode::NoPlace, "no observed place for these values", at);
    out.parallacticAngle = eraHd2pa(out.hourAngle, out.declination, site.latitude);
    // The altitude is still in degrees here, as the airmass formula wants it. Below the horizon
    // the airmass keeps its initial value.
    if (observed.altitude >= 0.0)
        out.airmass = PickeringAirmass(observed.altitude);
    out.siderealTime = place.SiderealHours() * (ERFA_D2PI / 24.0);
    return out;
}

// Samples each target `count` times, `step` days apart from `start`, with all targets sharing one
// window's frames. The result is stored target by target: with 10 samples each, sample 3 of target
// 2 is at 2 * 10 + 3 = 23. An error in the arguments or frames leaves `out` untouched; the check
// at the end comes after it has been filled.
Status Sky::Track(const Site& site, std::span<const Target> targets, Instant start, double step, int count,
                  std::vector<AltAz>& out)
{
    if (const Status check = CheckSite(site); !check)
        return check;
    // The last sample may lie at most one day after the start, where the window ends: step 0.25
    // allows 5 samples (4 * 0.25 = 1) but not 6.
    if (!(step > 0.0 && step <= 1.0) || count < 1 || !((count - 1) * step <= 1.0))
        return MakeError(ErrorCode::InvalidArgument, "the step is not above 0 and at most a day, or the span is over a day");
    State& state = *state_;
    state.Use(site);
    // One window from the start: its frames a day apart, through the ring
    // (the stars', and the bodies' with DE405).
    const Days days{start.utc1, start.utc2, 1};
    state.Reserve(4);
    Frame* starFrame[4];
    Frame* bodyFrame[4];
    WindowFrames starFrames{}, bodyFrames{};
    // The stars' frames are always prepared, and the bodies' only if the targets include one.
    // Without DE405 the second pass finds the same frames in the stars' ring by their keys.
    for (const bool body : {false, true}) {
        if (body && !std::any_of(targets.begin(), targets.end(),
                                 [](const Target& t) { return std::holds_alternative<Body>(t); }))
            break;
        Frame** frame = body ? bodyFrame : starFrame;
        WindowFrames& frames = body ? bodyFrames : starFrames;
        for (int k = 0; k < 4; ++k) {
            Result<const Frame*> checked = state.CheckedFrame(days, site, k - 1, body);
            if (!checked)
                return checked.error();
            frame[k] = const_cast<Frame*>(*checked);
        }
        for (int k = 0; k < 4; ++k) {
            frames.astrom[k] = &frame[k]->astrom;
            frames.x[k] = (frame[k]->tt1 - frame[1]->tt1) + (frame[k]->tt2 - frame[1]->tt2);
        }
        if (!(std::fabs(frames.Length() - 1.0) < 1e-10))
            state.ExactRotation(*frame[1], frames);
    }
    out.resize(targets.size() * static_cast<std::size_t>(count));
    const bool refraction = state.settings.pressure > 0.0;
    // What every star shares at each sample: the frames' weights and the
    // local rotation angle.
    std::vector<double>& shared = state.trackShared;
    // Six numbers for each sample: four weights, then the cosine and the sine. Worked out once per
    // sample, they spare each star the trigonometry: 1,000 stars at 100 samples need 100 angles,
    // not 100,000.
    shared.resize(static_cast<std::size_t>(count) * 6);
    double rotation[4], rate;
    starFrames.Rotation(rotation, rate);
    for (int i = 0; i < count; ++i) {
        double* w = shared.data() + static_cast<std::size_t>(i) * 6;
        starFrames.Weights(i * step, w);
        const double angle = starFrames.RotationAt(i * step, w, rotation);
        w[4] = std::cos(angle);
        w[5] = std::sin(angle);
    }
    for (std::size_t j = 0; j < targets.size(); ++j) {
        AltAz* row = out.data() + j * static_cast<std::size_t>(count);
        const auto fill = [&](const auto& model) {
            Sample sample;
            for (int i = 0; i < count; ++i) {
                model.At(i * step, sample);
                row[i] = AltAz{sample.altitude, sample.azimuth};
            }
        };
        if (const Star* star = std::get_if<Star>(&targets[j])) {
            double rc = star->ra, dc = star->dec;
            if (star->pmRa != 0.0 || star->pmDec != 0.0 || star->parallax != 0.0 || star->radialVelocity != 0.0) {
                // One epoch, the start, serves for the whole track, as in the window search.
                const double pmt = ((starFrame[1]->tt1 - ERFA_DJ00) + starFrame[1]->tt2) / ERFA_DJY;
                double p[3];
                eraPmpx(star->ra, star->dec, star->pmRa, star->pmDec, star->parallax, star->radialVelocity, pmt,
                        starFrame[1]->earthBarycentric, p);
                eraC2s(p, &rc, &dc);
            }
            const StarWindow model(starFrames, rc, dc);
            Sample sample;
            for (int i = 0; i < count; ++i) {
                const double* w = shared.data() + static_cast<std::size_t>(i) * 6;
                model.At(w, w[4], w[5], sample);
                row[i] = AltAz{sample.altitude, sample.azimuth};
            }
            continue;
        }
        const Body body = std::get<Body>(targets[j]);
        BodyNodes nodes;
        // The same spacing as in the search, except that the Sun too gets its four nodes within
        // the window here, so nothing is kept in the frames.
        const int nodeCount = body == Body::Moon ? 13 : 4;
        const double length = bodyFrames.Length();
        const Frame& first = *bodyFrame[1];
        const Ephemeris* de405 = state.ephemeris != nullptr && state.ephemeris->Covers(first.tt1, first.tt2) &&
                                         state.ephemeris->Covers(first.tt1, first.tt2 + length)
                                     ? state.ephemeris.get()
                                     : nullptr;
        for (int n = 0; n < nodeCount; ++n) {
            const double x = length * n / (nodeCount - 1);
            double heliocentric[2][3], barycentric[2][3];
            (void)EarthFromEphemeris(de405, first.tt1, first.tt2 + x, heliocentric, barycentric);
            detail::SetBodyNode(body, first.tt1, first.tt2 + x, barycentric[0], heliocentric[0], x, de405, nodes);
        }
        fill(BodyWindow(bodyFrames, nodes, state.settings.height, refraction));
    }
    // A single value that is not finite fails the whole call, whichever target it came from.
    for (const AltAz& sample : out)
        if (!std::isfinite(sample.altitude) || !std::isfinite(sample.azimuth))
            return MakeError(ErrorCode::NoPlace, "no observed place for these values", start);
    return Done{};
}

}  // namespace tavik::sky
