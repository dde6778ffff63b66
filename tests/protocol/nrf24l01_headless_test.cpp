// The nRF24L01 members' telemetry through the headless driver: an answer
// queued with `receive`, as the README shows it, on the main page's boxes.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace {

TEST(NrfHeadless, AnAcknowledgePayloadShowsInTheBoxes) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path()); // the fonts the boxes are drawn in
    dir.write("filesystem/zuve12/models/model1.ini",
              "name=Inav\n[radio]\nprotocol=iNAV\nnum_channels=8\n[protocol_opts]\nTelemetry=On\n"
              "[gui-480x272]\nSmall-box=8,40,Volt1\nSmall-box=8,72,Volt2\nSmall-box=8,104,Loss\n");
    // 5.00 V, 11.10 V, 3 lost frames.
    RunResult r = TEST_RunHeadless(dir.path(),
                                   "radio model\nwait 5000\n" // past the splash screen and binding
                                   "receive nrf24l01 a6 f4 01 56 04 03 00\n"
                                   "wait 500\nprint texts\n",
                                   "--radio-rate real");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\"5.00V\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"11.1V\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"3\""), std::string::npos) << r.out;
}

} // namespace
