#pragma once
// What the graphics modules keep of a file they hold decoded in memory
// (images, fonts): its identity, size and modification time, so that a
// file changed or replaced is read again.
#include <cstdint>
#include <sys/types.h>

struct FileStamp {
    dev_t dev;
    ino_t ino;
    off_t size;
    int64_t mtime_ns;
    bool operator==(const FileStamp &) const = default;
};

// A held file and when it was last compared with the file system.
struct HeldFile {
    FileStamp stamp;
    uint32_t checked_ms;
    bool held;
};

// The stamp of a regular file; false when there is none.
bool FILESTAMP_Read(const char *path, FileStamp *stamp);
// Whether what is held is still the file: compared at most once a
// millisecond of the firmware's clock (a screen's refresh uses the same
// files dozens of times).
bool FILESTAMP_StillHeld(HeldFile *held, const char *path);
// Holds the file read under stamp, unless it changed within the last two
// seconds: a second change within the file system's time granule could
// leave its stamp as it was, so such a file is read again each time.
void FILESTAMP_Hold(HeldFile *held, const FileStamp &stamp);
