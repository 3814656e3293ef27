// Memory figures of a running process, from Linux's /proc/PID/status.
#pragma once

#include <string_view>

#include <sys/types.h>

namespace tavik::testing {

// A field of /proc/self/status given in kB, such as "VmHWM" (the peak
// resident size) or "VmRSS" (the resident size now); -1 when the file or the
// field cannot be read.
long ProcStatusKiB(std::string_view field);

// The same field of another process, by its id.
long ProcStatusKiB(pid_t pid, std::string_view field);

}  // namespace tavik::testing
