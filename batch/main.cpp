// tavik-calc: the Tavik calculation over rows of tab-separated text.
#include <QLocale>
#include <QString>

#include "batch/command.h"
#include "calc/numtext.h"

int main(int argc, char** argv)
{
    // The user's decimal symbol, from LC_ALL, LC_NUMERIC or LANG, as the
    // window reads it; once for the whole run.
    const tavik::NumberFormat format =
        tavik::NumberFormatForLocale(QLocale::system().decimalPoint().toStdString());
    return tavik::RunBatchCommand(argc - 1, argv + 1, stdin, stdout, stderr, format);
}
