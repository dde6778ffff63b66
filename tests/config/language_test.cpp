/*
 * Checks how texts are hashed, loaded from language files and looked up, and how translation is
 * switched off and on. The loaded translations and the Transmitter setting are global, so the
 * fixture returns to English before and after a test. Its tests write files into a directory of
 * their own, make that the current one, load a language by number and compare what _tr gives.
 */
#include "config/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "config/ini.h"
#include "config/tx.h"
#include "support/files.h"

namespace {

const std::string FIXTURES = std::string(ZUVE_SOURCE_DIR) + "/tests/config/fixtures";

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&Transmitter, 0, sizeof(Transmitter));
        CONFIG_ReadLang(0);
    }
    void TearDown() override { CONFIG_ReadLang(0); }
    // A language directory with the one file, read in as language 1.
    void load(const std::string &text) {
        dir_.write("language/lang1.txt", text);
        ChangeDir in(dir_.path());
        // A fatal assertion leaves this function alone; the calling test goes on after a failed
        // load.
        ASSERT_EQ(CONFIG_ReadLang(1), 1);
    }
    std::string name(unsigned index) {
        ChangeDir in(dir_.path());
        char buf[64];
        return CONFIG_LanguageName(index, buf, sizeof(buf)) ? buf : "(none)";
    }
    TempDir dir_;
};

// The upper half of the 32-bit FNV-1 hash is XORed onto the lower: "a" hashes to 0x050C5D7E, and
// 0x050C ^ 0x5D7E is 0x5872. FNV-1a, which swaps the two steps of the hash, would give 0xCD20.
TEST(FnvHash, FoldsThe32BitHash) {
    EXPECT_EQ(fnv_16_str(""), 0x811C ^ 0x9DC5);
    EXPECT_EQ(fnv_16_str("a"), 0x5872);
    EXPECT_EQ(fnv_16_str("Save"), 0x3F5B);
    EXPECT_EQ(fnv_16_str("foobar"), 0x8392);
}

TEST_F(Language, PairsAndEscapesFromTheFixture) {
    load(TEST_ReadFile(FIXTURES + "/lang_test.txt"));
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Save"), "Sichern");
    EXPECT_STREQ(_tr("Two\nlines"), "Zwei\nZeilen");
    EXPECT_STREQ(_tr("Tab\there"), "Tab\tda");
    EXPECT_STREQ(_tr("Back\\slash"), "Rueck\\wärts");
    EXPECT_STREQ(_tr("Empty"), "");
    const char *absent = "Not in the file";
    // Compares pointers: a text without a translation comes back as the very argument, not as a
    // copy.
    EXPECT_EQ(_tr(absent), absent);
    EXPECT_EQ(name(1), "Testsprache");
}

TEST_F(Language, TranslationOffAndOnNests) {
    load(":Save\nSichern\n");
    // From here the depth of "off" goes 1, 2, 1, 0, and translation returns at 0.
    CONFIG_EnableLanguage(0);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(0);
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Save") << "inner on must not end the outer off";
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Sichern");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Sichern") << "an unmatched on changes nothing";
}

int see_translation(void *user, const char *, const char *, const char *) {
    *static_cast<std::string *>(user) = _tr("Save");
    return 1;
}

TEST_F(Language, ReaderSeesUntranslatedTextsEvenWhenNested) {
    load(":Save\nSichern\n");
    dir_.write("x.ini", "k=v\n");
    std::string seen;
    CONFIG_EnableLanguage(0); // a writer that reads a file on its way
    EXPECT_EQ(CONFIG_IniParse(dir_.file("x.ini").c_str(), see_translation, &seen), 0);
    EXPECT_EQ(seen, "Save");
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Sichern");
}

TEST_F(Language, LoadedWhileOffTakesEffectAtTheMatchingOn) {
    dir_.write("language/lang1.txt", ":Save\nSichern\n");
    ChangeDir in(dir_.path());
    CONFIG_EnableLanguage(0);
    EXPECT_EQ(CONFIG_ReadLang(1), 1);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Sichern");
}

TEST_F(Language, SameHashFirstInFileWinsForBoth) {
    // The lookup goes by the 16-bit hash alone, so it cannot tell these two apart. If the hash
    // changes, this line fails first and a new pair is needed.
    ASSERT_EQ(fnv_16_str("Hd"), fnv_16_str("Oa"));
    load(":Hd\nerste\n:Oa\nzweite\n");
    EXPECT_STREQ(_tr("Hd"), "erste");
    EXPECT_STREQ(_tr("Oa"), "erste");
}

TEST_F(Language, LookupTableHolds429Entries) {
    std::string text;
    // 431 is two more than fit: t0 to t428 are kept, t429 and t430 stay English. The translations
    // are short enough that the text store is not what runs out.
    for (int i = 0; i < 431; i++)
        text += ":t" + std::to_string(i) + "\nu" + std::to_string(i) + "\n";
    load(text);
    EXPECT_STREQ(_tr("t0"), "u0");
    EXPECT_STREQ(_tr("t428"), "u428");
    EXPECT_STREQ(_tr("t429"), "t429");
    EXPECT_STREQ(_tr("t430"), "t430");
}

TEST_F(Language, TextStoreHolds8192Bytes) {
    // 32 translations of 250 characters and their terminators fill 8032
    // bytes; the 33rd would pass the end of the store.
    std::string text;
    for (int i = 0; i < 40; i++) {
        // Padding brings each one to 250 characters whatever the length of its number, so 33 of
        // them would need 33 * 251 = 8283 bytes.
        std::string translation =
            std::to_string(i) + std::string(250 - std::to_string(i).size(), 'z');
        text += ":t" + std::to_string(i) + "\n" + translation + "\n";
    }
    load(text);
    EXPECT_EQ(strlen(_tr("t31")), 250u);
    EXPECT_EQ(_tr("t31")[0], '3');
    EXPECT_STREQ(_tr("t32"), "t32");
    EXPECT_STREQ(_tr("t39"), "t39");
}

TEST_F(Language, RestOfAnOverlongLineIsNotALine) {
    // 299 characters are kept of the long line. If its tail were read as a line of its own,
    // ":Save" would take "falsch" as its translation.
    load(":Long\n" + std::string(299, 'y') + ":Save\nfalsch\n:Exit\nBeenden\n");
    EXPECT_EQ(std::string(_tr("Long")), std::string(299, 'y'));
    EXPECT_STREQ(_tr("Save"), "Save");
    EXPECT_STREQ(_tr("Exit"), "Beenden");
}

TEST_F(Language, LastEnglishTextWithoutTranslationIsDropped) {
    load(":Save\nSichern\n:Exit");
    EXPECT_STREQ(_tr("Save"), "Sichern");
    EXPECT_STREQ(_tr("Exit"), "Exit");
}

TEST_F(Language, EnglishWhenMissingOrChosen) {
    ChangeDir in(dir_.path());
    // 0 means English is in use, whether it was chosen or the file is missing; the stored setting
    // tells the two apart.
    EXPECT_EQ(CONFIG_ReadLang(3), 0) << "no language directory";
    EXPECT_EQ(Transmitter.language, 3) << "the setting is kept for a later run";
    dir_.write("language/lang1.txt", ":Save\nSichern\n");
    EXPECT_EQ(CONFIG_ReadLang(2), 0) << "fewer files than asked for";
    EXPECT_STREQ(_tr("Save"), "Save");
    EXPECT_EQ(CONFIG_ReadLang(1), 1);
    EXPECT_STREQ(_tr("Save"), "Sichern");
    EXPECT_EQ(CONFIG_ReadLang(0), 0);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Save"), "Save");
}

TEST_F(Language, ListedNames) {
    dir_.write("language/lang_de.txt", "\xEF\xBB\xBF"
                                       "Deutsch\r\n:Save\nSichern\n");
    dir_.write("language/LANGFR.TXT", "Français\n");
    dir_.write("language/lang_empty.txt", "\n:Save\nx\n");
    dir_.write("language/lang_colon.txt", ":Save\nx\n");
    dir_.write("language/readme.txt", "Not a language\n");
    EXPECT_EQ(name(0), "English");
    // Four files give three names, since two come out as "Unknown" and a set holds them once. The
    // set also leaves the order of the files in the directory open.
    std::set<std::string> names;
    for (unsigned i = 1; i <= 4; i++) names.insert(name(i));
    EXPECT_EQ(names, (std::set<std::string>{"Deutsch", "Français", "Unknown"}));
    EXPECT_EQ(name(5), "(none)");

    // The list and the loader number the files alike.
    for (unsigned i = 1; i <= 4; i++) {
        if (name(i) != "Deutsch") continue;
        ChangeDir in(dir_.path());
        EXPECT_EQ(CONFIG_ReadLang(i), (int)i);
        EXPECT_STREQ(_tr("Save"), "Sichern");
    }
}

TEST_F(Language, UnknownAndEnglishAreTranslatedToo) {
    load("Deutsch\n:English\nEnglisch\n:Unknown\nUnbekannt\n");
    // Written after the load, so lang1 stays the active language while this unnamed file is listed
    // as "Unbekannt".
    dir_.write("language/lang2.txt", "\n");
    std::set<std::string> names = {name(0), name(1), name(2)};
    EXPECT_EQ(names, (std::set<std::string>{"Englisch", "Deutsch", "Unbekannt"}));
}

} // namespace
