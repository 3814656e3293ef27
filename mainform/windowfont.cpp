#include "windowfont.h"

#include <QFontDatabase>

namespace tavik {

QFont WindowFont()
{
    // Liberation Sans Narrow (Debian's fonts-liberation) fits every caption
    // of the window at 8 points ("time zone" in 46 pixels is the tightest);
    // the others are fallbacks that clip a caption or two.
    QFont font;
    for (const char* family : {"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace tavik
