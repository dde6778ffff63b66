// The air log reader and the command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "air_fixture.h"

namespace {

// One input line and the exact error text expected from the parser.
struct LineCase {
    const char *line;
    const char *error; // empty: the line reads
};

class AirLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AirLine, ReadsAirLinesAndNamesWhatIsWrong) {
    AirPacket p;
    std::string error;
    bool ok = AIR_ParseLine(GetParam().line, &p, &error);
    // An empty expected error means the parse must succeed. The error text is compared only for
    // refused lines.
    EXPECT_EQ(ok, !*GetParam().error) << GetParam().line;
    if (!ok) {
        EXPECT_EQ(error, GetParam().error);
    }
}

// Each refused line breaks one rule: 256 is just past the highest channel a byte could hold, and a
// data byte must be two lowercase hex digits, so "0", "FF" and "0g" all fail.
INSTANTIATE_TEST_SUITE_P(Cases, AirLine,
                         ::testing::Values(LineCase{"air 12 cyrf6936 4 8b 00 ff", ""},
                                           LineCase{"air 12 cyrf6936 4", "no bytes"},
                                           LineCase{"air x cyrf6936 4 00", "bad time"},
                                           LineCase{"air 12 cyrf6936 256 00", "bad channel"},
                                           LineCase{"air 12 cyrf6936 -1 00", "bad channel"},
                                           LineCase{"air 12 cyrf6936 4 0", "bad byte '0'"},
                                           LineCase{"air 12 cyrf6936 4 FF", "bad byte 'FF'"},
                                           LineCase{"air 12 cyrf6936 4 0g", "bad byte '0g'"},
                                           LineCase{"air 12", "no chip"},
                                           LineCase{"frame 12 0", "not an air line"}));

// The time is the largest 64-bit unsigned value, so a narrower or signed type would show. The
// channel is decimal (81) while the bytes are hex (a0).
TEST(AirLineFields, KeepTimeChipChannelAndBytesInOrder) {
    AirPacket p;
    std::string error;
    ASSERT_TRUE(AIR_ParseLine("air 18446744073709551615 nrf24l01 81 01 a0", &p, &error));
    EXPECT_EQ(p.us, 18446744073709551615ull);
    EXPECT_EQ(p.chip, "nrf24l01");
    EXPECT_EQ(p.channel, 81u);
    EXPECT_EQ(p.bytes, (std::vector<uint8_t>{0x01, 0xa0}));
}

TEST(AirDecodeLog, PassesOverOtherLinesSkipsOtherChipsAndCountsLinesFromOne) {
    std::istringstream log("channels: 0 0\nair 5 a7105 3 00\nair 6 cyrf6936 3 zz\n");
    DecodeResult r = AIR_DecodeLog(*AIR_FindDecoder("DAVE"), log, {});
    EXPECT_EQ(r.lines, (std::vector<std::string>{"skip 5 not a cyrf6936 packet"}));
    EXPECT_EQ(r.errors, (std::vector<std::string>{"line 3: bad byte 'zz'"}));
}

// A capture whose lines end in CR LF (edited or copied on another system)
// decodes like the one written.
TEST(AirDecodeLog, ReadsLinesEndingInCarriageReturnAsWritten) {
    const std::string lf = "air 5 a7105 3 00\nair 6 cyrf6936 3 zz\nair 7 cyrf6936 3 00 01\n";
    std::string crlf;
    // Puts a carriage return before each newline and leaves the other characters alone, so both
    // logs differ only in their line ends.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::istringstream written(lf), converted(crlf);
    DecodeResult a = AIR_DecodeLog(*AIR_FindDecoder("DAVE"), written, {});
    DecodeResult b = AIR_DecodeLog(*AIR_FindDecoder("DAVE"), converted, {});
    EXPECT_EQ(b.lines, a.lines);
    EXPECT_EQ(b.errors, a.errors);
    // Equal results alone could both be wrong; this also shows that no carriage return ends up
    // inside the quoted byte.
    EXPECT_EQ(b.errors, (std::vector<std::string>{"line 2: bad byte 'zz'"}));
}

// Arguments are pasted into a shell command as they stand, so the shell splits them at spaces.
struct CommandCase {
    const char *arguments;
    int exit_code;
};

class AirDecodeCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(AirDecodeCommand, RefusesBadArgumentsWithUsage) {
    // Standard input is empty, so a run that reads its log from there ends at once. Output is
    // discarded; only the exit code is checked.
    std::string command =
        std::string(AIR_DECODE) + " " + GetParam().arguments + " </dev/null >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, which holds an exit code only if the shell exited
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().exit_code) << GetParam().arguments;
}

// Exit code 0 is a completed run or help, 2 is refused arguments, and 1 is a log that can't be
// read. Channel counts of 0 and 17 are refused.
INSTANTIATE_TEST_SUITE_P(Cases, AirDecodeCommand,
                         ::testing::Values(CommandCase{"--help", 0},
                                           CommandCase{"--protocol DAVE", 0},
                                           CommandCase{"--protocol DAVE -", 0}, CommandCase{"", 2},
                                           CommandCase{"--protocol NoSuch", 2},
                                           CommandCase{"--protocol DAVE --channels 0", 2},
                                           CommandCase{"--protocol DAVE --channels 17", 2},
                                           CommandCase{"--protocol DAVE --id x", 2},
                                           CommandCase{"--protocol DAVE a b", 2},
                                           CommandCase{"--protocol DAVE /nonexistent/air.log", 1}));

// A directory named as the log is a read that fails: said with its reason.
TEST(AirDecodeCommandLine, NamesWhyALogCannotBeRead) {
    TempDir dir;
    // The paths are quoted for the shell, and standard error goes to a file inside the same
    // temporary directory so the whole message can be compared.
    std::string command = std::string(AIR_DECODE) + " --protocol DAVE '" + dir.path() + "' 2>'" +
                          dir.file("err") + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(TEST_ReadFile(dir.file("err")),
              "air_decode: cannot read " + dir.path() + ": Is a directory\n");
}

} // namespace
