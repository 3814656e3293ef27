// Prints the decimal separator of the user's settings twice: as the
// window's QLocale::system() gives it, then as tavik-calc reads it without
// Qt (tests/locale_test.cpp runs it under many settings).
#include <QLocale>

#include <cstdio>

#include "batch/localeformat.h"

int main()
{
    const char window =
        tavik::NumberFormatForLocale(QLocale::system().decimalPoint().toStdString()).decimalSeparator;
    std::printf("%c%c\n", window, tavik::SystemNumberFormat().decimalSeparator);
    return 0;
}
