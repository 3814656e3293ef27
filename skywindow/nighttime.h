// The observer's clock: the observing night of an instant, and instants
// written in the site's local time with its zone and summer time.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tavik {

// An observing night: from local noon to the next local noon in the site's
// zone (23 or 25 hours across a change of summer time).
struct NightSpan {
    QDateTime start;  // local noon
    QDateTime end;    // the next day's local noon
};

// The night an instant belongs to: the one that began at the last local
// noon at or before it (before noon, the night that began the previous
// day's noon).
NightSpan NightOf(const QDateTime& instant, const QTimeZone& zone);

// "UTC+2", "UTC−4" (with the minus sign), "UTC+5:30", "UTC+0": a zone's
// offset from UTC, in seconds east.
QString OffsetText(int offsetSeconds);

// "2027-07-15 22:00 EDT (UTC−4)": the local date and clock time in `zone`,
// the zone's abbreviation for that instant when it has a name of letters
// (summer time applied), and its offset.
QString LocalTimeText(const QDateTime& instant, const QTimeZone& zone);

// "22:00": the local clock time in `zone`.
QString ClockText(const QDateTime& instant, const QTimeZone& zone);

// The instant as a UTC Julian Date in two parts: utc1 0 h of the UTC date
// (a whole number + 0.5), utc2 the day's fraction (days of 86,400 s, as the
// system clock counts them).
void ToJulianDate(const QDateTime& instant, double& utc1, double& utc2);

}  // namespace tavik
