/*
 * Turns the tz database's zone table into a sorted list of cities and searches that list.
 * ReadZoneCities cuts the table into lines and fields and passes each coordinate field to
 * ReadIso6709, which has readAngle decode the latitude and the longitude. MatchCities relies on
 * the order the list was sorted in and returns pointers into it.
 */
#include "skywindow/cities.h"

#include <QFile>
#include <algorithm>

namespace tavik {

QString DefaultZoneTablePath() { return QStringLiteral("/usr/share/zoneinfo/zone1970.tab"); }

namespace {

// Reads `digits` as degrees and minutes (and seconds): DDMM or DDMMSS,
// DDDMM or DDDMMSS for `degreeDigits` 2 or 3.
bool readAngle(QStringView signAndDigits, int degreeDigits, double& value)
{
    // The shortest form is a sign, the degrees and two digits of minutes. The check also makes
    // sure that there is a first character to read below.
    if (signAndDigits.size() < 1 + degreeDigits + 2)
        return false;
    const QChar sign = signAndDigits[0];
    if (sign != u'+' && sign != u'-')
        return false;
    const QStringView digits = signAndDigits.mid(1);
    if (digits.size() != degreeDigits + 2 && digits.size() != degreeDigits + 4)
        return false;
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    const int degrees = digits.left(degreeDigits).toInt();
    const int minutes = digits.mid(degreeDigits, 2).toInt();
    const int seconds = digits.size() > degreeDigits + 2 ? digits.mid(degreeDigits + 2, 2).toInt() : 0;
    if (minutes >= 60 || seconds >= 60)
        return false;
    // The sign is applied to the finished sum: "+404251" gives 40 + 42/60 + 51/3600 = 40.7142, and
    // "-0007" stays negative although its degrees are zero.
    value = degrees + minutes / 60.0 + seconds / 3600.0;
    if (sign == u'-')
        value = -value;
    return true;
}

// The text folded for matching: lower case, accents and "_" away.
QString folded(const QString& text)
{
    // Form KD splits an accented letter into its base letter and a combining mark, which the loop
    // then drops: "São_Paulo" becomes "sao paulo".
    QString out = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(out.size());
    for (QChar c : out) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        kept.append(c == u'_' ? QChar(u' ') : c.toCaseFolded());
    }
    return kept;
}

}  // namespace

bool ReadIso6709(QStringView text, double& latitude, double& longitude)
{
    // The longitude starts at the second sign.
    qsizetype split = -1;
    // Starts at 1 to pass the latitude's own sign: "+5230+01322" splits at 5, into 52.5 and
    // 13.3667.
    for (qsizetype k = 1; k < text.size(); ++k)
        if (text[k] == u'+' || text[k] == u'-') {
            split = k;
            break;
        }
    if (split < 0)
        return false;
    double lat = 0.0, lon = 0.0;
    if (!readAngle(text.left(split), 2, lat) || !readAngle(text.mid(split), 3, lon))
        return false;
    if (lat > 90.0 || lat < -90.0 || lon > 180.0 || lon < -180.0)
        return false;
    // Set only once both angles have passed, so a failed read leaves the caller's values as they
    // were.
    latitude = lat;
    longitude = lon;
    return true;
}

std::vector<City> ReadZoneCities(const QString& path)
{
    std::vector<City> cities;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cities;
    // The lines and fields are views into this string, so it must outlive the loop; toString
    // copies what a City keeps.
    const QString all = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() < 3)
            continue;
        City city;
        if (!ReadIso6709(fields[1], city.latitude, city.longitude))
            continue;
        city.zoneId = fields[2].trimmed().toString();
        // In "America/Argentina/Buenos_Aires" the first slash ends the region and the last one
        // starts the name. A zone without a slash names no city and is skipped.
        const qsizetype slash = city.zoneId.lastIndexOf(u'/');
        if (slash < 0)
            continue;
        city.region = city.zoneId.left(city.zoneId.indexOf(u'/'));
        city.name = city.zoneId.mid(slash + 1).replace(u'_', u' ');
        if (fields.size() > 3)
            city.comment = fields[3].trimmed().toString();
        cities.push_back(std::move(city));
    }
    // MatchCities walks the list in this order, which is what keeps each of its groups
    // alphabetical.
    std::sort(cities.begin(), cities.end(), [](const City& a, const City& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return cities;
}

// The pointers hold only as long as `cities` is neither changed nor destroyed.
std::vector<const City*> MatchCities(const std::vector<City>& cities, const QString& typed, std::size_t limit)
{
    std::vector<const City*> found;
    const QString key = folded(typed.trimmed());
    if (key.isEmpty())
        return found;
    std::vector<const City*> elsewhere;
    for (const City& city : cities) {
        const QString name = folded(city.name);
        if (name.startsWith(key))
            found.push_back(&city);
        else if (name.contains(key) || folded(city.zoneId).contains(key) || folded(city.comment).contains(key))
            elsewhere.push_back(&city);
    }
    found.insert(found.end(), elsewhere.begin(), elsewhere.end());
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

QString CityLabel(const City& city) { return city.name + QStringLiteral(" (") + city.zoneId + u')'; }

}  // namespace tavik
