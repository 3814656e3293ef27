// tavik-calc's command: the help text, the options and the exit status.
#pragma once

#include <cstdio>

#include "calc/numtext.h"

namespace tavik {

// The command: arguments as given to main (without the program name),
// standard streams passed in, numbers read and written in `format` (the
// user's, from the locale).  Returns the exit status: 0 every line
// completed, 1 some line stopped, 2 a usage or file error.
int RunBatchCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, NumberFormat format);

// The help text of --help.
extern const char* const kBatchHelp;

}  // namespace tavik
