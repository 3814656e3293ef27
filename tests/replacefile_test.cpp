// Replacing the data file, watched through its system calls: the text is
// synced before the rename and the folder after it, and a call that fails
// leaves the previous file and no temporary one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/memolines.h"
#include "testsupport/tempfolder.h"

using tavik::FileCalls;
using tavik::ReplaceFileText;

namespace {

// What the recording calls saw, as "open folder", "write temporary", ...:
// each descriptor is named by what it was opened on (the folder, the
// temporary file).  One call may be made to fail.
struct Recording {
    std::vector<std::string> calls;
    std::map<int, std::string> names;
    std::string failing;  // e.g. "fsync temporary"; empty: none fails
    int error = EIO;
};
Recording* recording = nullptr;

std::string NameOf(int fd)
{
    const auto found = recording->names.find(fd);
    return found == recording->names.end() ? "?" : found->second;
}

// Records the call; true when it is the one to fail (errno set).
bool Record(const std::string& call)
{
    if (recording->calls.empty() || recording->calls.back() != call)  // one entry for a run of writes
        recording->calls.push_back(call);
    if (call != recording->failing)
        return false;
    errno = recording->error;
    return true;
}

int RecordOpen(const char* path, int flags, mode_t mode)
{
    const std::string name = (flags & O_DIRECTORY) != 0 ? "folder" : "temporary";
    if (Record("open " + name))
        return -1;
    const int fd = ::open(path, flags, mode);
    if (fd >= 0)
        recording->names[fd] = name;
    return fd;
}
ssize_t RecordWrite(int fd, const void* data, std::size_t size)
{
    return Record("write " + NameOf(fd)) ? -1 : ::write(fd, data, size);
}
int RecordFsync(int fd) { return Record("fsync " + NameOf(fd)) ? -1 : ::fsync(fd); }
int RecordClose(int fd)
{
    const bool fails = Record("close " + NameOf(fd));
    recording->names.erase(fd);
    const int result = ::close(fd);
    return fails ? -1 : result;
}
int RecordRename(const char* from, const char* to) { return Record("rename") ? -1 : ::rename(from, to); }

constexpr FileCalls kRecordingCalls{RecordOpen, RecordWrite, RecordFsync, RecordClose, RecordRename};

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// A folder of the test's own, holding tavik.dat with kPrevious.
class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Write("tavik.dat", kPrevious)) << folder_.Error();
        fileName_ = folder_.File("tavik.dat");
        folderPath_ = folder_.File("");
        recording = &recording_;
    }
    void TearDown() override { recording = nullptr; }

    static constexpr const char* kPrevious = "\r\nyear\r\n2001\r\n";
    static constexpr const char* kText = "\r\nyear\r\n2002\r\n";
    tavik::testing::TempFolder folder_;
    std::string fileName_, folderPath_;
    Recording recording_;
};

}  // namespace

// The order that makes the save safe: the whole text synced under the
// temporary name before it takes the file's name, and that name synced
// into the folder after.
TEST_F(ReplaceFile, SyncsTheTextBeforeTheRenameAndTheFolderAfterIt)
{
    ReplaceFileText(fileName_, "tavik.dat.", kText, kRecordingCalls);
    const std::vector<std::string> expected = {"open temporary", "write temporary", "fsync temporary",
                                               "close temporary", "rename",          "open folder",
                                               "fsync folder",   "close folder"};
    EXPECT_EQ(recording_.calls, expected);
    EXPECT_EQ(ReadAll(fileName_), kText);
    EXPECT_EQ(Entries(folderPath_), std::vector<std::string>{"tavik.dat"});
}

// Each failing call before the rename keeps the previous file and leaves no
// temporary one; after the rename the text is saved, and a folder that
// cannot be opened or synced does not undo that.
TEST_F(ReplaceFile, AFailingCallKeepsThePreviousFileOrTheSavedOne)
{
    enum class Outcome { CannotCreate, WriteError, Saved };
    const struct {
        const char* failing;
        int error;
        Outcome outcome;
    } cases[] = {
        {"open temporary", EACCES, Outcome::CannotCreate}, {"write temporary", ENOSPC, Outcome::WriteError},
        {"fsync temporary", EIO, Outcome::WriteError},     {"close temporary", EIO, Outcome::WriteError},
        {"rename", EXDEV, Outcome::CannotCreate},          {"open folder", EACCES, Outcome::Saved},
        {"fsync folder", EINVAL, Outcome::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        ASSERT_TRUE(folder_.Write("tavik.dat", kPrevious)) << folder_.Error();
        recording_ = Recording{};
        recording_.failing = c.failing;
        recording_.error = c.error;
        Outcome outcome = Outcome::Saved;
        try {
            ReplaceFileText(fileName_, "tavik.dat.", kText, kRecordingCalls);
        } catch (const tavik::EFCreateError& e) {
            outcome = Outcome::CannotCreate;
            EXPECT_EQ(e.Message(), "Cannot create file " + fileName_);
        } catch (const tavik::EWriteError&) {
            outcome = Outcome::WriteError;
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(ReadAll(fileName_), c.outcome == Outcome::Saved ? kText : kPrevious);
        EXPECT_EQ(Entries(folderPath_), std::vector<std::string>{"tavik.dat"});
        EXPECT_TRUE(recording_.names.empty()) << "a descriptor left open";
    }
}
