/*
 * Finds the noon-to-noon night holding an instant, and turns instants into local text or a
 * two-part Julian date.
 */
#include "skywindow/nighttime.h"

#include <cmath>

namespace tavik {

NightSpan NightOf(const QDateTime& instant, const QTimeZone& zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    QDate day = local.date();
    // The morning belongs to the night begun the day before: 02:00 on Tuesday gives Monday noon to
    // Tuesday noon, while 12:00 exactly starts a new night.
    if (local.time() < QTime(12, 0))
        day = day.addDays(-1);
    // Summer time never changes at noon, so noon always exists.
    return {QDateTime(day, QTime(12, 0), zone), QDateTime(day.addDays(1), QTime(12, 0), zone)};
}

QString OffsetText(int offsetSeconds)
{
    // The sign is written separately, so -12600 s reads 3 hours and 30 minutes after one minus
    // sign.
    const int size = std::abs(offsetSeconds);
    QString text = QStringLiteral("UTC") + (offsetSeconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                   QString::number(size / 3600);
    const int minutes = size / 60 % 60;
    if (minutes != 0)
        text += u':' + QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0'));
    return text;
}

QString LocalTimeText(const QDateTime& instant, const QTimeZone& zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString abbreviation = zone.abbreviation(instant);
    // Zones without a name of their own have "+03" or "-0330" here.
    bool letters = !abbreviation.isEmpty();
    for (QChar c : abbreviation)
        letters = letters && c.isLetter();
    // UTC is skipped because the offset text already says it.
    if (letters && abbreviation != QStringLiteral("UTC"))
        text += u' ' + abbreviation;
    return text + QStringLiteral(" (") + OffsetText(zone.offsetFromUtc(instant)) + u')';
}

QString ClockText(const QDateTime& instant, const QTimeZone& zone)
{
    return instant.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

void ToJulianDate(const QDateTime& instant, double& utc1, double& utc2)
{
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Rounds down before 1970 too, so utc2 stays in [0, 1).
    const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    utc1 = 2440587.5 + static_cast<double>(day);
    utc2 = static_cast<double>(ms - day * 86400000) / 86400000.0;
}

}  // namespace tavik
