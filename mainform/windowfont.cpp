#include "mainform/windowfont.h"

#include <QStringList>

namespace tavik {

QFont WindowFont()
{
    // Liberation Sans Narrow (Debian's fonts-liberation) fits every caption
    // of the window at 8 points ("time zone" in 46 pixels is the tightest);
    // the others are fallbacks that clip a caption or two.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace tavik
