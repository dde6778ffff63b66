/*
 * Builds flight logs byte by byte in memory and checks the CSV text or the refusal that
 * DLOGCSV_Convert gives for them. The same log of two runs serves as the good case, as the source
 * of the truncated ones and as input for the command-line tool, which is run through the shell and
 * judged by its exit code, its messages and the file it writes. The last test takes its log from a
 * headless run of the firmware instead.
 */
#include "datalog_reader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "services/datalog.h"
#include "services/telemetry.h"
#include "support/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Item numbers, which are also bit positions in a header's selection: 62 is bit 6 of byte 7, 100
// is bit 4 of byte 12.
constexpr unsigned CH8 = 100, AIL = 62;

Bytes header(uint8_t rate, std::initializer_list<unsigned> items) {
    Bytes h{DLOG_HEADER_MARK, DLOG_HEADER_VERSION, rate};
    // The resize fills the rest with zeros, so nothing is selected until the loop sets its bit.
    h.resize(DLOG_HEADER_SIZE);
    for (unsigned item : items) h[DLOG_HEADER_SELECTION + item / 8] |= (uint8_t)(1 << (item % 8));
    return h;
}

// Keeps the low 32 bits, so negative values come out in two's complement: -1500 becomes 24 FA FF
// FF.
Bytes le32(int64_t v) {
    return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Two runs of different selections and rates, then free space.
const Bytes two_runs = cat({
    header(0, {0, 4, CH8, DLOG_RTC}),
    {0xFF, 90, 0, 123, 0, 0x7F},
    le32(0),
    {0xFF, 0xFF, 0xFF, 0, 0, 0x80},
    le32(59 * 86400 + 86399),
    header(1, {AIL, DLOG_GPS_LOC}),
    {0xFF, 0x9C},
    le32(-3723500),
    le32(36000000),
    Bytes(64),
});

std::string convert(const Bytes &log, int layout = TELEM_DAVE) {
    std::string csv, error;
    EXPECT_TRUE(DLOGCSV_Convert(log.data(), log.size(), layout, csv, error)) << error;
    return csv;
}

TEST(DatalogCsv, EveryRunInOrderWithTheColumnsOfAllRuns) {
    // The columns are the union of both selections, and a run leaves the cells it did not log
    // empty. Timer1 and Ch8 are signed: FF FF reads -1 and 0x80 reads -128. The clock counts
    // seconds from 2012-01-01, so 59 whole days land on February 29. Latitude is stored in
    // milliseconds of arc: -3723500 / 3600000 is -1.0343055.
    EXPECT_EQ(convert(two_runs),
              "run,time logged (s),Timer1 (s),TelemV1 (V),AIL (%),Ch8 (%),GPS Latitude (deg),"
              "GPS Longitude (deg),RTC Time\n"
              "1,0,90,12.3,,127,,,2012-01-01 00:00:00\n"
              "1,1,-1,0.0,,-128,,,2012-02-29 23:59:59\n"
              "2,0,,,-100,,-1.0343055,10.0000000,\n");
}

TEST(DatalogCsv, TelemetryNamedAndScaledByLayout) {
    // The selection is a bit set, so the order of this list is lost and the record holds item 4 +
    // 8 before 4 + 9. DC FF is read unsigned as 65500 rpm, F6 FF signed as -10 degrees. A speed of
    // 1000 gives 3.600 km/h. The GPS time packs seconds, minutes, hours, day, month and year from
    // the lowest bit up; an all-zero one is printed as it is. Rate 2 puts the records 10 s apart.
    Bytes log = cat({header(2, {4 + 9, 4 + 8, DLOG_GPS_ALT, DLOG_GPS_SPEED, DLOG_GPS_TIME}),
                     {0xFF, 0xDC, 0xFF, 0xF6, 0xFF},
                     le32(-1500),
                     le32(1000),
                     le32(56 | 34 << 6 | 12 << 12 | 17 << 17 | 5 << 22 | 24u << 26),
                     {0xFF, 0, 0, 0, 0},
                     le32(0),
                     le32(0),
                     le32(0)});
    EXPECT_EQ(convert(log, TELEM_DSM),
              "run,time logged (s),RPM,Temp (C),GPS Alt. (m),GPS Speed (km/h),GPS Time\n"
              "1,0,65500,-10,-1.500,3.600,2024-05-17 12:34:56\n"
              "1,10,0,0,0.000,0.000,2000-00-00 00:00:00\n");
    EXPECT_EQ(convert(header(0, {4 + 20}), TELEM_FRSKY), "run,time logged (s),Alt (m)\n");
}

TEST(DatalogCsv, EmptyLogs) {
    EXPECT_EQ(convert({}), "run,time logged (s)\n");
    // Zero bytes are free space, so a blank log converts like an empty one.
    EXPECT_EQ(convert(Bytes(100)), "run,time logged (s)\n");
    // A header without records still adds its columns.
    EXPECT_EQ(convert(header(0, {0})), "run,time logged (s),Timer1 (s)\n");
}

struct Malformed {
    const char *what;
    Bytes log;
    const char *error;
};

TEST(DatalogCsv, MalformedCopiesAreRefused) {
    // A 20-byte header, one whole record of 10 bytes, then 3 bytes of the next record, which
    // therefore starts at byte 30.
    Bytes truncated(two_runs.begin(), two_runs.begin() + 20 + 10 + 3);
    Bytes record_first = cat({{0xFF, 1, 2}, header(0, {0})});
    // The header takes 20 bytes and the record 3, so 0x42 stands at byte 23. The zeros after it
    // keep the file from counting as cut off.
    Bytes unknown = cat({header(0, {0}), {0xFF, 1, 0, 0x42}, Bytes(30)});
    Bytes old_format = header(0, {0});
    old_format[1] = 11;
    Bytes past_the_items = header(0, {0});
    // Bit 4 of selection byte 16 is item 132, beyond the last one.
    past_the_items[DLOG_HEADER_SELECTION + 16] = 0x10;
    const Malformed cases[] = {
        {"cut mid-record", truncated,
         "cut off: the block at byte 30 runs past the end of the file"},
        {"cut mid-header", Bytes(two_runs.begin(), two_runs.begin() + 12),
         "cut off: the block at byte 0 runs past the end of the file"},
        {"record first", record_first, "not a flight log: a record before any header at byte 0"},
        {"unknown block", unknown, "not a flight log: an unknown block (42 00) at byte 23"},
        {"other version", old_format, "not a flight log: an unknown block (03 0b) at byte 0"},
        {"rate", header(5, {0}), "not a flight log: a header with rate 5 at byte 0"},
        {"selection", past_the_items,
         "not a flight log: a header selecting items past the last one at byte 0"},
    };
    for (const Malformed &c : cases) {
        // The text starts out non-empty so that the check below proves a refusal clears it.
        std::string csv = "old", error;
        EXPECT_FALSE(DLOGCSV_Convert(c.log.data(), c.log.size(), TELEM_DAVE, csv, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(csv, "") << c.what;
    }
}

// The arguments reach the shell as they are, so callers quote their paths and may add
// redirections. Each call overwrites err, which has to be read before the next run.
int run_tool(const std::string &args, const TempDir &dir) {
    std::string cmd = std::string("'") + DATALOG_CSV + "' " + args + " 2>'" + dir.file("err") + "'";
    int status = system(cmd.c_str());
    // A tool ended by a signal gives -1, which matches none of the expected exit codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DatalogCsv, CommandLine) {
    TempDir dir;
    dir.write("datalog.bin", std::string(two_runs.begin(), two_runs.end()));
    dir.write("bad.bin", "\xff\x01");
    dir.write("out.csv", "earlier\n");
    std::string log = dir.file("datalog.bin"), out = dir.file("out.csv");
    EXPECT_EQ(run_tool("--layout dave '" + log + "' '" + out + "'", dir), 0);
    EXPECT_EQ(TEST_ReadFile(out), convert(two_runs));

    // Exit code 1 stands for a log that cannot be read or converted, 2 for wrong usage.
    EXPECT_EQ(run_tool("'" + dir.file("bad.bin") + "' '" + out + "'", dir), 1);
    EXPECT_EQ(TEST_ReadFile(dir.file("err")),
              "datalog_csv: " + dir.file("bad.bin") +
                  ": not a flight log: a record before any header at byte 0\n");
    EXPECT_EQ(TEST_ReadFile(out), convert(two_runs)); // untouched
    EXPECT_EQ(run_tool("'" + dir.file("missing.bin") + "'", dir), 1);
    EXPECT_EQ(TEST_ReadFile(dir.file("err")), "datalog_csv: cannot read " +
                                                  dir.file("missing.bin") +
                                                  ": No such file or directory\n");
    EXPECT_EQ(run_tool("'" + dir.path() + "'", dir), 1); // a directory, not a log
    EXPECT_EQ(TEST_ReadFile(dir.file("err")),
              "datalog_csv: cannot read " + dir.path() + ": Is a directory\n");
    EXPECT_EQ(run_tool("--layout jeti '" + log + "'", dir), 2);
    EXPECT_EQ(TEST_ReadFile(dir.file("err"))
                  .rfind("datalog_csv: unknown layout jeti (dave, dsm or frsky)\n"
                         "usage: datalog_csv ",
                         0),
              0u);
    EXPECT_EQ(run_tool("'" + log + "' --layout", dir), 2);
    EXPECT_EQ(
        TEST_ReadFile(dir.file("err")).rfind("datalog_csv: --layout needs a layout name\n", 0), 0u);
    EXPECT_EQ(run_tool("", dir), 2);
    EXPECT_EQ(run_tool("--frobnicate '" + log + "'", dir), 2);
    EXPECT_EQ(TEST_ReadFile(dir.file("err"))
                  .rfind("datalog_csv: unknown option --frobnicate\n"
                         "usage: datalog_csv ",
                         0),
              0u);
    for (const char *help : {"--help", "-h"}) {
        EXPECT_EQ(run_tool(std::string(help) + " >'" + dir.file("out") + "'", dir), 0) << help;
        EXPECT_EQ(TEST_ReadFile(dir.file("out")).rfind("usage: datalog_csv ", 0), 0u) << help;
        EXPECT_EQ(TEST_ReadFile(dir.file("err")), "") << help;
    }
}

// The flight log of a run, through the tool: the first record already sees
// the sticks where they rest (aileron centred), not their power-on -100 %.
TEST(DatalogCsv, TheFirstRecordSeesTheSticksAtRest) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    const std::string model = dir.file("filesystem/zuve12/models/model1.ini");
    std::string text = TEST_ReadFile(model);
    const std::string off = "[datalog]\nswitch=None\nrate=1 sec\n";
    // Stops here if the shipped model no longer has this section; replace would throw on a
    // position of npos.
    ASSERT_NE(text.find(off), std::string::npos);
    text.replace(text.find(off), off.size(),
                 "[datalog]\nswitch=GEAR0\nrate=1 sec\nsource=AIL\nsource=Ch2\n");
    dir.write("filesystem/zuve12/models/model1.ini", text);
    // At one record a second, 2.5 s is enough for the records at 0 and 1 s.
    ASSERT_EQ(TEST_RunHeadless(dir.path(), "wait 2500\npower\n").exit_code, 0);
    EXPECT_EQ(run_tool("'" + dir.file("filesystem/zuve12/datalog.bin") + "' '" +
                           dir.file("flight.csv") + "'",
                       dir),
              0);
    const std::string expected = "run,time logged (s),AIL (%),Ch2 (%)\n1,0,0,0\n1,1,0,0\n";
    // Only the beginning is compared, so further records do not matter.
    EXPECT_EQ(TEST_ReadFile(dir.file("flight.csv")).substr(0, expected.size()), expected);
}

} // namespace
