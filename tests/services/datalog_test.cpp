#include "services/datalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "mixer/mixer.h"
#include "mixer/model.h"
#include "platform/clock.h"
#include "services/rtc.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t SWITCH = 20; // a physical input that enables the log
constexpr unsigned CH8 = 100;  // item of source 39, output channel 8

Bytes selection(std::initializer_list<unsigned> items) {
    Bytes bits(DLOG_SELECTION_BYTES);
    for (unsigned item : items) bits[item / 8] |= (uint8_t)(1 << (item % 8));
    return bits;
}

Bytes header(uint8_t rate, const Bytes &bits) {
    Bytes h{DLOG_HEADER_MARK, DLOG_HEADER_VERSION, rate};
    h.insert(h.end(), bits.begin(), bits.end());
    return h;
}

void append(Bytes &to, const Bytes &more) {
    to.insert(to.end(), more.begin(), more.end());
}

Bytes le32(uint32_t v) {
    return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}

class DatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        MIXER_ClearModel();
        TIMER_Init(); // as a model load does: no count left from another test
        memset(&Telemetry, 0, sizeof(Telemetry));
        MIXER_GetInputs()[SWITCH] = 10000;
        Model.datalog.switch_src = SWITCH;
    }
    // A log file of size bytes, all free unless contents are given.
    void make_log(size_t size, const Bytes &contents = {}) {
        std::string bytes(size, '\0');
        bytes.replace(0, std::min(size, contents.size()),
                      std::string(contents.begin(), contents.end()), 0, size);
        dir_.write("datalog.bin", bytes);
    }
    Bytes log() const {
        std::string s = TEST_ReadFile(dir_.file("datalog.bin"));
        return Bytes(s.begin(), s.end());
    }
    void select(std::initializer_list<unsigned> items, uint8_t rate = 0) {
        Bytes bits = selection(items);
        memcpy(Model.datalog.source_bits, bits.data(), bits.size());
        Model.datalog.rate = rate;
    }
    // The main loop's 100 ms rhythm.
    static void run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 100) {
            TEST_Advance(100);
            DATALOG_Update();
        }
    }

    TempDir dir_;
    ChangeDir in_{dir_.path()};
};

TEST_F(DatalogTest, RecordSizes) {
    EXPECT_EQ(DATALOG_GetSize(selection({0, CH8}).data()), 3);
    EXPECT_EQ(DATALOG_GetSize(selection({DLOG_GPS_LOC, DLOG_RTC}).data()), 12);
    Bytes all(DLOG_SELECTION_BYTES, 0xFF);
    EXPECT_EQ(DATALOG_GetSize(all.data()), DLOG_MAX_DATA); // bits past item 131 count nothing
    Bytes past_the_items(DLOG_SELECTION_BYTES);
    past_the_items[16] = 0xF0;
    EXPECT_EQ(DATALOG_GetSize(past_the_items.data()), 0);
    EXPECT_EQ(DATALOG_ItemSize(DLOG_NUM_ITEMS), 0u);
}

TEST_F(DatalogTest, NamesAndRatesWithoutALogFile) {
    DATALOG_Init(); // no datalog.bin: only the file operations are off
    struct {
        unsigned item;
        const char *name;
    } names[] = {{0, "Timer1"},
                 {3, "Timer4"},
                 {4, "TelemV1"},
                 {61, ""},
                 {62, "AIL"},
                 {CH8, "Ch8"},
                 {DLOG_GPS_LOC, "GPS Coords"},
                 {DLOG_GPS_TIME, "GPS Time"},
                 {DLOG_RTC, "RTC Time"},
                 {DLOG_NUM_ITEMS, ""},
                 {1000, ""}};
    for (const auto &n : names) {
        char buf[32];
        EXPECT_EQ(std::string(DATALOG_Source(buf, sizeof(buf), n.item)), n.name) << n.item;
    }
    EXPECT_STREQ(DATALOG_RateString(0), "1 sec");
    EXPECT_STREQ(DATALOG_RateString(4), "60 sec");
    EXPECT_STREQ(DATALOG_RateString(7), "");
    EXPECT_EQ(DATALOG_RateInterval(3), 30000u);
    EXPECT_EQ(DATALOG_RateInterval(7), 60000u);
    EXPECT_EQ(DATALOG_GetSize(selection({0}).data()), 2);
    EXPECT_EQ(DATALOG_Remaining(), 0u);

    select({0});
    testing::internal::CaptureStderr();
    run(3000);
    DATALOG_Reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no datalog.bin: the flight log is off\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("datalog.bin")));
}

TEST_F(DatalogTest, SelectionBitsFollowTheModel) {
    DATALOG_ApplyMask(CH8, 1);
    DATALOG_ApplyMask(DLOG_RTC, 1);
    DATALOG_ApplyMask(DLOG_RTC, 0);
    DATALOG_ApplyMask(DLOG_NUM_ITEMS, 1);
    EXPECT_EQ(Bytes(Model.datalog.source_bits, Model.datalog.source_bits + DLOG_SELECTION_BYTES),
              selection({CH8}));
}

// Two runs of different selections, then a restart that appends a third:
// the search for the end steps over both with their own record lengths.
TEST_F(DatalogTest, RunsOfDifferentSelectionsByteByByte) {
    make_log(1000);
    Model.timers[0] = {0, 0, 0, -1500, TIMERKIND_PERMANENT};
    TIMER_Reset(0);
    MIXER_GetInputs()[39] = 15000; // +150 %
    select({0, CH8});
    DATALOG_Init();
    run(2500); // records at 0 (with the header), 1000 and 2000 ms
    MIXER_GetInputs()[39] = -15000;
    run(500);

    Telemetry.latitude = -123456789;
    Telemetry.longitude = 0x12345678;
    select({DLOG_GPS_LOC, DLOG_RTC}, 1);
    DATALOG_UpdateState(); // the page changed the selection
    run(4000);             // the first record 4 s after the change
    uint32_t first_rtc = RTC_GetValue();
    run(5000); // and one interval (5 s) later
    uint32_t second_rtc = RTC_GetValue();

    Bytes expected = header(0, selection({0, CH8}));
    append(expected, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F});
    append(expected, header(1, selection({DLOG_GPS_LOC, DLOG_RTC})));
    for (uint32_t rtc : {first_rtc, second_rtc}) {
        append(expected, {0xFF});
        append(expected, le32((uint32_t)-123456789));
        append(expected, le32(0x12345678));
        append(expected, le32(rtc));
    }
    Bytes file = log();
    ASSERT_EQ(file.size(), 1000u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + (long)expected.size()), expected);
    EXPECT_EQ(file[expected.size()], 0);
    EXPECT_EQ(DATALOG_Remaining(), 1000 - expected.size());

    // The -150 % reading came after the last record of the first run; a new
    // start appends a header of its own behind everything.
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 1000 - expected.size());
    select({3});
    run(100);
    Bytes third = header(0, selection({3}));
    append(third, {0xFF, 0, 0});
    append(expected, third);
    file = log();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + (long)expected.size()), expected);
}

TEST_F(DatalogTest, ExtremeValues) {
    make_log(100);
    Model.timers[1] = {0, 0, 0, -1500, TIMERKIND_PERMANENT};
    TIMER_Reset(1);
    MIXER_GetInputs()[39] = -15000;
    MIXER_GetInputs()[1] = 9999;
    TELEMETRY_SetType(TELEM_FRSKY);
    Telemetry.value[22] = -500000; // VSI: the low 16 bits are logged
    select({1, 4 + 21, 62, CH8});
    DATALOG_Init();
    run(100);
    Bytes expected = header(0, selection({1, 4 + 21, 62, CH8}));
    append(expected, {0xFF, 0xFF, 0xFF, 0xE0, 0x5E, 99, 0x80});
    Bytes file = log();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + (long)expected.size()), expected);
}

TEST_F(DatalogTest, NothingWithoutTheSwitch) {
    make_log(100);
    select({0});
    Model.datalog.switch_src = 0;
    DATALOG_Init();
    run(3000);
    MIXER_GetInputs()[SWITCH] = -10000;
    Model.datalog.switch_src = SWITCH;
    run(3000);
    EXPECT_EQ(log(), Bytes(100));
    MIXER_GetInputs()[SWITCH] = 10000;
    run(100);
    EXPECT_EQ(log()[0], DLOG_HEADER_MARK);
}

TEST_F(DatalogTest, FullLogWritesNothingMore) {
    make_log(23); // a 3-byte record needs 24 with its header
    select({0, CH8});
    DATALOG_Init();
    run(3000);
    EXPECT_EQ(log(), Bytes(23));
    EXPECT_EQ(DATALOG_Remaining(), 23u);

    make_log(28); // a header and two records fit exactly
    DATALOG_Init();
    run(5000);
    Bytes file = log();
    EXPECT_EQ(file[20], 0xFF);
    EXPECT_EQ(file[24], 0xFF);
    EXPECT_EQ(DATALOG_Remaining(), 0u);
}

// The end mark goes behind each block while there is room for it; the block
// that fills the file exactly goes without, and the file keeps its length.
TEST_F(DatalogTest, AnExactlyFullLogNeverGrows) {
    Bytes used(28, 0x55);
    used[0] = DLOG_END_MARK; // an empty log over old bytes
    make_log(used.size(), used);
    select({0, CH8});
    DATALOG_Init();
    run(500); // the header and the first record: 24 bytes
    Bytes file = log();
    EXPECT_EQ(file[24], DLOG_END_MARK);
    EXPECT_EQ(file[25], 0x55);
    run(3000); // the second record ends the file
    file = log();
    EXPECT_EQ(file.size(), 28u);
    EXPECT_EQ(file[24], DLOG_RECORD_MARK);
    EXPECT_EQ(DATALOG_Remaining(), 0u);
}

struct ScanCase {
    const char *what;
    Bytes contents;
    size_t size;
    uint32_t end;
};

// Where a start finds the end of the log in files it did not write whole.
TEST_F(DatalogTest, EndOfTheLogStaysInsideTheFile) {
    Bytes run1 = header(0, selection({0, CH8}));
    append(run1, {0xFF, 1, 0, 2, 0xFF, 3, 0, 4});
    Bytes truncated = run1;
    append(truncated, {0xFF, 5});
    Bytes big = header(0, Bytes(DLOG_SELECTION_BYTES, 0xFF));
    append(big, {0xFF, 1, 2, 3});
    Bytes garbage_header = {7, 1, 2};
    const ScanCase cases[] = {
        {"fresh", {}, 64, 0},
        {"one run", run1, 64, 28},
        {"run ending the file", run1, 28, 28},
        {"record cut by the end of the file", truncated, 30, 28},
        {"record longer than the file", big, 30, 20},
        {"header cut by the end of the file", garbage_header, 3, 0},
        {"empty file", {}, 0, 0},
    };
    for (const ScanCase &c : cases) {
        make_log(c.size, c.contents);
        DATALOG_Init();
        EXPECT_EQ(DATALOG_Remaining(), c.size - c.end) << c.what;
    }
}

// A run cut off mid-write leaves the block's first byte free: the next
// start writes over it and ends the log right behind its own block.
TEST_F(DatalogTest, BlockCutOffMidWriteIsOverwrittenWhole) {
    Bytes run1 = header(0, selection({0}));
    append(run1, {0xFF, 1, 0});
    Bytes cut = run1;
    append(cut, {0, 12, 0});
    append(cut, Bytes(40, 0xFF)); // longer than the block that replaces it
    make_log(100, cut);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 100u - run1.size());
    select({DLOG_RTC});
    run(100);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 100u - run1.size() - DLOG_HEADER_SIZE - 5);
}

TEST_F(DatalogTest, ResetEmptiesTheLogAndStartsAgainLater) {
    make_log(200);
    select({0});
    DATALOG_Init();
    run(2000);
    ASSERT_NE(log(), Bytes(200));
    DATALOG_Reset();
    EXPECT_EQ(log(), Bytes(200));
    EXPECT_EQ(DATALOG_Remaining(), 200u);
    run(3900);
    EXPECT_EQ(log(), Bytes(200));
    run(100);
    EXPECT_EQ(log()[0], DLOG_HEADER_MARK);
    EXPECT_EQ(DATALOG_Remaining(), 200u - 23);
}

} // namespace
