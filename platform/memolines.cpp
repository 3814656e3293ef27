#include "platform/memolines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

namespace {

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

// Removes the temporary file unless the save went through.
class TemporaryFile {
public:
    TemporaryFile(std::string path, int fd, const FileCalls& calls) : path_(std::move(path)), fd_(fd), calls_(calls)
    {
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            calls_.close(fd_);
        if (!committed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Closes the file; false when the system reports a failed write.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return calls_.close(fd) == 0;
    }
    void Commit() { committed_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    const FileCalls& calls_;
    bool committed_ = false;
};

std::string FolderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// An existing file that must not be replaced: read-only by its mode (even
// for a user who could write anyway), or not writable by this user.
bool ExistsReadOnly(const std::string& fileName)
{
    struct stat info {};
    if (::lstat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & 0222) == 0 || ::access(fileName.c_str(), W_OK) != 0;
}

// Creates a new file named `prefix` and six random letters or digits,
// exclusively (O_EXCL: never through a link, never an existing file), with
// the permissions a newly created file normally has: the system applies the
// process's umask (or the folder's default ACL) to 0666.  Returns the open
// descriptor and sets `path`, or returns -1.
int CreateNewFile(const std::string& prefix, std::string& path, const FileCalls& calls)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        path = prefix;
        for (const unsigned char r : random)
            path += kLetters[r % (sizeof kLetters - 1)];
        const int fd = calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size, const FileCalls& calls)
{
    while (size > 0) {
        const ssize_t written = calls.write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Syncs the folder that holds `fileName`, so that a rename in it is kept;
// as far as the folder allows (see ReplaceFileText).
void SyncFolderOf(const std::string& fileName, const FileCalls& calls)
{
    const std::string folder = FolderOf(fileName);
    const int fd = calls.open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    calls.fsync(fd);
    calls.close(fd);
}

}  // namespace

const FileCalls& SystemFileCalls()
{
    static constexpr FileCalls kSystem{SystemOpen, ::write, ::fsync, ::close, ::rename};
    return kSystem;
}

void ReplaceFileText(const std::string& fileName, const std::string& temporaryName, std::string_view text,
                     const FileCalls& calls)
{
    const std::string cannotCreate = "Cannot create file " + fileName;
    if (ExistsReadOnly(fileName))
        throw EFCreateError(cannotCreate);

    std::string path;
    const int fd = CreateNewFile(FolderOf(fileName) + temporaryName, path, calls);
    if (fd < 0)
        throw EFCreateError(cannotCreate);
    TemporaryFile temporary(path, fd, calls);

    if (!WriteAll(fd, text.data(), text.size(), calls) || calls.fsync(fd) != 0 || !temporary.Close())
        throw EWriteError();
    if (calls.rename(temporary.Path().c_str(), fileName.c_str()) != 0)
        throw EFCreateError(cannotCreate);
    temporary.Commit();
    SyncFolderOf(fileName, calls);
}

int LineStore::Add(const std::string& line)
{
    AddStrings({line});
    return Count() - 1;
}

void LineStore::AddStrings(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    QTextDocument* document = edit_->document();
    // After an empty text or a final line break the first line just follows
    // (and gets its own line break); otherwise it starts a new line.  Every
    // further line then follows a line break of its own making.
    const bool atLineStart = document->lastBlock().length() <= 1;  // empty last block
    QString text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const QString line = QString::fromStdString(lines[k]);
        if (atLineStart)
            text += line + QChar('\n');
        else
            text += QChar('\n') + line;
    }
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

int LineStore::Count() const
{
    const QTextDocument* document = edit_->document();
    const int blocks = document->blockCount();
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string LineStore::Strings(int index) const
{
    return edit_->document()->findBlockByNumber(index).text().toStdString();
}

std::string LineStore::Text() const
{
    // The raw text keeps every character as typed (no-break spaces too);
    // its paragraph separators are the line breaks.
    QString text = edit_->document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    return text.toStdString();
}

void LineStore::SaveToFile(const std::string& fileName, const std::string& temporaryName) const
{
    ReplaceFileText(fileName, temporaryName, Text());
}

}  // namespace tavik
