#include "batch/stream.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tavik {

namespace {

// A block of whole input lines and, once computed, their output lines.
struct Block {
    std::vector<char> input;
    std::size_t size = 0;
    std::string output;
    bool allCompleted = true;
    bool queued = false;    // read, not yet written
    bool computed = false;  // output ready
};

void Compute(Block& block, LineProcessor& processor)
{
    block.output.clear();
    block.allCompleted = true;
    const char* p = block.input.data();
    const char* const end = p + block.size;
    while (p < end) {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = newline != nullptr ? newline : end;
        block.allCompleted =
            processor.Append(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), block.output) &&
            block.allCompleted;
        block.output += '\n';
        p = newline != nullptr ? newline + 1 : end;
    }
}

// Cuts the input into blocks of whole lines.  Reads the file descriptor
// directly where there is one (a terminal or pipe gives what is there, so
// typed lines are answered at once), through stdio otherwise.
class Reader {
public:
    Reader(std::FILE* in, std::size_t blockBytes, bool skipByteOrderMark)
        : in_(in), fd_(fileno(in)), blockBytes_(blockBytes), skipByteOrderMark_(skipByteOrderMark)
    {
    }

    // Fills `block` with the next lines (the last one possibly without a
    // line end), the byte-order mark dropped from the first when asked;
    // returns false at the end of the input.
    bool Fill(Block& block)
    {
        if (!FillLines(block))
            return false;
        if (skipByteOrderMark_) {
            // The first block holds the whole first line, so the mark too.
            skipByteOrderMark_ = false;
            static constexpr char kMark[] = "\xEF\xBB\xBF";
            if (block.size >= 3 && std::memcmp(block.input.data(), kMark, 3) == 0) {
                std::memmove(block.input.data(), block.input.data() + 3, block.size - 3);
                block.size -= 3;
            }
        }
        return true;
    }

    bool Failed() const noexcept { return failed_; }
    int Errno() const noexcept { return errno_; }

private:
    bool FillLines(Block& block)
    {
        if (block.input.size() < blockBytes_)
            block.input.resize(blockBytes_);
        if (carry_.size() >= block.input.size())
            block.input.resize(carry_.size() * 2);
        if (!carry_.empty())  // memcpy from an empty vector's null data is undefined
            std::memcpy(block.input.data(), carry_.data(), carry_.size());
        block.size = carry_.size();
        carry_.clear();

        std::size_t lastLineEnd = 0;  // one past the last '\n' found
        std::size_t scanned = 0;
        while (true) {
            bool shortRead = false;
            if (!ended_) {
                if (block.size == block.input.size())
                    block.input.resize(block.input.size() * 2);  // a line longer than a block
                const std::size_t room = block.input.size() - block.size;
                const std::size_t got = ReadSome(block.input.data() + block.size, room);
                block.size += got;
                shortRead = got < room;
            }
            if (const void* found = memrchr(block.input.data() + scanned, '\n', block.size - scanned))
                lastLineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - block.input.data()) + 1;
            scanned = block.size;
            if (ended_)
                return block.size > 0;
            if (lastLineEnd > 0 && (shortRead || block.size == block.input.size())) {
                carry_.assign(block.input.data() + lastLineEnd, block.input.data() + block.size);
                block.size = lastLineEnd;
                return true;
            }
        }
    }

    std::size_t ReadSome(char* to, std::size_t room)
    {
        if (fd_ < 0) {
            const std::size_t got = std::fread(to, 1, room, in_);
            if (got < room) {
                ended_ = true;
                failed_ = std::ferror(in_) != 0;
                errno_ = errno;
            }
            return got;
        }
        while (true) {
            const ssize_t got = ::read(fd_, to, room);
            if (got > 0)
                return static_cast<std::size_t>(got);
            if (got < 0 && errno == EINTR)
                continue;
            ended_ = true;
            if (got < 0) {
                failed_ = true;
                errno_ = errno;
            }
            return 0;
        }
    }

    std::FILE* in_;
    int fd_;
    std::size_t blockBytes_;
    bool skipByteOrderMark_;
    std::vector<char> carry_;
    bool ended_ = false;
    bool failed_ = false;
    int errno_ = 0;
};

bool WriteBlock(const Block& block, std::FILE* out)
{
    if (!block.output.empty())
        std::fwrite(block.output.data(), 1, block.output.size(), out);
    return std::ferror(out) == 0;
}

// One job: read, compute and write on the calling thread.
bool RunOneJob(Reader& reader, std::FILE* out, LineProcessor& processor)
{
    Block block;
    bool allCompleted = true;
    while (reader.Fill(block)) {
        Compute(block, processor);
        allCompleted = block.allCompleted && allCompleted;
        if (!WriteBlock(block, out))
            break;
    }
    return allCompleted;
}

// Several jobs: this thread reads blocks into a ring of slots; workers
// compute them; whichever worker finishes the oldest unwritten block writes
// it and every finished block after it, so the output keeps input order and
// nobody waits on input to write output.  A slot is reused only after its
// block was written: at most `slots` blocks are in memory.
class Pipeline {
public:
    Pipeline(std::FILE* out, std::size_t slots) : out_(out), blocks_(slots) {}

    bool Run(Reader& reader, std::vector<std::unique_ptr<LineProcessor>>& processors)
    {
        std::vector<std::thread> workers;
        workers.reserve(processors.size());
        for (auto& processor : processors)
            workers.emplace_back([this, &processor] { Work(*processor); });

        std::uint64_t next = 0;
        while (true) {
            Block* block;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !blocks_[next % blocks_.size()].queued || stop_; });
                if (stop_)
                    break;
                block = &blocks_[next % blocks_.size()];
            }
            if (!reader.Fill(*block))
                break;
            std::lock_guard lock(mutex_);
            block->queued = true;
            block->computed = false;
            work_.push_back(next++);
            changed_.notify_all();
        }
        {
            std::lock_guard lock(mutex_);
            inputEnded_ = true;
            changed_.notify_all();
        }
        for (auto& worker : workers)
            worker.join();
        if (failure_)
            std::rethrow_exception(failure_);
        return allCompleted_;
    }

private:
    void Work(LineProcessor& processor)
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return !work_.empty() || inputEnded_; });
            if (work_.empty())
                return;
            const std::uint64_t sequence = work_.front();
            work_.pop_front();
            Block& block = blocks_[sequence % blocks_.size()];
            lock.unlock();
            try {
                Compute(block, processor);
            } catch (...) {
                lock.lock();
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
                block.output.clear();
                lock.unlock();
            }
            lock.lock();
            block.computed = true;
            WriteFinished(lock);
        }
    }

    // Called with the lock held; writes finished blocks in order unless
    // another worker is already doing so (it will see this one too).
    void WriteFinished(std::unique_lock<std::mutex>& lock)
    {
        if (writing_)
            return;
        writing_ = true;
        while (true) {
            Block& block = blocks_[nextToWrite_ % blocks_.size()];
            if (!block.queued || !block.computed)
                break;
            lock.unlock();
            const bool written = stop_ || WriteBlock(block, out_);
            lock.lock();
            allCompleted_ = block.allCompleted && allCompleted_;
            if (!written)
                stop_ = true;
            block.queued = false;
            ++nextToWrite_;
            changed_.notify_all();
        }
        writing_ = false;
    }

    std::FILE* out_;
    std::vector<Block> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint64_t> work_;
    std::uint64_t nextToWrite_ = 0;
    bool writing_ = false;
    bool inputEnded_ = false;
    bool stop_ = false;
    bool allCompleted_ = true;
    std::exception_ptr failure_;
};


}  // namespace

bool ProcessStream(std::FILE* in, std::FILE* out, bool& readFailed, const StreamOptions& options,
                   const LineProcessorFactory& makeProcessor)
{
    Reader reader(in, options.blockBytes == 0 ? 1 : options.blockBytes, options.skipByteOrderMark);
    bool allCompleted;
    if (options.jobs <= 1) {
        const auto processor = makeProcessor();
        allCompleted = RunOneJob(reader, out, *processor);
    } else {
        std::vector<std::unique_ptr<LineProcessor>> processors;
        for (unsigned k = 0; k < options.jobs; ++k)
            processors.push_back(makeProcessor());
        Pipeline pipeline(out, std::size_t{options.jobs} * std::max(1u, options.blocksPerJob));
        allCompleted = pipeline.Run(reader, processors);
    }
    readFailed = reader.Failed();
    if (readFailed)
        errno = reader.Errno();
    return allCompleted;
}

unsigned AvailableCores() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace tavik
