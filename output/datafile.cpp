/*
 * Unlinks the data file relative to the working directory, discarding unlink's result.
 */
#include "output/datafile.h"

#include <unistd.h>

namespace tavik {

void DeleteDataFile() noexcept { ::unlink(kDataFileName); }

}  // namespace tavik
