// The directory listing, emptying a file and crash-safe file replacement.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// Each test works on real files in its own temporary directory and checks both what a call returns
// and what it leaves on disk. A replacement runs from FS_ReplaceBegin(), through writes to the
// stream it returns, to FS_ReplaceCommit(), which alone makes the new contents visible under the
// target name. Failures are read from errno after FS_Open() and from the ReplaceFile itself after
// a failed begin. The last tests tie the naming of temporary files to the clean-up that FS_Mount()
// does after an interrupted save.
TEST(DirectoryListing, NamesAreCutToTwelveCharacters) {
    TempDir dir;
    dir.write("list/abcdefghijklmnopqrst", "");
    dir.write("list/short.ini", "");
    ASSERT_TRUE(FS_OpenDir(dir.file("list").c_str()));
    std::set<std::string> names;
    char name[DIRENT_NAME_LEN + 1];
    while (FS_ReadDir(name)) names.insert(name);
    FS_CloseDir();
    // Compared as a set because a directory is read in no fixed order. The 20-letter name keeps
    // its first 12, and the dot entries are listed too.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "abcdefghijkl", "short.ini"}));
    EXPECT_FALSE(FS_OpenDir(dir.file("missing").c_str()));
    // After a failed open there is nothing to read, and the call must say so.
    EXPECT_FALSE(FS_ReadDir(name));
}

TEST(Fempty, ZeroesTheContentsKeepingTheLength) {
    TempDir dir;
    dir.write("log.bin", "abcdef");
    FILE *fh = fopen(dir.file("log.bin").c_str(), "r+b");
    ASSERT_TRUE(fh);
    // Moved off the start on purpose: zeroing from the current position would leave "abc" in
    // place.
    fseek(fh, 3, SEEK_SET);
    fempty(fh);
    EXPECT_EQ(ftell(fh), 0);
    fclose(fh);
    EXPECT_EQ(TEST_ReadFile(dir.file("log.bin")), std::string(6, '\0'));
}

TEST(FileExists, OnlyReadableFiles) {
    TempDir dir;
    dir.write("here.txt", "x");
    EXPECT_TRUE(fexists(dir.file("here.txt").c_str()));
    EXPECT_FALSE(fexists(dir.file("gone.txt").c_str()));
}

// A FIFO in a file's place used to hang the read forever; only regular
// files are opened, and nothing waits.
TEST(OpenForReading, OnlyRegularFilesAndNeverWaits) {
    TempDir dir;
    dir.write("plain.ini", "a=1\n");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait without
    // end.
    ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char *name, *mode;
        int error; // 0: opens
    };
    // A folder has to be refused at the open: on Linux fopen() accepts one for reading and only
    // the read fails.
    const Case cases[] = {
        {"plain.ini", "r", 0},       {"plain.ini", "r+b", 0},  {"fifo.ini", "r", EINVAL},
        {"fifo.ini", "r+b", EINVAL}, {"folder", "rb", EISDIR}, {"missing.ini", "r", ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        // Cleared so that an error left by an earlier case cannot satisfy the check.
        errno = 0;
        FILE *fh = FS_Open(dir.file(c.name).c_str(), c.mode);
        EXPECT_EQ(fh != nullptr, c.error == 0);
        if (fh) {
            char line[8] = "";
            EXPECT_TRUE(fgets(line, sizeof(line), fh));
            EXPECT_STREQ(line, "a=1\n");
            fclose(fh);
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
    EXPECT_FALSE(fexists(dir.file("fifo.ini").c_str()));
}

TEST(ReplaceFile, NewContentsAppearOnlyOnCommit) {
    TempDir dir;
    dir.write("tx.ini", "old");
    ReplaceFile rf;
    FILE *fh = FS_ReplaceBegin(&rf, dir.file("tx.ini").c_str());
    ASSERT_TRUE(fh);
    fputs("new", fh);
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "old");
    EXPECT_TRUE(FS_ReplaceCommit(&rf));
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.file("tx.ini.tmp")));
}

TEST(ReplaceFile, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    dir.write("tx.ini", "old");
    ReplaceFile rf;
    FILE *fh = FS_ReplaceBegin(&rf, dir.file("tx.ini").c_str());
    ASSERT_TRUE(fh);
    fputs("half", fh);
    fclose(fh); // the stream is gone: every later step fails
    // Every write to /dev/full fails for lack of space, but a short text first sits in the
    // stream's buffer. The error may thus show only when the commit flushes, and the commit must
    // notice it.
    rf.fh = fopen("/dev/full", "w");
    fputs("more", rf.fh);
    EXPECT_FALSE(FS_ReplaceCommit(&rf));
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("tx.ini.tmp")));
}

TEST(ReplaceFile, UnwritableDirectoryFails) {
    TempDir dir;
    // A path through a regular file fails with ENOTDIR even for root, whom directory permissions
    // would not stop.
    dir.write("blocked", "a file, not a directory");
    ReplaceFile rf;
    EXPECT_EQ(FS_ReplaceBegin(&rf, dir.file("blocked/tx.ini").c_str()), nullptr);
    EXPECT_EQ(rf.error, ENOTDIR);
    EXPECT_STREQ(rf.failed, "temporary file not created");
    // A commit after a failed begin is allowed and reports failure.
    EXPECT_FALSE(FS_ReplaceCommit(&rf));
}

// One whole save. The result of fputs() is not looked at, since a failed write makes the commit
// return false.
bool replace_with(const std::string &path, const char *text) {
    ReplaceFile rf;
    FILE *fh = FS_ReplaceBegin(&rf, path.c_str());
    if (!fh) return false;
    fputs(text, fh);
    return FS_ReplaceCommit(&rf);
}

// A save replaces the file a link ends at; the link stays a link.

TEST(ReplaceFile, WritesThroughSymbolicLinks) {
    TempDir dir;
    dir.write("real/tx.ini", "old");
    // A relative target counts from the link's own directory, not the working directory. The save
    // below follows two links: absolute, relative, then real/tx.ini.
    fs::create_symlink("real/tx.ini", dir.file("relative"));
    fs::create_symlink(dir.file("relative"), dir.file("absolute"));
    EXPECT_TRUE(replace_with(dir.file("absolute"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.file("absolute")));
    EXPECT_TRUE(fs::is_symlink(dir.file("relative")));
    EXPECT_EQ(TEST_ReadFile(dir.file("real/tx.ini")), "new");
    // The temporary file must be gone from the directory the links lead to.
    EXPECT_EQ(TEST_ListDir(dir.file("real")), std::vector<std::string>{"tx.ini"});

    // A link to a missing file is followed as well, and the save creates that file.
    fs::create_symlink("real/absent.ini", dir.file("dangling"));
    EXPECT_TRUE(replace_with(dir.file("dangling"), "made"));
    EXPECT_EQ(TEST_ReadFile(dir.file("real/absent.ini")), "made");
}

TEST(ReplaceFile, ALinkLoopIsRefused) {
    TempDir dir;
    fs::create_symlink("b", dir.file("a"));
    fs::create_symlink("a", dir.file("b"));
    ReplaceFile rf;
    EXPECT_EQ(FS_ReplaceBegin(&rf, dir.file("a").c_str()), nullptr);
    EXPECT_EQ(rf.error, ELOOP);
    // The loop must not be resolved by putting a regular file in the link's place.
    EXPECT_TRUE(fs::is_symlink(dir.file("a")));
}

// Whatever is planted under the name a temporary file once had is left alone.

TEST(ReplaceFile, APlantedTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    dir.write("tx.ini", "old");
    dir.write("victim", "precious");
    fs::create_symlink(dir.file("victim"), dir.file("tx.ini.tmp"));
    EXPECT_TRUE(replace_with(dir.file("tx.ini"), "new"));
    EXPECT_EQ(TEST_ReadFile(dir.file("victim")), "precious");
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "new");
    // All three names remain: the planted link was neither used nor removed, and no other
    // temporary file is left.
    EXPECT_EQ(TEST_ListDir(dir.path()),
              (std::vector<std::string>{"tx.ini", "tx.ini.tmp", "victim"}));
}

TEST(ReplaceFile, ANewFileTakesTheUsualModeAReplacedOneKeepsItsOwn) {
    TempDir dir;
    // The mask decides a new file's mode: 0666 without 022 gives 0644. It belongs to the whole
    // process, so it is put back at the end.
    mode_t mask = umask(022);
    EXPECT_TRUE(replace_with(dir.file("new.ini"), "x"));
    EXPECT_EQ(fs::status(dir.file("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    // 0600 differs from the 0644 a new file would get, so a replacement that forgot the old mode
    // would show.
    fs::permissions(dir.file("new.ini"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(replace_with(dir.file("new.ini"), "y"));
    EXPECT_EQ(fs::status(dir.file("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    umask(mask);
}

TEST(ReplaceFile, TemporaryNames) {
    for (const char *name : {"tx.ini.tmp-a1B2c3", "model1.ini.tmp-XXXXXX", "x.tmp-000000"})
        EXPECT_TRUE(FS_IsReplaceTemporary(name)) << name;
    // A temporary name needs something before ".tmp-" and exactly six letters or digits after it.
    // Here the start is missing, the ending has five or seven characters, or a dot is among the
    // six.
    for (const char *name : {"tx.ini", "tx.ini.tmp", ".tmp-abcdef", "a.tmp-abcde", "a.tmp-abcdefg",
                             "a.tmp-abc.ef", "model1.ini"})
        EXPECT_FALSE(FS_IsReplaceTemporary(name)) << name;
}

// What a crash in the middle of a save left is gone once the directory is
// entered again; nothing else is touched.

TEST(ConfigurationDirectory, EnteringItRemovesStaleTemporaries) {
    TempDir dir;
    const std::string root = "filesystem/zuve12/";
    for (const char *name : {"tx.ini.tmp-a1b2c3", "models/model1.ini.tmp-Zz9Yy8"})
        dir.write(root + name, "half");
    // These stay: "notes.tmp-1" has too short an ending, and b.tmp-abcdef fits the pattern but
    // lies two levels down.
    for (const char *name :
         {"tx.ini", "models/model1.ini", "models/notes.tmp-1", "media/a/b.tmp-abcdef"})
        dir.write(root + name, "keep");
    // The names of this folder and of the link below fit the pattern, yet both must survive
    // because neither is a regular file.
    fs::create_directory(dir.file(root + "models/dir.tmp-abcdef"));
    fs::create_symlink("tx.ini", dir.file(root + "link.tmp-abcdef"));
    ChangeDir back(dir.path());
    ASSERT_EQ(FS_Mount(), 1);
    // FS_Mount() has made the configuration directory the working directory, so the relative paths
    // from here on start there.
    EXPECT_EQ(TEST_ListDir("."),
              (std::vector<std::string>{"link.tmp-abcdef", "media", "models", "tx.ini"}));
    EXPECT_EQ(TEST_ListDir("models"),
              (std::vector<std::string>{"dir.tmp-abcdef", "model1.ini", "notes.tmp-1"}));
    EXPECT_EQ(TEST_ListDir("media/a"), std::vector<std::string>{"b.tmp-abcdef"})
        << "one level deep only";
}

} // namespace
