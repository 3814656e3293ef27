#include "skywindow/catalogue.h"

#include <cmath>

#include "skywindow/coordinates.h"

namespace tavik {

namespace {

SkyObject star(const char* name, double raHours, double decDegrees)
{
    return {QString::fromUtf8(name), std::nullopt, raHours, decDegrees};
}

}  // namespace

const std::vector<SkyObject>& NamedObjects()
{
    static const std::vector<SkyObject> objects = [] {
        std::vector<SkyObject> list;
        for (Body body : {Body::Sun, Body::Moon, Body::Mercury, Body::Venus, Body::Mars, Body::Jupiter, Body::Saturn,
                          Body::Uranus, Body::Neptune}) {
            QString name = QString::fromLatin1(BodyName(body));
            name[0] = name[0].toUpper();
            list.push_back({name, body, 0.0, 0.0});
        }
        // ICRS places (J2000) of bright stars, from the Hipparcos catalogue.
        list.push_back(star("Vega", 18.615649, 38.783689));
        list.push_back(star("Arcturus", 14.261020, 19.182410));
        list.push_back(star("Antares", 16.490128, -26.432003));
        list.push_back(star("Sirius", 6.752481, -16.716116));
        list.push_back(star("Capella", 5.278155, 45.997991));
        list.push_back(star("Rigel", 5.242298, -8.201638));
        list.push_back(star("Betelgeuse", 5.919529, 7.407064));
        list.push_back(star("Altair", 19.846388, 8.868321));
        list.push_back(star("Deneb", 20.690532, 45.280338));
        list.push_back(star("Polaris", 2.530301, 89.264109));
        list.push_back(star("Aldebaran", 4.598677, 16.509301));
        list.push_back(star("Spica", 13.419883, -11.161322));
        list.push_back(star("Regulus", 10.139531, 11.967207));
        list.push_back(star("Procyon", 7.655033, 5.224993));
        list.push_back(star("Pollux", 7.755264, 28.026199));
        list.push_back(star("Fomalhaut", 22.960848, -29.622237));
        return list;
    }();
    return objects;
}

std::optional<SkyObject> FindNamedObject(const QString& name)
{
    const QString key = name.simplified();
    for (const SkyObject& object : NamedObjects())
        if (object.name.compare(key, Qt::CaseInsensitive) == 0)
            return object;
    return std::nullopt;
}

std::vector<SkyObject> MatchObjects(const QString& typed, std::size_t limit)
{
    std::vector<SkyObject> found, elsewhere;
    const QString key = typed.simplified();
    if (key.isEmpty())
        return found;
    for (const SkyObject& object : NamedObjects()) {
        if (object.name.startsWith(key, Qt::CaseInsensitive))
            found.push_back(object);
        else if (object.name.contains(key, Qt::CaseInsensitive))
            elsewhere.push_back(object);
    }
    found.insert(found.end(), elsewhere.begin(), elsewhere.end());
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

std::optional<SkyObject> ReadObject(const QString& text, QString& error)
{
    const QString trimmed = text.trimmed();
    if (auto named = FindNamedObject(trimmed))
        return named;
    QString place = trimmed;
    // A list's line: RA h m s and Dec d m s as six fields, the declination's
    // parts each signed (tavik-calc adds them up).
    const QStringList fields = trimmed.split(u'\t');
    if (fields.size() == 6) {
        bool ok = true;
        double v[6];
        for (int k = 0; k < 6 && ok; ++k)
            v[k] = fields[k].trimmed().toDouble(&ok);
        if (ok) {
            const double ra = v[0] + v[1] / 60.0 + v[2] / 3600.0;
            const double dec = v[3] + v[4] / 60.0 + v[5] / 3600.0;
            if (ra < 0.0 || ra >= 24.0 || std::fabs(dec) > 90.0) {
                error = QStringLiteral("The place \"%1\" lies outside the sky (RA 0 to 24 h, Dec −90° to +90°).")
                            .arg(fields.join(u' '));
                return std::nullopt;
            }
            return SkyObject{QString::fromStdString(HoursText(ra)) + u' ' +
                                 QString::fromStdString(DegreesText(dec)),
                             std::nullopt, ra, dec};
        }
    }
    EquatorialText equatorial;
    std::string message;
    if (!ReadEquatorialText(place.toStdString(), equatorial, message)) {
        // A word that is no name gets the names' message, not the numbers'.
        bool word = !place.isEmpty();
        for (QChar c : place)
            word = word && (c.isLetter() || c == u' ' || c == u'-');
        error = word ? QStringLiteral("No object is named \"%1\": pick one of the offers, or paste a right "
                                      "ascension and a declination such as 18h36m56.3s +38°47′01″.")
                           .arg(place)
                     : QString::fromStdString(message);
        return std::nullopt;
    }
    return SkyObject{QString::fromStdString(HoursText(equatorial.rightAscensionHours)) + u' ' +
                         QString::fromStdString(DegreesText(equatorial.declinationDegrees)),
                     std::nullopt, equatorial.rightAscensionHours, equatorial.declinationDegrees};
}

QString ObjectListLine(const SkyObject& object)
{
    if (object.body || FindNamedObject(object.name))
        return object.body ? QString::fromLatin1(BodyName(*object.body)) : object.name;
    // Whole seconds of time to 1e-3, of arc to 1e-2: finer than the texts.
    const double ra = object.rightAscensionHours;
    const long long raMs = std::llround(ra * 3600.0 * 1000.0);
    const double dec = std::fabs(object.declinationDegrees);
    const long long decCs = std::llround(dec * 3600.0 * 100.0);
    const QString sign = object.declinationDegrees < 0.0 && decCs != 0 ? QStringLiteral("-") : QString();
    const auto number = [](double v) { return QString::number(v, 'g', 12); };
    return QStringList{QString::number(raMs / 3600000), QString::number(raMs / 60000 % 60),
                       number(double(raMs % 60000) / 1000.0), sign + QString::number(decCs / 360000),
                       sign + QString::number(decCs / 6000 % 60), sign + number(double(decCs % 6000) / 100.0)}
        .join(u'\t');
}

}  // namespace tavik
