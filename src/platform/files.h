#pragma once
// The configuration directory and its files: existence, listing, emptying,
// and crash-safe replacement.
#include <cstdio>

enum { DIRENT_NAME_LEN = 12 };

// Opens a file the firmware reads ("r", "rb"; "r+b" also writes). It never
// waits (a FIFO in a file's place would wait for a writer forever) and takes
// regular files only: anything else fails, errno EISDIR for a directory and
// EINVAL for the rest.
FILE *FS_Open(const char *path, const char *mode);
// Whether path is a regular file that can be opened for reading.
int fexists(const char *path);

// The configuration directory below the start directory. Entering it also
// removes the temporary files that a crash in the middle of a save left in
// it and in its folders.
int FS_Mount();
int FS_OpenDir(const char *path);
int FS_ReadDir(char *name); // name holds DIRENT_NAME_LEN + 1 bytes
void FS_CloseDir();
void fempty(FILE *fh);

// Replacing a file so that a crash mid-write leaves the old one intact:
// write to a new temporary file beside it (created exclusively, under a
// name nobody can guess), then commit: flush, sync, rename over the old
// file, sync the folder. A symbolic link is written through: the file it
// ends at is replaced and the link stays. A FIFO or device is written in
// place (opened for writing only, as a stream: a FIFO waits for its reader).
enum { REPLACE_PATH_LEN = 1024 };
struct ReplaceFile {
    FILE *fh;                    // open for reading and writing (in place: writing)
    bool in_place;               // a FIFO or device, written as it is
    char path[REPLACE_PATH_LEN]; // the file replaced, after following links
    char tmp[REPLACE_PATH_LEN + 16];
    int error;          // errno of the step that failed; 0 while none did
    const char *failed; // that step, as a report names it ("write failed" ...)
};
FILE *FS_ReplaceBegin(ReplaceFile *rf, const char *path);
// 1 when every write, the close, the rename and the syncs succeeded. 0
// otherwise (error and failed say why): the old file is then untouched,
// unless only the last step, the folder's sync, failed.
int FS_ReplaceCommit(ReplaceFile *rf);
// Gives the new contents up: the old file stays as it was.
void FS_ReplaceAbandon(ReplaceFile *rf);
// Whether a directory entry's name is that of a replace-file temporary.
bool FS_IsReplaceTemporary(const char *name);
