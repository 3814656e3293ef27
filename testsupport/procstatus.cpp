/*
 * Both public calls only build a path; one shared scan finds the field's line and parses its
 * number.
 */
#include "testsupport/procstatus.h"

#include <charconv>
#include <fstream>
#include <string>

namespace tavik::testing {

namespace {

// Lines read "VmHWM:\t   12345 kB".
long FieldKiB(const std::string& path, std::string_view field)
{
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
        // The size test keeps line[field.size()] in range, and the colon test rejects longer
        // names: "Vm" does not match "VmHWM:".
        if (line.size() <= field.size() || line.compare(0, field.size(), field) != 0 || line[field.size()] != ':')
            continue;
        std::size_t k = field.size() + 1;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            ++k;
        long value = -1;
        const auto [end, error] = std::from_chars(line.data() + k, line.data() + line.size(), value);
        // Parsing stops at the space before "kB"; a value without digits or too big for long gives
        // -1.
        return error == std::errc() && end != line.data() + k ? value : -1;
    }
    return -1;
}

}  // namespace

long ProcStatusKiB(std::string_view field)
{
    return FieldKiB("/proc/self/status", field);
}

long ProcStatusKiB(pid_t pid, std::string_view field)
{
    return FieldKiB("/proc/" + std::to_string(pid) + "/status", field);
}

}  // namespace tavik::testing
