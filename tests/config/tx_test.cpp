/*
 * Checks how the transmitter settings are loaded from tx.ini and hardware.ini, written back, and
 * saved only after a change. Each test works in its own temporary directory, which is also the
 * working directory, so the relative file names of the code under test land there. Results are
 * read from the global Transmitter record, field by field or as raw bytes, and from the text of
 * the written file. Tests of saving load first, because a save is judged against what the last
 * load or save left.
 */
#include "config/tx.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>

#include "config/ini.h"
#include "config/language.h"
#include "platform/crc.h"
#include "support/files.h"

namespace {

const std::string FIXTURES = std::string(ZUVE_SOURCE_DIR) + "/tests/config/fixtures";

// A byte copy of the whole record shows a change in any field, including those that setting_cases
// does not list.
std::vector<uint8_t> record_bytes() {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&Transmitter);
    return std::vector<uint8_t>(p, p + sizeof(Transmitter));
}

// The byte that time_format (low half) and date_format (high half) share.
uint8_t format_byte() {
    // Bit-fields have no address and offsetof does not accept them, so the shared byte is found as
    // the one right after vibration. The value 0x31 means time_format 1 and date_format 3.
    return reinterpret_cast<const uint8_t *>(
        &Transmitter)[offsetof(TransmitterRecord, vibration) + 1];
}

// The member order matters: dir_ is created before in_ enters it, and on destruction in_ goes
// first, so the working directory is left before it is removed.
class TxSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global; zeroing it makes sure that defaults seen after a load were set by
        // that load and not by an earlier test.
        memset(&Transmitter, 0, sizeof(Transmitter));
        CONFIG_ReadLang(0);
    }
    std::string written() const { return TEST_ReadFile(dir_.file("tx.ini")); }
    TempDir dir_;
    ChangeDir in_{dir_.path()};
};

// Each setting: its default and its value in the fixture that sets them all.
struct SettingCase {
    const char *name;
    // A plain function pointer is enough because the lambdas capture nothing. long long holds both
    // the negative touch values and 3000000000, which does not fit a signed 32-bit number.
    long long (*get)();
    long long initial;
    long long full;
};

// Fills the first two members of a SettingCase: SETTING(mode) gives the name "mode" for failure
// messages and a getter for Transmitter.mode.
#define SETTING(member) #member, [] { return (long long)Transmitter.member; }

// Used by two tests: DefaultsWithoutFiles compares the initial column, LoadsEveryKey the full one.
// The calibrate rows pick the first and last of the ten entries, and calibrate[1].max stays 0 in
// both columns to show that a neighbour is not touched.
const SettingCase setting_cases[] = {
    {SETTING(current_model), 1, 7},
    {SETTING(language), 0, 2},
    {SETTING(music_shutdown), 0, 1},
    {SETTING(mode), 2, 1},
    {SETTING(brightness), 5, 9},
    {SETTING(contrast), 5, 3},
    {SETTING(volume), 10, 6},
    {SETTING(vibration), 0, 4},
    {SETTING(power_alarm), 0, 15},
    {SETTING(batt_alarm), 4000, 4200},
    {SETTING(batt_critical), 3500, 3600},
    {SETTING(batt_warning_interval), 30, 60},
    {SETTING(splash_delay), 35, 0},
    {"time and date format byte", [] { return (long long)format_byte(); }, 0, 0x31},
    {SETTING(telem_units), 0, (1 << 7) | (1 << 6)},
    {SETTING(calibrate[0].max), 0, 4000},
    {SETTING(calibrate[0].min), 0, 100},
    {SETTING(calibrate[0].zero), 0, 2050},
    {SETTING(calibrate[1].max), 0, 0},
    {SETTING(calibrate[9].max), 0, 3900},
    {SETTING(calibrate[9].min), 0, 200},
    {SETTING(calibrate[9].zero), 0, 1990},
    {SETTING(touch.xscale), 0, -640},
    {SETTING(touch.yscale), 0, 512},
    {SETTING(touch.xoffset), 0, -20},
    {SETTING(touch.yoffset), 0, 7},
    {SETTING(autodimmer.timer), 20000, 3000000000LL},
    {SETTING(autodimmer.dimvalue), 0, 2},
    {SETTING(countdowntimersettings.prealerttime), 30000, 60000},
    {SETTING(countdowntimersettings.prealertinterval), 10000, 5000},
    {SETTING(countdowntimersettings.timeupinterval), 10000, 2000},
};

TEST_F(TxSettings, DefaultsWithoutFiles) {
    uint32_t crc = CONFIG_LoadTx();
    for (const SettingCase &c : setting_cases) EXPECT_EQ(c.get(), c.initial) << c.name;
    EXPECT_EQ(Transmitter.module_enable[0].port, 0xBBBBBBBBu);
    EXPECT_EQ(Transmitter.module_enable[0].pin, 1u << 12);
    EXPECT_EQ(Transmitter.module_has_pa, 1);
    // The load returns the checksum of the complete record, so other tests can compare two loads
    // by this one number.
    EXPECT_EQ(crc, Crc(&Transmitter, sizeof(Transmitter)));
}

TEST_F(TxSettings, LoadsEveryKey) {
    dir_.write("tx.ini", TEST_ReadFile(FIXTURES + "/tx_full.ini"));
    CONFIG_LoadTx();
    for (const SettingCase &c : setting_cases) EXPECT_EQ(c.get(), c.full) << c.name;
}

// Bit 7 stands for farenheit and bit 6 for feet. A line with the other unit clears nothing, so
// farenheit followed by celcius still gives 128. The last case expects 0 after one that left bit 7
// set, so each load has to start from the defaults. The spellings are the ones the file format
// uses.
TEST_F(TxSettings, TelemetryUnitsOnlyEverSwitchOn) {
    struct {
        const char *text;
        uint8_t units;
    } cases[] = {
        {"[telemetry]\ntemp=celcius\nlength=meters\n", 0},
        {"[telemetry]\ntemp=farenheit\n", 1 << 7},
        {"[telemetry]\nlength=feet\n", 1 << 6},
        {"[telemetry]\ntemp=farenheit\ntemp=celcius\n", 1 << 7},
        {"[telemetry]\ntemp=kelvin\nlength=miles\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        dir_.write("tx.ini", c.text);
        CONFIG_LoadTx();
        EXPECT_EQ(Transmitter.telem_units, c.units);
    }
}

// Calibration sections are numbered from 1 to 10, so 0, negative numbers, 11, a missing number,
// letters and a number too large for an integer are all refused. A known key in the wrong section,
// such as volume under autodimmer, counts as unknown too. The whole record is compared, so a value
// stored in a neighbouring field would show.
TEST_F(TxSettings, BadLinesChangeNothingElse) {
    CONFIG_LoadTx();
    const std::vector<uint8_t> defaults = record_bytes();
    const char *cases[] = {
        "[calibrate0]\nmax=123\nmin=123\nzero=123\n",
        "[calibrate-1]\nmax=123\nmin=123\nzero=123\n",
        "[calibrate-100]\nmax=123\nmin=123\nzero=123\n",
        "[calibrate]\nmax=123\n",
        "[calibrateX]\nmax=123\n",
        "[calibrate11]\nmax=123\nmin=123\nzero=123\n",
        "[calibrate99999999999999999999]\nmax=123\n",
        "[nosuchsection]\nvolume=3\n",
        "[calibrate1]\nmiddle=3\n",
        "[touch]\nzscale=3\n",
        "[autodimmer]\nvolume=3\n",
        "nosuchkey=3\n",
        "volume\n",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        dir_.write("tx.ini", text);
        CONFIG_LoadTx();
        EXPECT_EQ(record_bytes(), defaults);
    }
}

TEST_F(TxSettings, ReadingGoesOnAfterBadLines) {
    dir_.write("tx.ini", "volume=3\n[calibrate0]\nmax=1\n[nosuch]\nk=v\n[touch]\nxscale=9\n");
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.volume, 3);
    EXPECT_EQ(Transmitter.touch.xscale, 9);
}

// Values too large are cut to the width of their field, not limited to its maximum: 258 becomes 2
// in 8 bits, 70000 becomes 4464 in 16 bits, 17 becomes 1 in 4 bits, and -1 becomes 65535 in an
// unsigned 16-bit field. For mode the low 32 bits of 99999999999999 remain, which is 276447231.
TEST_F(TxSettings, NumbersKeepTheFieldsLowBits) {
    dir_.write("tx.ini", "current_model=258\nbatt_alarm=70000\ntime_format=17\n"
                         "mode=99999999999999\n[calibrate2]\nmax=-1\n");
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.current_model, 2);
    EXPECT_EQ(Transmitter.batt_alarm, 70000 & 0xFFFF);
    EXPECT_EQ(Transmitter.time_format, 1);
    EXPECT_EQ(Transmitter.calibrate[1].max, 0xFFFF);
    EXPECT_EQ(Transmitter.mode, (int32_t)(99999999999999LL & 0xFFFFFFFF));
}

TEST_F(TxSettings, WritesTheExactText) {
    dir_.write("tx.ini", TEST_ReadFile(FIXTURES + "/tx_full.ini"));
    uint32_t loaded = CONFIG_LoadTx();
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_EQ(written(), TEST_ReadFile(FIXTURES + "/tx_written.ini"));
    // Equal checksums mean that nothing in the record was lost or altered on the way through the
    // file.
    EXPECT_EQ(CONFIG_LoadTx(), loaded) << "the written file loads the same record";
    EXPECT_FALSE(std::filesystem::exists(dir_.file("tx.ini.tmp")));
}

TEST_F(TxSettings, WritesUntranslatedWithALanguageActive) {
    // Both a section name and a value get a translation here. Had either been written translated,
    // the next load would not recognise it.
    dir_.write("language/lang1.txt", ":celcius\nCelsius\n:telemetry\nTelemetrie\n");
    CONFIG_LoadTx();
    ASSERT_EQ(CONFIG_ReadLang(1), 1);
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    EXPECT_NE(written().find("[telemetry]\ntemp=celcius\n"), std::string::npos);
    EXPECT_STREQ(_tr("celcius"), "Celsius") << "translation is back on";
    CONFIG_ReadLang(0);
}

TEST_F(TxSettings, HardwareFileIsInTheRecordButNotWritten) {
    uint32_t plain = CONFIG_LoadTx();
    dir_.write("hardware.ini", "txid=abcdef12\n[modules]\nenable-a7105=A3\nconfig-cc2500=5\n");
    uint32_t with_hardware = CONFIG_LoadTx();
    // hardware.ini fills fields of the same record, so its values change the checksum as well.
    EXPECT_NE(plain, with_hardware);
    EXPECT_EQ(Transmitter.txid, 0xABCDEF12u);
    ASSERT_EQ(CONFIG_WriteTx(), 1);
    const std::string text = written();
    // The search covers the whole text, so a longer key that merely contains one of these strings
    // fails as well.
    for (const char *absent : {"txid", "enable", "module", "config", "absent", "A3"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST_F(TxSettings, SavesOnceAfterAChange) {
    CONFIG_LoadTx();
    // A result of 1 means that nothing is left to save, not that a file was written.
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("tx.ini"))) << "nothing changed";

    Transmitter.current_model = 4;
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    EXPECT_NE(written().find("current_model=4\n"), std::string::npos);

    // With the file removed, a second write would show as a new file. None appears because the
    // successful save became the new state to compare with.
    std::filesystem::remove(dir_.file("tx.ini"));
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("tx.ini"))) << "written once only";
}

// A full disk; this works for root too, whom permission bits do not stop.
TEST_F(TxSettings, FailedSaveKeepsTheOldFileAndIsRetried) {
    dir_.write("tx.ini", "current_model=3\n");
    CONFIG_LoadTx();
    const std::string old_text = written();

    Transmitter.current_model = 5;
    unsigned failed = CONFIG_FailedSaves();
    {
        // The limit lasts to the end of this block, so the later checks and the retry run without
        // it.
        FileSizeLimit full_disk(16);
        EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0);
        EXPECT_EQ(CONFIG_WriteTx(), 0);
    }
    // Both calls count, the conditional save and the direct write.
    EXPECT_EQ(CONFIG_FailedSaves(), failed + 2);
    EXPECT_EQ(written(), old_text);
    EXPECT_EQ(TEST_ListDir(dir_.path()), std::vector<std::string>{"tx.ini"})
        << "no temporary file is left";

    // The change is marked as saved only after a successful write, so it is still pending here.
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1) << "the failed save is not forgotten";
    EXPECT_NE(written().find("current_model=5\n"), std::string::npos);
}

TEST_F(TxSettings, FailedRenameReportsFailure) {
    CONFIG_LoadTx();
    // A file cannot be renamed over a directory, so the write fails at its last step. The
    // directory is made after the load, which therefore found no tx.ini and set the defaults.
    std::filesystem::create_directories(dir_.file("tx.ini/keep"));
    Transmitter.volume = 2;
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("tx.ini/keep")));
    EXPECT_EQ(TEST_ListDir(dir_.path()), std::vector<std::string>{"tx.ini"});
}

// Settings that could not be read are not replaced by defaults on disk.
TEST_F(TxSettings, AFileThereButUnusableIsNeverWrittenOver) {
    // The length is given because the text contains zero bytes; without it the string would end
    // after two bytes.
    const std::string garbage("\x01\x9c\0=\xff\n\x7f[\0]\n", 11);
    dir_.write("tx.ini", garbage);
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.current_model, 1) << "the defaults";
    Transmitter.volume = 3;
    unsigned failed = CONFIG_FailedSaves();
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0);
    EXPECT_EQ(CONFIG_FailedSaves(), failed + 1);
    EXPECT_EQ(written(), garbage);

    dir_.write("tx.ini", "volume=4\nbad line\n");
    // Loading a file with at least one usable line lifts the refusal to save.
    CONFIG_LoadTx();
    Transmitter.volume = 3;
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1) << "a file with some error lines is the settings' own";
    EXPECT_NE(written().find("volume=3\n"), std::string::npos);
}

} // namespace
