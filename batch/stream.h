// tavik-calc's stream engine: lines in, lines out, in input order.
//
// The engine reads the input in large blocks of whole lines, hands each
// block to a line processor line by line, and writes the blocks' output in
// input order.  With several jobs, blocks are computed on worker threads,
// each with its own processor; a fixed number of blocks is in flight, so
// memory stays bounded whatever the input's size.  What a line means is the
// processor's business (lines.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavik {

// Turns input lines into output lines, one line at a time.  Each worker has
// its own, so it may keep state from line to line (the working record,
// buffers); lines reach it in input order within a block, but a worker sees
// only some of the blocks, so the output of a line must not depend on the
// lines before it.
class LineProcessor {
public:
    virtual ~LineProcessor() = default;
    // Appends the output line for `line` (without its line end) to `out`,
    // without a line end.  Returns true when the line completed.
    virtual bool Append(std::string_view line, std::string& out) = 0;
};

// Makes one processor per worker; called on the thread that starts the
// stream, once per worker.
using LineProcessorFactory = std::function<std::unique_ptr<LineProcessor>()>;

struct StreamOptions {
    // Worker threads; 1 computes on the calling thread.
    unsigned jobs = 1;
    // Input bytes per block (a block always ends at a line end, and grows
    // to hold a line longer than this).
    std::size_t blockBytes = std::size_t{1} << 16;
    // Blocks in flight per job (read, computing or waiting to be written).
    unsigned blocksPerJob = 3;
    // Drop a UTF-8 byte-order mark at the start of the input.
    bool skipByteOrderMark = false;
};

// Reads lines from `in` until its end and writes one output line for each to
// `out`, in input order.  Memory stays bounded by the block size, the
// number of blocks in flight and the longest line.  Returns false when any
// line stopped with an error; sets `readFailed` on a read error (after
// writing the output of everything read before it).  Stops early, with
// `out`'s error flag set, when writing fails.  One processor is made per
// job (`makeProcessor` is called on this thread).
bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const StreamOptions& options,
                   const LineProcessorFactory& makeProcessor);

// The cores this process may run on (its CPU affinity), at least 1.
unsigned AvailableCores() noexcept;

}  // namespace tavik
