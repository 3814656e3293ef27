// A folder of the test's own for the GoogleTest tests.  GoogleTest's
// temporary folder (TempDir: $TEST_TMPDIR, $TMPDIR or /tmp) is shared by
// every test and every run, so a fixed file name there meets another run's
// file; this makes a fresh folder inside it (mkdtemp) and removes it with
// everything in it at the end.  Where it cannot be made, Ok() is false and
// Error() says why: the test fails with that message.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavik::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = ::testing::TempDir() + "tavik-test-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        } else {
            const int cause = errno;
            error_ = "cannot make a folder in " + ::testing::TempDir() + ": " + std::strerror(cause);
        }
    }
    ~TempFolder()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& Error() const { return error_; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Writes `text` to the file `name` inside the folder; false (and Error()
    // saying why) when it cannot be written whole.
    bool Write(const std::string& name, const std::string& text)
    {
        if (!Ok())
            return false;
        const std::string path = File(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            const int cause = errno;
            error_ = "cannot open " + path + ": " + std::strerror(cause);
            return false;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !written) {
            error_ = "cannot write " + path;
            return false;
        }
        return true;
    }

private:
    std::string path_, error_;
};

}  // namespace tavik::testing
