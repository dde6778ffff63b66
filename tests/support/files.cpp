/*
 * Gives tests scratch directories, file access and runs of the emulator binary. The guard classes
 * change state of the whole process (current directory, file size limit, a signal handler) and put
 * it back in their destructors, so nested guards must end in reverse order. A headless run passes
 * its script and output through files in the given directory and hands back their contents with
 * the exit code.
 */
#include "support/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/virtual_target.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/zuve12-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made) abort();
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string &name, const std::string &contents) const {
    // The name must be relative: joining an absolute path would replace the directory.
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
}

std::string TEST_ReadFile(const std::string &path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // The signal a write past the limit raises would end the process.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) abort();
    rlimit limit = old_;
    // Only the soft limit is lowered; the kept hard limit lets the destructor raise it again
    // without privileges. A size above the hard limit ends in abort().
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) abort();
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back before the handler, so the signal stays ignored while the limit is in
    // force.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
}

std::vector<std::string> TEST_ListDir(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

ChangeDir::ChangeDir(const std::string &dir) : old_(fs::current_path()) {
    fs::current_path(dir);
    TEST_ForgetHeldFiles();
}

ChangeDir::~ChangeDir() {
    fs::current_path(old_);
    TEST_ForgetHeldFiles();
}

RunResult TEST_RunHeadless(const std::string &dir, const std::string &script,
                           const std::string &extra_options) {
    return TEST_RunBinaryHeadless(ZUVE_BINARY, dir, script, extra_options);
}

RunResult TEST_RunBinaryHeadless(const std::string &binary, const std::string &dir,
                                 const std::string &script, const std::string &extra_options) {
    std::string script_path = dir + "/script.txt";
    std::ofstream(script_path) << script;
    std::string out_path = dir + "/stdout.txt", err_path = dir + "/stderr.txt";
    // The quotes allow spaces in paths but not a single quote; extra_options stays unquoted so
    // that the shell splits it into separate options.
    std::string cmd = "'" + binary + "' -C '" + dir + "' --headless --script '" + script_path +
                      "' " + extra_options + " >'" + out_path + "' 2>'" + err_path + "' </dev/null";
    int status = system(cmd.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = TEST_ReadFile(out_path);
    r.err = TEST_ReadFile(err_path);
    return r;
}

void TEST_CopyShippedConfig(const std::string &dir) {
    fs::path to = fs::path(dir) / "filesystem";
    fs::create_directories(to);
    // Existing files are not overwritten but reported as an error, so each directory takes one
    // copy.
    fs::copy(fs::path(ZUVE_SOURCE_DIR) / "filesystem" / "zuve12", to / "zuve12",
             fs::copy_options::recursive);
}

bool TEST_EnterShippedConfig() {
    static bool done = false;
    if (done) return false;
    done = true;
    TEST_InstallVirtualTarget();
    if (chdir(ZUVE_SOURCE_DIR "/filesystem/zuve12") != 0) abort();
    TEST_ForgetHeldFiles();
    return true;
}

std::vector<std::string> TEST_LinesStarting(const std::string &text, const std::string &prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}
