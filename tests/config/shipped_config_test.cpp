// The configuration directory that ships: every file reads cleanly and every
// translation covers the texts of the code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "config/ini.h"
#include "config/language.h"
#include "config/tx.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// These paths are absolute, built on the source directory, so they still hold after a test has
// changed the working directory.
const fs::path SHIPPED = fs::path(ZUVE_SOURCE_DIR) / "filesystem" / "zuve12";
const std::string TOOL = std::string(ZUVE_SOURCE_DIR) + "/tools/list_texts.py";
const std::string FIXTURES = std::string(ZUVE_SOURCE_DIR) + "/tests/config/fixtures";

// Takes every section and key, so a non-zero result of ini_parse comes from the text itself and
// not from a key nobody knows.
int accept(void *, const char *, const char *, const char *) {
    return 1;
}

struct ToolRun {
    int exit_code;
    std::string out;
};

// The output goes through a file because system() returns nothing but a status. The arguments
// reach the shell as they are, so callers quote their paths. The result is built before dir is
// destroyed, so the file is still there to be read. A shell that did not exit normally gives -1,
// which no test here expects.
ToolRun run_tool(const std::string &arguments) {
    TempDir dir;
    std::string out = dir.file("out.txt");
    int status = system(("python3 '" + TOOL + "' " + arguments + " >'" + out + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TEST_ReadFile(out)};
}

TEST(ShippedConfig, EveryIniFileReadsWithoutErrorLines) {
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(SHIPPED)) {
        if (entry.path().extension() != ".ini") continue;
        files++;
        EXPECT_EQ(ini_parse(entry.path().c_str(), accept, nullptr), 0) << entry.path();
    }
    // Without a minimum count, an empty directory would pass with nothing parsed.
    EXPECT_GE(files, 2);
}

TEST(ShippedConfig, EveryLanguageTranslatesEveryText) {
    int languages = 0;
    for (const auto &entry : fs::directory_iterator(SHIPPED / "language")) {
        // rfind with start 0 can match only at the beginning, so this is a prefix test: lang1.txt
        // is checked, other names are skipped.
        if (entry.path().filename().string().rfind("lang", 0) != 0) continue;
        languages++;
        ToolRun run = run_tool("--check '" + entry.path().string() + "'");
        EXPECT_EQ(run.exit_code, 0) << entry.path() << "\n" << run.out;
    }
    EXPECT_GE(languages, 1);
}

// File names are listed cut to 12 characters: a longer one could not be opened.
TEST(ShippedConfig, EveryLanguageLoadsUnderItsOwnName) {
    ChangeDir in(SHIPPED.string());
    char name[64];
    // Counting starts at 1 because 0 selects the untranslated texts. After the loop index is one
    // past the last language, so a value above 1 means at least one was found.
    unsigned index = 1;
    for (; CONFIG_LanguageName(index, name, sizeof(name)); index++) {
        EXPECT_STRNE(name, "Unknown") << index;
        EXPECT_EQ(CONFIG_ReadLang(index), (int)index) << name;
        EXPECT_STRNE(_tr("Save"), "Save") << name;
    }
    EXPECT_GT(index, 1u);
    // The active language is shared by the whole process; later tests expect untranslated texts.
    CONFIG_ReadLang(0);
}

// A FIFO in place of a file read at start-up used to hang it forever: it is
// named as unreadable, the start-up goes on, and a save leaves it a FIFO.
TEST(ShippedConfig, AFifoInPlaceOfAFileIsRefusedWithoutWaiting) {
    for (const char *name : {"tx.ini", "hardware.ini", "models/model1.ini", "media/config.ini"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        std::string file = dir.file(std::string("filesystem/zuve12/") + name);
        fs::remove(file);
        // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does
        // here.
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        dir.write("script.txt", "wait 3000\nclose save\n");
        // timeout ends a hanging program after 20 seconds and then exits with 124, the status
        // tested below. Standard error is kept because the message about the unreadable file is
        // looked for there.
        std::string cmd = "timeout 20 '" + std::string(ZUVE_BINARY) + "' -C '" + dir.path() +
                          "' --headless --script '" + dir.file("script.txt") + "' >/dev/null 2>'" +
                          dir.file("err.txt") + "' </dev/null";
        int status = system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(WEXITSTATUS(status), 124) << "start-up hung";
        EXPECT_NE(TEST_ReadFile(dir.file("err.txt")).find(std::string(name) + ": cannot be read"),
                  std::string::npos)
            << TEST_ReadFile(dir.file("err.txt"));
        // A save that renamed a new file over this name would have left a regular file.
        EXPECT_TRUE(fs::is_fifo(file));
    }
}

TEST(TextLister, FindsEveryFormOfCall) {
    ToolRun run = run_tool("--src '" + FIXTURES + "/texts_src'");
    EXPECT_EQ(run.exit_code, 0);
    // Line breaks and tabs inside a text are printed as escapes, so each text takes one line of
    // output.
    EXPECT_EQ(run.out, "Save\nTwo\\nlines\\ttabbed\nAdjacent literals\nQuote \" inside\nGröße\n");
}

TEST(TextLister, ReportsMissingAndEmptyTranslations) {
    ToolRun run =
        run_tool("--src '" + FIXTURES + "/texts_src' --check '" + FIXTURES + "/lang_partial.txt'");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "missing: Adjacent literals\nmissing: Quote \" inside\nmissing: Größe\n");
}

// Two different texts with the same hash could not be told apart by a lookup that goes by hash, so
// the check fails even when both are translated.
TEST(TextLister, ReportsTextsThatShareALookupHash) {
    const std::string dir = FIXTURES + "/texts_clash";
    ToolRun run = run_tool("--src '" + dir + "' --check '" + dir + "/lang_clash.txt'");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "same hash: Hd | Oa\n");
}

TEST(TextLister, ListsTheFirmwaresTexts) {
    ToolRun run = run_tool("");
    EXPECT_EQ(run.exit_code, 0);
    // The newline ties each text to the end of an output line.
    for (const char *text : {"English\n", "Unknown\n", "Save\n", "Exit\n"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

} // namespace
