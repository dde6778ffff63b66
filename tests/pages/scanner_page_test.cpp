// The scanner through the emulator on the shipped configuration: the
// protocol is silent while it scans and starts again only when the
// scanner stopped it. A restart shows itself by the safety check: the
// throttle is moved off its safe place first.
#include <gtest/gtest.h>

#include <string>

#include "page_script.h"

namespace {

const std::string RIGHT = "press Right\nwait 100\nrelease Right\nwait 300\n";
// The transmitter menu, then Right five times: Scanner.
const std::string OPEN_PAGE =
    "wait 300\nhold Enter 50\nwait 100\n" + SCRIPT_Tap(16, 15) + SCRIPT_Times(5, RIGHT);
const std::string THROTTLE_UP = "hostkey q\nhostkey q\n";
const std::string TURN = SCRIPT_Tap(136, 52);

class Scanner : public ShippedRun {};

TEST_F(Scanner, LeftUntouchedTheProtocolRunsOn) {
    std::string out =
        run(OPEN_PAGE + THROTTLE_UP + "print ppm\n" + RIGHT + "wait 500\nprint texts\n");
    std::string after = out.substr(out.find("ppm:"));
    EXPECT_NE(after.find("\"Range Test\""), std::string::npos);
    EXPECT_EQ(after.find("\"Safety\""), std::string::npos) << after;
}

TEST_F(Scanner, TurnedOnItIsRestartedOnLeaving) {
    std::string out =
        run(OPEN_PAGE + THROTTLE_UP + TURN + "print ppm\n" + RIGHT + "wait 500\nprint texts\n");
    std::string after = out.substr(out.find("ppm:"));
    EXPECT_NE(after.find("\"Safety\""), std::string::npos) << after;
}

// No packet goes out while scanning; turned off, they follow again (at the
// transmitter's rate, so that the seconds of the run hold packets).
TEST_F(Scanner, SilentWhileScanning) {
    std::string out = run(OPEN_PAGE + TURN + "print air\nwait 3000\nprint ppm\nprint air\n" + TURN +
                              "wait 3000\nprint usb\nprint air\n",
                          "--radio-rate real");
    size_t scanning = out.find("ppm:"), after = out.find("usb:");
    ASSERT_LT(scanning, after);
    EXPECT_EQ(out.substr(scanning, after - scanning).find("air "), std::string::npos);
    EXPECT_NE(out.find("air ", after), std::string::npos);
}

} // namespace
