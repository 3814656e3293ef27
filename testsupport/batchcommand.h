// tavik-calc's command run inside the test process, on memory streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/command.h"
#include "calc/numtext.h"

namespace tavik::testing {

// Runs the command with `args` (the options and files, without the
// program's name) and `input` on its standard input, in the C locale's
// number format; sets `out` and `err` to what it wrote and returns its exit
// status.
inline int RunCommandInMemory(std::vector<const char*> args, const std::string& input, std::string& out,
                              std::string& err)
{
    std::string text = input;
    char empty[1] = {0};
    std::FILE* in = text.empty() ? fmemopen(empty, 0, "r") : fmemopen(text.data(), text.size(), "r");
    char* outBuf = nullptr;
    char* errBuf = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* outFile = open_memstream(&outBuf, &outSize);
    std::FILE* errFile = open_memstream(&errBuf, &errSize);
    if (in == nullptr || outFile == nullptr || errFile == nullptr) {
        for (std::FILE* stream : {in, outFile, errFile})
            if (stream != nullptr)
                std::fclose(stream);
        std::free(outBuf);
        std::free(errBuf);
        out.clear();
        err = "(the test could not open its memory streams)";
        return -1;
    }
    const int status = RunBatchCommand(static_cast<int>(args.size()), const_cast<char**>(args.data()), in, outFile,
                                       errFile, NumberFormat{});
    std::fclose(in);
    std::fclose(outFile);
    std::fclose(errFile);
    out.assign(outBuf, outSize);
    err.assign(errBuf, errSize);
    std::free(outBuf);
    std::free(errBuf);
    return status;
}

}  // namespace tavik::testing
