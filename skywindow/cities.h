// The sites an observer picks by city: the principal cities of the time
// zones in the system's tz database, each with its zone and coordinates.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavik {

struct City {
    QString name;      // "Berlin", "New York", "Ho Chi Minh"
    QString region;    // the zone's first part: "Europe", "America"
    QString zoneId;    // the IANA zone: "Europe/Berlin"
    QString comment;   // the table's note, if any: "most of Germany"
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
};

// Where the system keeps the table of zones and their cities.
QString DefaultZoneTablePath();

// Reads a zone1970.tab: one zone a line, TAB-separated: the country codes,
// the city's coordinates in ISO 6709 (±DDMM±DDDMM or ±DDMMSS±DDDMMSS), the
// zone's name, an optional comment; "#" starts a comment line.  The city's
// name is the zone name's last part with "_" as a space.  Lines that cannot
// be read are left out.  An unreadable file gives no cities.
std::vector<City> ReadZoneCities(const QString& path);

// Reads one ISO 6709 pair as zone1970.tab writes it; false when it is not one.
bool ReadIso6709(QStringView text, double& latitude, double& longitude);

// The cities whose name starts with `typed` (letters compared without
// case and accents), then those whose name, zone or comment holds it
// elsewhere; at most `limit`, each group in alphabetical order.  Nothing
// for an empty text.
std::vector<const City*> MatchCities(const std::vector<City>& cities, const QString& typed, std::size_t limit = 12);

// "Berlin (Europe/Berlin)": how a city is offered and shown.
QString CityLabel(const City& city);

}  // namespace tavik
