#pragma once
// Shared by the fuzz targets: a do-nothing host, and a scratch directory the
// readers find their input files in (removed at exit).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/target.h"

namespace fuzz {

inline void nothing() {}
inline void no_events(bool) {}
inline void no_text(int, int, const char *) {}

// A clock a millisecond later at every look, so that the readers' caches,
// which trust a file for the rest of the millisecond they checked it in,
// look at every input afresh.
inline uint32_t ticking_clock() {
    static uint32_t ms;
    return ++ms;
}

// A host on which drawing does nothing but draw.
inline void quiet_host() {
    static Target target{};
    target.now_ms = ticking_clock;
    target.safe_point = nothing;
    target.process_events = no_events;
    target.text_drawn = no_text;
    target.skip_file_sync = true;
    TARGET_Install(&target);
}

// The scratch directory (in $TMPDIR, else /tmp), with the folders the
// configuration readers look in.
inline const std::string &scratch() {
    static std::string dir;
    if (!dir.empty()) return dir;
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zuve12-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    for (const char *sub : {"/media", "/mymedia", "/language", "/models", "/template", "/layout"})
        if (mkdir((dir + sub).c_str(), 0700) != 0) abort();
    atexit([] { std::filesystem::remove_all(dir); });
    return dir;
}

// Runs in the scratch directory and goes back after, so that libFuzzer
// still finds its corpus by relative paths.
class InScratch {
public:
    InScratch() {
        if (!getcwd(back_, sizeof(back_)) || chdir(scratch().c_str()) != 0) abort();
    }
    ~InScratch() {
        if (chdir(back_) != 0) abort();
    }

private:
    char back_[4096];
};

// A link at path to target, made once (scratch files are written once per
// run and read under several names through these).
inline void link_once(const char *target, const char *path) {
    if (symlink(target, path) != 0 && errno != EEXIST) abort();
}

inline void write_file(const char *path, const uint8_t *data, size_t size) {
    FILE *fh = fopen(path, "wb");
    if (!fh) abort();
    if (size && fwrite(data, 1, size, fh) != size) abort();
    fclose(fh);
}

inline std::string read_file(const char *path) {
    std::string text;
    FILE *fh = fopen(path, "rb");
    if (!fh) abort();
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof(buf), fh)) text.append(buf, n);
    fclose(fh);
    return text;
}

// A little-endian signed 16-bit value taken from the front of the input.
inline int take16(const uint8_t *&data, size_t &size) {
    if (size < 2) return 0;
    int v = (int16_t)(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    return v;
}

} // namespace fuzz
