/*
 * Turns typed or pasted text into a sky object and an object back into a line of text for a list.
 * One table, built on first use from the solar-system bodies and tavik-calc's named stars, serves
 * the name lookup, the offers made while typing and the list output. Reading tries a name first,
 * then six tab-separated numbers, then free coordinate text. Writing gives a name where the lookup
 * knows one and otherwise the same six fields, so the reader and the writer must change together.
 */
#include "skywindow/catalogue.h"

#include <cmath>

#include "batch/stars.h"
#include "skywindow/coordinates.h"

namespace tavik {

// The table is built by the first call and shared by later ones, so the returned reference stays
// valid between calls. Its order, bodies before stars, is also the order in which matches are
// offered.
const std::vector<SkyObject>& NamedObjects()
{
    static const std::vector<SkyObject> objects = [] {
        std::vector<SkyObject> list;
        for (Body body : {Body::Sun, Body::Moon, Body::Mercury, Body::Venus, Body::Mars, Body::Jupiter, Body::Saturn,
                          Body::Uranus, Body::Neptune}) {
            QString name = QString::fromLatin1(BodyName(body));
            name[0] = name[0].toUpper();
            // The zeros are no place for a body: `body` being set is what tells it from an object
            // with fixed coordinates.
            list.push_back({name, body, 0.0, 0.0});
        }
        // tavik-calc's named stars, with their space motion.
        for (const NamedStar& star : NamedStars()) {
            SkyObject object;
            object.name = QString::fromUtf8(star.name.data(), qsizetype(star.name.size()));
            // Degrees to hours, 15 degrees to the hour: 270 becomes 18.
            object.rightAscensionHours = star.raDeg / 15.0;
            object.declinationDegrees = star.decDeg;
            object.pmRaCosDec = star.pmRaCosDec;
            object.pmDec = star.pmDec;
            object.parallax = star.parallax;
            object.radialVelocity = star.radialVelocity;
            list.push_back(object);
        }
        return list;
    }();
    return objects;
}

std::optional<SkyObject> FindNamedObject(const QString& name)
{
    // Runs of inner white space count as one space, so stray blanks do not spoil a match.
    const QString key = name.simplified();
    const std::vector<SkyObject>& all = NamedObjects();
    for (const SkyObject& object : all)
        if (object.name.compare(key, Qt::CaseInsensitive) == 0)
            return object;
    // A star's other spellings ("Graffias" for Acrab), as tavik-calc reads them.
    const QByteArray utf8 = key.toUtf8();
    if (const NamedStar* star = FindStar(std::string_view(utf8.constData(), std::size_t(utf8.size())))) {
        // The star's main name leads back to the table's entry, so an alias yields the same object
        // as the main name does.
        const QString starName = QString::fromUtf8(star->name.data(), qsizetype(star->name.size()));
        for (const SkyObject& object : all)
            if (object.name == starName)
                return object;
    }
    return std::nullopt;
}

// Names that start with the typed text come before those that merely contain it, each group in
// table order: "ur" puts Uranus ahead of Mercury and Saturn. The cut to `limit` comes after the
// two are joined, so prefix matches are the last to be dropped.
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
    // A field that is not a finite number ends the loop, and the whole text then goes to the
    // free-text reader below instead of failing here.
    if (fields.size() == 6) {
        bool ok = true;
        double v[6];
        // QString::toDouble takes "nan" and "inf" too: no parts of a place.
        for (int k = 0; k < 6 && ok; ++k) {
            v[k] = fields[k].trimmed().toDouble(&ok);
            ok = ok && std::isfinite(v[k]);
        }
        if (ok) {
            const double ra = v[0] + v[1] / 60.0 + v[2] / 3600.0;
            const double dec = v[3] + v[4] / 60.0 + v[5] / 3600.0;
            // The limits apply to the sums: -16, -42 and -58 add up to about -16.716 degrees. 24 h
            // itself is refused.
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
    // A body is written with BodyName's own spelling, not the table's capitalised one; the lookup
    // ignores case, so it reads back.
    if (object.body || FindNamedObject(object.name))
        return object.body ? QString::fromLatin1(BodyName(*object.body)) : object.name;
    // Whole seconds of time to 1e-3, of arc to 1e-2: finer than the texts.
    const double ra = object.rightAscensionHours;
    // A right ascension that rounds up to 24 h is 0 h (the list's reader
    // takes no 24 h).
    const long long raMs = std::llround(ra * 3600.0 * 1000.0) % (24LL * 3600 * 1000);
    // The magnitude is split without its sign, which then goes on each of the three parts because
    // the reader adds them. A declination that rounds to zero gets no sign.
    const double dec = std::fabs(object.declinationDegrees);
    const long long decCs = std::llround(dec * 3600.0 * 100.0);
    const QString sign = object.declinationDegrees < 0.0 && decCs != 0 ? QStringLiteral("-") : QString();
    const auto number = [](double v) { return QString::number(v, 'g', 12); };
    // Rounding to one whole number before splitting keeps a seconds field from showing 60.
    // 18h36m56.3s is 67016300 ms, which splits into 18, 1116 % 60 = 36 and 56300 / 1000 = 56.3.
    return QStringList{QString::number(raMs / 3600000), QString::number(raMs / 60000 % 60),
                       number(double(raMs % 60000) / 1000.0), sign + QString::number(decCs / 360000),
                       sign + QString::number(decCs / 6000 % 60), sign + number(double(decCs % 6000) / 100.0)}
        .join(u'\t');
}

}  // namespace tavik
