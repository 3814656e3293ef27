// The objects an observer finds by name: the Sun, the Moon, the planets
// and the brightest named stars.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "skywindow/nightmodel.h"

namespace tavik {

// Every object that has a name, the bodies first.
const std::vector<SkyObject>& NamedObjects();

// The object named `name` (any case, spaces as typed), if there is one.
std::optional<SkyObject> FindNamedObject(const QString& name);

// The named objects whose name starts with `typed` (any case), then those
// whose name holds it; at most `limit`.  Nothing for an empty text.
std::vector<SkyObject> MatchObjects(const QString& typed, std::size_t limit = 12);

// An object read from a line of an observing list or from the search
// field: a name, or a place in one of the forms ReadEquatorialText reads,
// or (a list's line) the six TAB-separated numbers tavik-calc reads as RA
// h m s, Dec d m s.  On failure `error` says why.
std::optional<SkyObject> ReadObject(const QString& text, QString& error);

// An object as a line of an observing list, in the form tavik-calc reads
// the object's fields: the name of the Sun, the Moon, a planet or a named
// star, or the place's six numbers TAB-separated (each part of a negative
// declination with its sign, since tavik-calc adds the parts).
QString ObjectListLine(const SkyObject& object);

}  // namespace tavik
