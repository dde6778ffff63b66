// The radio through the headless driver: the air log and `print air`,
// chip models with `receive`, the PPM and USB outputs, and the real packet
// rate, all from the binary with a script.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

class RadioHeadless : public ::testing::Test {
protected:
    TempDir dir;
    void model(const std::string &radio) {
        dir.write("filesystem/zuve12/models/model1.ini", "name=Air\n[radio]\n" + radio);
    }
    RunResult run(const std::string &script, const std::string &options = "") {
        return TEST_RunHeadless(dir.path(), script, options);
    }
};

// The words of an air line: air, US, chip, channel and the bytes.
std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string word;
    while (in >> word) w.push_back(word);
    return w;
}

TEST_F(RadioHeadless, PrintAirListsEachPacketOnceAndTheLogKeepsThemAll) {
    model("protocol=DAVE\nnum_channels=8\nfixed_id=1193046\n");
    RunResult r = run("wait 5000\nprint air\nprint air\nwait 5000\nprint air\n", "--air air.log");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> air = TEST_LinesStarting(r.out, "air ");
    std::vector<std::string> log = TEST_LinesStarting(TEST_ReadFile(dir.file("air.log")), "air ");
    ASSERT_GE(air.size(), 3u);
    EXPECT_EQ(air, log);
    std::vector<std::string> first = words(air[0]);
    ASSERT_EQ(first.size(), 4u + 16u);
    EXPECT_EQ(first[2], "cyrf6936");
    EXPECT_EQ(first[3], "4");
    EXPECT_EQ(first[4], "8b");
    EXPECT_EQ(words(air[1])[1], std::to_string(std::stoll(first[1]) + 2400000)); // 2.4 s apart
}

TEST_F(RadioHeadless, RealRateSendsAPacketEvery2400Microseconds) {
    model("protocol=DAVE\nnum_channels=8\nfixed_id=1193046\n");
    RunResult r = run("wait 400\nprint air\n", "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> air = TEST_LinesStarting(r.out, "air ");
    ASSERT_GE(air.size(), 100u);
    for (size_t i = 1; i < air.size(); i++)
        EXPECT_EQ(std::stoll(words(air[i])[1]) - std::stoll(words(air[i - 1])[1]), 2400) << i;
}

// More packets than `print air` keeps: it shows the latest 4096, in order,
// as the log has them.
TEST_F(RadioHeadless, PrintAirKeepsTheLatestPackets) {
    model("protocol=DAVE\nnum_channels=8\nfixed_id=1193046\n");
    RunResult r = run("wait 12000\nprint air\n", "--radio-rate real --air air.log");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> air = TEST_LinesStarting(r.out, "air ");
    std::vector<std::string> log = TEST_LinesStarting(TEST_ReadFile(dir.file("air.log")), "air ");
    ASSERT_EQ(air.size(), 4096u);
    ASSERT_GT(log.size(), air.size());
    EXPECT_EQ(air, std::vector<std::string>(log.end() - 4096, log.end()));
}

// The reply goes in once the protocol listens: its start-up search for free
// channels listens too and would take a reply queued before it. The values
// show on the telemetry monitor (transmitter menu, one page right).
TEST_F(RadioHeadless, AQueuedReplyReachesTheTelemetryMonitor) {
    TEST_CopyShippedConfig(dir.path());
    model("protocol=DAVE\nnum_channels=8\nfixed_id=1193046\n");
    RunResult r = run("radio model\nwait 500\n"
                      "receive cyrf6936 30 7c 1b a0 37 08 1b 9c 37 4e 1b 9c 37 18 2f 8e\n"
                      "wait 3000\nhold Exit 50\nwait 300\ntouch 16 16\nwait 100\nuntouch\n"
                      "wait 300\nhold Right 50\nwait 500\nprint texts\n",
                      "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    size_t title = r.out.rfind("\"Telemetry monitor\"");
    ASSERT_NE(title, std::string::npos) << r.out;
    std::string monitor = r.out.substr(title);
    for (const char *volts : {"\"5.0V\"", "\"6.0V\"", "\"7.0V\""})
        EXPECT_NE(monitor.find(volts), std::string::npos) << volts << "\n" << monitor;
}

TEST_F(RadioHeadless, ChipModelsDeliverReceivedPackets) {
    model("protocol=DAVE\nnum_channels=8\nfixed_id=1193046\n");
    // A voltage reply for id 0x123456, scrambled with the chip model's id.
    RunResult r = run("radio model\n"
                      "receive cyrf6936 30 7c 1b a0 37 08 1b 9c 37 4e 1b 9c 37 18 2f 8e\n"
                      "wait 300\nprint air\n",
                      "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(TEST_LinesStarting(r.out, "air ").empty());
}

TEST_F(RadioHeadless, MalformedRadioLinesEndTheRun) {
    const char *scripts[] = {
        "receive cyrf6936 01 02\n",        // before `radio model`
        "radio model\nreceive foo 01\n",   // no such chip
        "radio model\nreceive a7105 1g\n", // not hex
        "radio model\nreceive a7105\n",    // no bytes
        "print radio\n",
    };
    for (const char *script : scripts) {
        RunResult r = run(script);
        EXPECT_EQ(r.exit_code, 2) << script;
        EXPECT_NE(r.err.find("script line"), std::string::npos) << script;
    }
}

TEST_F(RadioHeadless, PpmAndUsbOutputsArePrinted) {
    model("protocol=PPM\nnum_channels=4\n");
    RunResult r = run("wait 2000\nprint ppm\nprint usb\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> ppm = TEST_LinesStarting(r.out, "ppm:");
    ASSERT_EQ(ppm.size(), 1u);
    EXPECT_EQ(words(ppm[0]).size(), 5u);
    EXPECT_EQ(TEST_LinesStarting(r.out, "usb:"), std::vector<std::string>{"usb:"});

    model("protocol=USBHID\nnum_channels=2\n");
    r = run("wait 2000\nprint usb\nprint ppm\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> usb = TEST_LinesStarting(r.out, "usb:");
    ASSERT_EQ(usb.size(), 1u);
    std::vector<std::string> bytes = words(usb[0]);
    ASSERT_EQ(bytes.size(), 10u);
    for (size_t i = 3; i < 9; i++) EXPECT_EQ(bytes[i], "00") << i; // channels 3...8
    EXPECT_EQ(TEST_LinesStarting(r.out, "ppm:"), std::vector<std::string>{"ppm:"});
}

TEST_F(RadioHeadless, AnAirLogThatCannotBeWrittenIsReported) {
    RunResult r = run("wait 100\n", "--air no/such/dir/air.log");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("air.log"), std::string::npos);
}

} // namespace
