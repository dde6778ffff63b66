/*
 * Stamps files through stat and decides whether a copy held in memory still matches the file on
 * disk.
 */
#include "graphics/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

#include "platform/clock.h"

namespace {

constexpr int64_t RACY_SECONDS = 2, NS_PER_S = 1000000000;

bool recently_changed(const FileStamp &stamp) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds are compared: with now at 100.9 s, a file changed at 98.9 can be held, one
    // changed at 99.0 cannot. A time in the future counts as recent.
    return stamp.mtime_ns / NS_PER_S > (int64_t)now.tv_sec - RACY_SECONDS;
}

} // namespace

bool FILESTAMP_Read(const char *path, FileStamp *stamp) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *stamp = {st.st_dev, st.st_ino, st.st_size,
              (int64_t)st.st_mtim.tv_sec * NS_PER_S + st.st_mtim.tv_nsec};
    return true;
}

bool FILESTAMP_StillHeld(HeldFile *held, const char *path) {
    if (!held->held) return false;
    uint32_t now = CLOCK_getms();
    if (held->checked_ms == now) return true;
    FileStamp stamp;
    // A failed comparison sticks until FILESTAMP_Hold runs again.
    held->held = FILESTAMP_Read(path, &stamp) && stamp == held->stamp;
    held->checked_ms = now;
    return held->held;
}

void FILESTAMP_Hold(HeldFile *held, const FileStamp &stamp) {
    held->stamp = stamp;
    held->checked_ms = CLOCK_getms();
    held->held = !recently_changed(stamp);
}
