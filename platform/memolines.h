// The line store of a multi-line field: its text as lines separated by
// CR LF, kept in the widget's document (one block per stored line; the text
// ends with CR LF exactly when the last block is empty).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/exceptions.h"

class QPlainTextEdit;

namespace tavik {

// The data file could not be created (read-only folder or file).
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// The data file could not be written whole (disk full).
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// The system calls that replacing a file makes, so that a test can watch
// them or make one fail; SystemFileCalls() gives the system's own.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
const FileCalls& SystemFileCalls();

// Replaces `fileName` with `text`, safely: the text goes into a new file
// beside it, named `temporaryName` and six random characters (created
// exclusively, never through a link), is synced, and is then renamed over
// `fileName`; the folder is synced after the rename, so that the new name
// survives a crash (a folder that cannot be opened or synced does not fail
// the save: the text is already safe under one name or the other).  A file
// that cannot be created (read-only folder, read-only existing file) raises
// EFCreateError "Cannot create file <fileName>"; a short write (disk full)
// or a failed sync raises EWriteError.  Either way `fileName` keeps its
// previous content and no temporary file is left behind.
void ReplaceFileText(const std::string& fileName, const std::string& temporaryName, std::string_view text,
                     const FileCalls& calls = SystemFileCalls());

class LineStore {
public:
    explicit LineStore(QPlainTextEdit* edit) : edit_(edit) {}

    // Adds `line` as a new last line: after the text when it is empty or ends
    // with a line break (then followed by one), otherwise after a new line
    // break.  Returns the new line's index.
    int Add(const std::string& line);

    // Adds the lines as Add would one by one, in a single edit.
    void AddStrings(const std::vector<std::string>& lines);

    // The stored lines: the text split at its line breaks, not counting the
    // empty rest after a final line break.
    int Count() const;
    std::string Strings(int index) const;

    // The whole text, CR LF between lines.
    std::string Text() const;

    // Replaces `fileName` with the whole text (ReplaceFileText).
    void SaveToFile(const std::string& fileName, const std::string& temporaryName) const;

private:
    QPlainTextEdit* edit_;
};

}  // namespace tavik
