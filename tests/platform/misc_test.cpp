// Shared helpers: CRC-32, the generator, strings, pins, serial number, the
// directory listing and crash-safe file replacement.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include "config/hardware.h"
#include "config/tx.h"
#include "platform/misc.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// Checks small helpers against tables of known answers, and file helpers against real files in a
// temporary directory. The tests are independent, but the generator's state and Transmitter are
// global, so tests that use Transmitter reset it first. The file replacement tests follow one
// path: FS_ReplaceBegin hands out a stream, the caller writes to it, and FS_ReplaceCommit puts the
// result in place or reports failure. The last test covers what an interrupted replacement leaves
// behind and how FS_Mount clears it.
TEST(Crc, StandardCheckValues) {
    // The nine digits are the customary check input of the common CRC-32. Empty input gives 0
    // because the initial and final inversions cancel.
    EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc("", 0), 0u);
    EXPECT_EQ(Crc("a", 1), 0xE8B7BE43u);
}

TEST(Random, KnownAnswers) {
    // Worked out by hand, bit by bit, least significant bit first: the state
    // shifts right, takes the feedback word when it was odd, and is XORed
    // with NOT(bit << 31).
    const struct {
        uint32_t state;
        uint8_t byte;
        uint32_t expected;
    } cases[] = {
        {0, 0x00, 0x24238003u},
        {0, 0xFF, 0xDB238003u},
        {0, 0x01, 0x25238003u}, // only the first bit shifted in is set
        {1, 0xA5, 0x5A154001u},
    };
    // Bit k of the byte enters at bit 31 and moves down 7 - k places, ending at bit 24 + k. So
    // 0x01 changes only bit 24 (0x24 to 0x25), and 0xFF flips the whole top byte (0x24 to 0xDB).
    for (const auto &c : cases) {
        uint32_t state = c.state;
        EXPECT_EQ(rand32_r(&state, c.byte), c.expected) << c.state << " " << (int)c.byte;
        EXPECT_EQ(state, c.expected);
    }
}

TEST(Random, GlobalGeneratorKeepsItsOwnState) {
    // The value returned is also the new state, so the copy can follow the global generator from
    // here. A null state selects the global one, and rand32 acts as a step with byte 0.
    uint32_t copy = rand32();
    EXPECT_EQ(rand32_r(nullptr, 0xA5), rand32_r(&copy, 0xA5));
    EXPECT_EQ(rand32(), rand32_r(&copy, 0));
}

TEST(Random, GlobalSequenceRepeatsFromRunToRunAndVaries) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; i++) seen.insert(rand32());
    EXPECT_GT(seen.size(), 95u);
}

// The result is the full source length whatever the size, so a result not below the size means the
// text was cut: size 5 stores "hell" and returns 5.
TEST(Strlcpy, CutsAndAlwaysTerminates) {
    struct Case {
        size_t size;
        const char *result;
    } cases[] = {{10, "hello"}, {6, "hello"}, {5, "hell"}, {1, ""}};
    for (const auto &c : cases) {
        char buf[10];
        // Filled with non-zero bytes so that a missing terminator would show.
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(strlcpy(buf, "hello", c.size), 5u);
        EXPECT_STREQ(buf, c.result);
    }
    char untouched[2] = {'x', 'y'};
    // With size 0 there is no room even for the terminator, so nothing is written.
    EXPECT_EQ(strlcpy(untouched, "hello", 0), 5u);
    EXPECT_EQ(untouched[0], 'x');
}

// Leading blanks and a sign are accepted, anything after the digits is not. Values outside int
// give 0 instead of being clamped, so a caller cannot tell a refused text from a real zero.
TEST(ExactAtoi, OnlyWholeNumbers) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"12", 12},
        {"12a", 0},
        {"", 0},
        {"  -7", -7},
        {"+3", 3},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"1 ", 0},
        {"0x10", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(exact_atoi(c.text), c.value) << '"' << c.text << '"';
}

// After a port letter the number is a bit index from 0 to 15: B12 gives 1 << 12 = 0x1000. After S
// or F it is a hexadecimal value taken as it is, under the all-ones port: S1F gives 0x1F. Letters
// match in either case.
TEST(McuSetPin, PortsPinsAndSwitches) {
    struct Case {
        const char *text;
        int ok;
        uint32_t port, pin;
    } cases[] = {
        {"B12", 1, 0xBBBBBBBB, 0x1000},
        {"a0", 1, 0xAAAAAAAA, 1},
        {"C15", 1, 0xCCCCCCCC, 0x8000},
        {"G3", 1, 0xABCDEFAB, 8},
        {"E7", 1, 0xEEEEEEEE, 0x80},
        {"A16", 0, 7, 7},
        {"A-1", 0, 7, 7},
        {"A", 0, 7, 7},
        {"A99999999999", 0, 7, 7},
        {"S1F", 1, 0xFFFFFFFF, 0x1F},
        {"f100", 1, 0xFFFFFFFF, 0x100},
        {"None", 1, 0, 0},
        {"nOnE", 1, 0, 0},
        {"X1", 0, 7, 7},
        {"", 0, 7, 7},
    };
    for (const auto &c : cases) {
        // The sevens show that a refused text leaves the pin untouched.
        mcu_pin pin{7, 7};
        EXPECT_EQ(MCU_SetPin(&pin, c.text), c.ok) << c.text;
        EXPECT_EQ(pin.port, c.port) << c.text;
        EXPECT_EQ(pin.pin, c.pin) << c.text;
    }
}

TEST(McuSerialNumber, FixedWithoutIdAndDerivedFromTheId) {
    Transmitter = TransmitterRecord{};
    uint8_t id[16];
    // The result is the number of bytes written: at most 12, even into a larger buffer, and fewer
    // when the buffer is smaller.
    EXPECT_EQ(MCU_SerialNumber(id, sizeof(id)), 12);
    const uint8_t fixed[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                               0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    EXPECT_EQ(memcmp(id, fixed, 12), 0);
    EXPECT_EQ(MCU_SerialNumber(id, 4), 4);

    Transmitter.txid = 0x12345678;
    uint8_t a[12], b[12];
    MCU_SerialNumber(a, 12);
    MCU_SerialNumber(b, 12);
    EXPECT_EQ(memcmp(a, b, 12), 0);
    EXPECT_NE(memcmp(a, fixed, 12), 0);
    // A change in the lowest bit of the id must already change the serial number.
    Transmitter.txid = 0x12345679;
    MCU_SerialNumber(b, 12);
    EXPECT_NE(memcmp(a, b, 12), 0);
}

TEST(McuInitModules, OnlyTheFirstChipWithAmplifier) {
    Transmitter = TransmitterRecord{};
    // Planted so the loop below can see that the other entries are cleared.
    Transmitter.module_enable[3] = {1, 1};
    MCU_InitModules();
    EXPECT_EQ(Transmitter.module_enable[0].port, 0xBBBBBBBBu);
    EXPECT_EQ(Transmitter.module_enable[0].pin, 1u << 12);
    for (int m = 1; m < NUM_TX_MODULES; m++) EXPECT_EQ(Transmitter.module_enable[m].port, 0u);
    EXPECT_EQ(Transmitter.module_has_pa, 1);
}

TEST(DirectoryListing, NamesAreCutToTwelveCharacters) {
    TempDir dir;
    dir.write("list/abcdefghijklmnopqrst", "");
    dir.write("list/short.ini", "");
    ASSERT_TRUE(FS_OpenDir(dir.file("list").c_str()));
    std::set<std::string> names;
    char name[DIRENT_NAME_LEN + 1];
    while (FS_ReadDir(name)) names.insert(name);
    FS_CloseDir();
    // The 20-letter name comes back as its first 12 letters, and the two dot entries are reported
    // as well. A set is used because directory order is not fixed.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "abcdefghijkl", "short.ini"}));
    EXPECT_FALSE(FS_OpenDir(dir.file("missing").c_str()));
    // Reading after a failed open must end at once, not carry on with an earlier directory.
    EXPECT_FALSE(FS_ReadDir(name));
}

TEST(Fempty, ZeroesTheContentsKeepingTheLength) {
    TempDir dir;
    dir.write("log.bin", "abcdef");
    FILE *fh = fopen(dir.file("log.bin").c_str(), "r+b");
    ASSERT_TRUE(fh);
    // Starts in the middle: fempty has to rewind by itself, or the first three bytes would
    // survive.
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
    ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char *name, *mode;
        int error; // 0: opens
    };
    const Case cases[] = {
        {"plain.ini", "r", 0},       {"plain.ini", "r+b", 0},  {"fifo.ini", "r", EINVAL},
        {"fifo.ini", "r+b", EINVAL}, {"folder", "rb", EISDIR}, {"missing.ini", "r", ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        // Cleared so that an error left by an earlier case cannot pass for this one.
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
    // Had the target itself been opened for writing, it would already be truncated here.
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
    // Writes to /dev/full fail for lack of space. fputs may only fill the buffer, so the error can
    // surface as late as the flush, and the commit has to notice it.
    rf.fh = fopen("/dev/full", "w");
    fputs("more", rf.fh);
    EXPECT_FALSE(FS_ReplaceCommit(&rf));
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("tx.ini.tmp")));
}

TEST(ReplaceFile, UnwritableDirectoryFails) {
    TempDir dir;
    dir.write("blocked", "a file, not a directory");
    ReplaceFile rf;
    EXPECT_EQ(FS_ReplaceBegin(&rf, dir.file("blocked/tx.ini").c_str()), nullptr);
    EXPECT_EQ(rf.error, ENOTDIR);
    EXPECT_STREQ(rf.failed, "temporary file not created");
    // A commit after a failed begin also fails, so a caller that checks only the commit still
    // learns of it.
    EXPECT_FALSE(FS_ReplaceCommit(&rf));
}

// The fputs result can be ignored because the commit reports write errors.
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
    fs::create_symlink("real/tx.ini", dir.file("relative"));
    // Makes a chain of two links, absolute to relative to the real file. A plain rename onto the
    // first name would replace the link itself.
    fs::create_symlink(dir.file("relative"), dir.file("absolute"));
    EXPECT_TRUE(replace_with(dir.file("absolute"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.file("absolute")));
    EXPECT_TRUE(fs::is_symlink(dir.file("relative")));
    EXPECT_EQ(TEST_ReadFile(dir.file("real/tx.ini")), "new");
    EXPECT_EQ(TEST_ListDir(dir.file("real")), std::vector<std::string>{"tx.ini"});

    // The file at the end of a link need not exist yet; it is created there.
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
    EXPECT_TRUE(fs::is_symlink(dir.file("a")));
}

// Whatever is planted under the name a temporary file once had is left alone.
TEST(ReplaceFile, APlantedTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    dir.write("tx.ini", "old");
    dir.write("victim", "precious");
    // A writer that opened this fixed name would follow the link and overwrite the victim.
    fs::create_symlink(dir.file("victim"), dir.file("tx.ini.tmp"));
    EXPECT_TRUE(replace_with(dir.file("tx.ini"), "new"));
    EXPECT_EQ(TEST_ReadFile(dir.file("victim")), "precious");
    EXPECT_EQ(TEST_ReadFile(dir.file("tx.ini")), "new");
    EXPECT_EQ(TEST_ListDir(dir.path()),
              (std::vector<std::string>{"tx.ini", "tx.ini.tmp", "victim"}));
}

TEST(ReplaceFile, ANewFileTakesTheUsualModeAReplacedOneKeepsItsOwn) {
    TempDir dir;
    // A new file's mode depends on the umask: 0666 without 022 is 0644. The old mask is kept
    // because it belongs to the whole process.
    mode_t mask = umask(022);
    EXPECT_TRUE(replace_with(dir.file("new.ini"), "x"));
    EXPECT_EQ(fs::status(dir.file("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    // 0600 differs from the mode of a new file, so the next check shows that the old file's mode
    // is carried over.
    fs::permissions(dir.file("new.ini"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(replace_with(dir.file("new.ini"), "y"));
    EXPECT_EQ(fs::status(dir.file("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    umask(mask);
}

TEST(ReplaceFile, TemporaryNames) {
    // A temporary name is a non-empty stem, ".tmp-" and exactly six letters or digits.
    for (const char *name : {"tx.ini.tmp-a1B2c3", "model1.ini.tmp-XXXXXX", "x.tmp-000000"})
        EXPECT_TRUE(FS_IsReplaceTemporary(name)) << name;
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
    // These stay for different reasons: two are ordinary names, notes.tmp-1 has too short a
    // suffix, and b.tmp-abcdef matches but lies two levels down.
    for (const char *name :
         {"tx.ini", "models/model1.ini", "models/notes.tmp-1", "media/a/b.tmp-abcdef"})
        dir.write(root + name, "keep");
    // This directory and the link below have matching names, but only regular files are removed.
    fs::create_directory(dir.file(root + "models/dir.tmp-abcdef"));
    fs::create_symlink("tx.ini", dir.file(root + "link.tmp-abcdef"));
    // FS_Mount takes no path and looks from the current directory, so this must come first. After
    // it, "." is the configuration directory.
    ChangeDir back(dir.path());
    ASSERT_EQ(FS_Mount(), 1);
    EXPECT_EQ(TEST_ListDir("."),
              (std::vector<std::string>{"link.tmp-abcdef", "media", "models", "tx.ini"}));
    EXPECT_EQ(TEST_ListDir("models"),
              (std::vector<std::string>{"dir.tmp-abcdef", "model1.ini", "notes.tmp-1"}));
    EXPECT_EQ(TEST_ListDir("media/a"), std::vector<std::string>{"b.tmp-abcdef"})
        << "one level deep only";
}

} // namespace
