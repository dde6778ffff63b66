// DSM through the headless driver: the frame schedule on the air log at the
// real rate, and telemetry from `receive` and `telemetry` on the main page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

class DsmHeadless : public ::testing::Test {
protected:
    TempDir dir;
    void model(const std::string &radio, const std::string &boxes = "") {
        dir.write("filesystem/zuve12/models/model1.ini",
                  "name=Dsm\n[radio]\n" + radio + "\n[gui-480x272]\n" + boxes);
    }
    RunResult run(const std::string &script, const std::string &options = "") {
        return TEST_RunHeadless(dir.path(), script, options);
    }
};

long long time_of(const std::string &air_line) {
    std::istringstream in(air_line);
    std::string word;
    long long us;
    in >> word >> us;
    return us;
}

TEST_F(DsmHeadless, EachFrameSendsItsPacketTwiceOnTheSlotDelays) {
    struct Case {
        const char *radio;
        long long first_gap, second_gap; // between the two sends, then to the next frame
    } cases[] = {
        {"protocol=DSMX\nnum_channels=7\n[protocol_opts]\nTelemetry=Off", 4010, 17990},
        {"protocol=DSMX\nnum_channels=7\n[protocol_opts]\nTelemetry=On", 4010, 17990},
        {"protocol=DSM2\nnum_channels=10\n[protocol_opts]\nTelemetry=Off", 4010, 6990},
        {"protocol=DSMX\nnum_channels=12\n[protocol_opts]\nTelemetry=On", 4010, 6990},
    };
    for (const Case &c : cases) {
        model(c.radio);
        RunResult r = run("radio model\nwait 600\nprint air\n", "--radio-rate real");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> air = TEST_LinesStarting(r.out, "air ");
        ASSERT_GE(air.size(), 20u) << c.radio;
        for (size_t i = 1; i < air.size(); i++)
            EXPECT_EQ(time_of(air[i]) - time_of(air[i - 1]), i % 2 ? c.first_gap : c.second_gap)
                << c.radio << " packet " << i;
    }
}

TEST_F(DsmHeadless, ReceivedAndInjectedValuesShowInTheBoxes) {
    TEST_CopyShippedConfig(dir.path()); // the fonts the boxes are drawn in
    model("protocol=DSMX\nnum_channels=7\n[protocol_opts]\nTelemetry=On",
          "Small-box=8,40,RPM\nSmall-box=8,72,Volt2\nSmall-box=8,104,Volt1\n");
    // 3000 µs a turn: 20000 rpm; 6.00 V on the second voltage.
    RunResult r = run("radio model\nwait 5000\n" // past the splash screen
                      "receive cyrf6936 7e 00 0b b8 02 58 00 d4 00 00 00 00 00 00 00 00\n"
                      "telemetry RxV 500\nwait 500\nprint texts\n",
                      "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\"20000\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"6.00V\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"5.00V\""), std::string::npos) << r.out;
}

} // namespace
