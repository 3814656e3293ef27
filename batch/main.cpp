// tavik-calc: the Tavik calculation over rows of tab-separated text.
#include "batch/command.h"
#include "batch/localeformat.h"

int main(int argc, char** argv)
{
    // The user's decimal symbol, from LC_ALL, LC_NUMERIC or LANG, as the
    // window's QLocale reads it; once for the whole run.
    return tavik::RunBatchCommand(argc - 1, argv + 1, stdin, stdout, stderr, tavik::SystemNumberFormat());
}
