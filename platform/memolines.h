// The line store of a multi-line field: its text as lines separated by
// CR LF, kept in the widget's document (one block per stored line; the text
// ends with CR LF exactly when the last block is empty).
#pragma once

#include <string>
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

    // Replaces `fileName` with the whole text, safely: the text goes into a
    // new file beside it, named `temporaryName` and six random characters
    // (created exclusively, never through a link), is synced, and is then
    // renamed over `fileName`.  A file that cannot be
    // created (read-only folder, read-only existing file) raises
    // EFCreateError "Cannot create file <fileName>"; a short write (disk
    // full) raises EWriteError.  Either way `fileName` keeps its previous
    // content and no temporary file is left behind.
    void SaveToFile(const std::string& fileName, const std::string& temporaryName) const;

private:
    QPlainTextEdit* edit_;
};

}  // namespace tavik
