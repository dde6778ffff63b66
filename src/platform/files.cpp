#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/strings.h"
#include "platform/target.h"

FILE *FS_Open(const char *path, const char *mode) {
    int fd = open(path, (strchr(mode, '+') ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int refused = fstat(fd, &st) != 0   ? errno
                  : S_ISDIR(st.st_mode) ? EISDIR
                  : S_ISREG(st.st_mode) ? 0
                                        : EINVAL;
    FILE *fh = refused || fcntl(fd, F_SETFL, 0) != 0 ? nullptr : fdopen(fd, mode);
    if (!fh) {
        if (!refused) refused = errno;
        close(fd);
        errno = refused;
    }
    return fh;
}

int fexists(const char *path) {
    FILE *fh = FS_Open(path, "r");
    if (!fh) return 0;
    fclose(fh);
    return 1;
}

namespace {

// Temporary files are named after the file they replace, this suffix and
// six characters that mkstemp picks.
constexpr char TEMP_SUFFIX[] = ".tmp-";
constexpr size_t TEMP_RANDOM_LEN = 6;
// Links followed to the file a save replaces, as the kernel's own limit.
constexpr int MAX_LINK_HOPS = 40;

bool is_directory(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void remove_temporaries_in(const char *dir) {
    DIR *d = opendir(dir);
    if (!d) return;
    while (const dirent *entry = readdir(d)) {
        if (!FS_IsReplaceTemporary(entry->d_name)) continue;
        char path[REPLACE_PATH_LEN];
        struct stat st;
        if ((size_t)snprintf(path, sizeof(path), "%s/%s", dir, entry->d_name) < sizeof(path) &&
            lstat(path, &st) == 0 && S_ISREG(st.st_mode))
            unlink(path);
    }
    closedir(d);
}

// The configuration directory and each folder in it (links not followed).
void remove_stale_temporaries() {
    remove_temporaries_in(".");
    DIR *d = opendir(".");
    if (!d) return;
    while (const dirent *entry = readdir(d))
        if (entry->d_name[0] != '.' && is_directory(entry->d_name))
            remove_temporaries_in(entry->d_name);
    closedir(d);
}

constexpr char CONFIG_DIR[] = "filesystem/zuve12";

} // namespace

int FS_Mount() {
    if (chdir(CONFIG_DIR) != 0) {
        int error = errno;
        char cwd[PATH_MAX];
        fprintf(stderr, "%s/%s: no configuration directory (%s); showing the USB screen\n",
                getcwd(cwd, sizeof(cwd)) ? cwd : ".", CONFIG_DIR, strerror(error));
        return 0;
    }
    remove_stale_temporaries();
    return 1;
}

static DIR *open_dir;

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    open_dir = opendir(path);
    return open_dir != nullptr;
}

int FS_ReadDir(char *name) {
    if (!open_dir) return 0;
    const dirent *entry = readdir(open_dir);
    if (!entry) return 0;
    strlcpy(name, entry->d_name, DIRENT_NAME_LEN + 1);
    return 1;
}

void FS_CloseDir() {
    if (open_dir) closedir(open_dir);
    open_dir = nullptr;
}

void fempty(FILE *fh) {
    fflush(fh);
    long size = (fseek(fh, 0, SEEK_END) == 0) ? ftell(fh) : -1;
    if (size > 0) {
        int fd = fileno(fh);
        if (ftruncate(fd, 0) == 0 && ftruncate(fd, size) != 0) {
            // Could not extend again: the file stays empty, which is still zeros.
        }
    }
    rewind(fh);
}

bool FS_IsReplaceTemporary(const char *name) {
    const char *suffix = strstr(name, TEMP_SUFFIX);
    if (!suffix || suffix == name) return false;
    const char *random = suffix + strlen(TEMP_SUFFIX);
    if (strlen(random) != TEMP_RANDOM_LEN) return false;
    for (const char *c = random; *c; c++)
        if (!isalnum((unsigned char)*c)) return false;
    return true;
}

namespace {

int fail_step(ReplaceFile *rf, const char *step) {
    if (!rf->failed) {
        rf->error = errno ? errno : EIO;
        rf->failed = step;
    }
    return 0;
}

// The file at the end of the symbolic links from path (path itself when it
// is no link, or is not there yet); false for a loop or an overlong path.
bool follow_links(const char *path, char *out, size_t size) {
    if (strlcpy(out, path, size) >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        char link[REPLACE_PATH_LEN];
        ssize_t n = readlink(out, link, sizeof(link));
        if (n < 0) return true; // no link: later steps report what else is wrong
        const char *slash = strrchr(out, '/');
        size_t dir_len = (link[0] == '/' || !slash) ? 0 : (size_t)(slash - out) + 1;
        if ((size_t)n >= sizeof(link) || dir_len + (size_t)n >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        memcpy(out + dir_len, link, (size_t)n);
        out[dir_len + (size_t)n] = '\0';
    }
    errno = ELOOP;
    return false;
}

// New files get the mode that fopen would give them; a replaced file keeps
// its own.
mode_t mode_for(const char *path) {
    struct stat st;
    if (stat(path, &st) == 0) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// After a rename, the folder holds the new name only once it is synced.
bool sync_folder(const char *path) {
    char dir[REPLACE_PATH_LEN];
    strlcpy(dir, path, sizeof(dir));
    char *slash = strrchr(dir, '/');
    if (slash == dir)
        dir[1] = '\0';
    else if (slash)
        *slash = '\0';
    else
        strlcpy(dir, ".", sizeof(dir));
    int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

} // namespace

FILE *FS_ReplaceBegin(ReplaceFile *rf, const char *path) {
    rf->fh = nullptr;
    rf->in_place = false;
    rf->error = 0;
    rf->failed = nullptr;
    rf->tmp[0] = '\0';
    if (!follow_links(path, rf->path, sizeof(rf->path)))
        return fail_step(rf, "links not followed"), nullptr;
    // A FIFO or a device is written as it is: a rename would put a regular
    // file in its place. (A directory goes on and fails at the rename.)
    struct stat st;
    if (stat(rf->path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        rf->in_place = true;
        rf->fh = fopen(rf->path, "w");
        if (!rf->fh) fail_step(rf, "not opened");
        return rf->fh;
    }
    snprintf(rf->tmp, sizeof(rf->tmp), "%s%sXXXXXX", rf->path, TEMP_SUFFIX);
    // mkstemp creates exclusively: a file or link planted under the name
    // makes it pick another, and nothing is ever opened through a link.
    int fd = mkstemp(rf->tmp);
    if (fd < 0) {
        fail_step(rf, "temporary file not created");
        rf->tmp[0] = '\0';
        return nullptr;
    }
    if (fchmod(fd, mode_for(rf->path)) != 0 || !(rf->fh = fdopen(fd, "w+"))) {
        fail_step(rf, "temporary file not created");
        close(fd);
        unlink(rf->tmp);
        rf->tmp[0] = '\0';
    }
    return rf->fh;
}

void FS_ReplaceAbandon(ReplaceFile *rf) {
    if (!rf->fh) return;
    fclose(rf->fh);
    rf->fh = nullptr;
    if (!rf->in_place) unlink(rf->tmp);
}

int FS_ReplaceCommit(ReplaceFile *rf) {
    if (!rf->fh) return rf->failed ? 0 : fail_step(rf, "write failed");
    bool ok = (fflush(rf->fh) == 0 && !ferror(rf->fh)) || fail_step(rf, "write failed");
    bool sync = TARGET_SyncsFiles() && !rf->in_place;
    ok = ok && (!sync || fsync(fileno(rf->fh)) == 0 || fail_step(rf, "sync failed"));
    ok = (fclose(rf->fh) == 0 || fail_step(rf, "write failed")) && ok;
    rf->fh = nullptr;
    if (rf->in_place) return ok;
    ok = ok && (rename(rf->tmp, rf->path) == 0 || fail_step(rf, "rename failed"));
    if (!ok) {
        unlink(rf->tmp);
        return 0;
    }
    // The new contents are in place; a folder that cannot be synced only
    // risks the old file coming back after a power loss.
    if (TARGET_SyncsFiles() && !sync_folder(rf->path)) return fail_step(rf, "sync failed");
    return 1;
}
