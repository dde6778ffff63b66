#pragma once
// Temporary directories and files for tests, and runs of the emulator binary.
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // Writes a file below the directory, making its parent directories.
    void write(const std::string &name, const std::string &contents) const;

private:
    std::string path_;
};

std::string TEST_ReadFile(const std::string &path);
// The names in a directory, sorted.
std::vector<std::string> TEST_ListDir(const std::string &path);

// Changes into a directory for the life of the object.
class ChangeDir {
public:
    explicit ChangeDir(const std::string &dir);
    ~ChangeDir();

private:
    std::string old_;
};

// While it lives, a write that takes any file past the given size fails
// (EFBIG) as on a full disk, for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

struct RunResult {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs the emulator headless in dir with the script text and extra options.
RunResult TEST_RunHeadless(const std::string &dir, const std::string &script,
                           const std::string &extra_options = "");
// The same with another build of the emulator (the golden suite's).
RunResult TEST_RunBinaryHeadless(const std::string &binary, const std::string &dir,
                                 const std::string &script, const std::string &extra_options = "");
// The lines of a text that start with prefix, in order.
std::vector<std::string> TEST_LinesStarting(const std::string &text, const std::string &prefix);
// A copy of the shipped configuration directory below dir.
void TEST_CopyShippedConfig(const std::string &dir);
// For benchmarks: the virtual-time target, once, and the shipped
// configuration directory as the current one. False when it was done before.
bool TEST_EnterShippedConfig();
