// The monitors through the emulator on the shipped configuration: what
// their value labels draw must be what "print channels" and "print inputs"
// report in the same script, and the button monitor's lock must hold the
// keys until it is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "page_script.h"
#include "support/files.h"

namespace {

const std::string RIGHT = "press Right\nwait 100\nrelease Right\nwait 300\n";
// Sticks, a knob and switches off their start positions.
const std::string MOVES = "hostkey q\nhostkey q\nhostkey r\nhostkey o\nhostkey x\nhostkey z\n"
                          "hostkey n\nwait 300\n";

// The transmitter menu from the main page, then Right `steps` times.
std::string open_tx_page(int steps) {
    std::string s = "wait 300\nhold Enter 50\nwait 100\ntouch 16 15\nwait 100\nuntouch\nwait 300\n";
    for (int i = 0; i < steps; i++) s += RIGHT;
    return s;
}
constexpr int CHANNEL_MONITOR = 2, INPUT_MONITOR = 3, BUTTON_MONITOR = 4;

struct Text {
    int x, y;
    std::string text;
};

// The texts of the "print texts" block that follows the line starting with
// marker (the whole output when marker is empty).
std::vector<Text> texts_after(const std::string &out, const std::string &marker) {
    std::istringstream in(out);
    std::string line;
    bool on = marker.empty();
    std::vector<Text> texts;
    while (std::getline(in, line)) {
        if (!on) {
            on = line.rfind(marker, 0) == 0;
            continue;
        }
        if (line.rfind("text ", 0) != 0) {
            if (!texts.empty()) break;
            continue;
        }
        std::istringstream t(line.substr(5));
        Text x;
        t >> x.x >> x.y;
        size_t q = line.find('"');
        x.text = line.substr(q + 1, line.size() - q - 2);
        texts.push_back(x);
    }
    return texts;
}

std::vector<int> numbers_after(const std::string &out, const std::string &prefix) {
    size_t at = out.find(prefix);
    std::vector<int> v;
    if (at == std::string::npos) return v;
    std::istringstream in(out.substr(at + prefix.size(), out.find('\n', at) - at));
    for (int n; in >> n;) v.push_back(n);
    return v;
}

// Value labels of one row of bars (texts between top and top + 10), left
// to right.
std::vector<Text> row_texts(const std::vector<Text> &texts, int top) {
    std::vector<Text> row;
    for (const Text &t : texts)
        if (t.y >= top && t.y < top + 10) row.push_back(t);
    std::sort(row.begin(), row.end(), [](const Text &a, const Text &b) { return a.x < b.x; });
    return row;
}
std::vector<int> row_values(const std::vector<Text> &texts, int top) {
    std::vector<int> v;
    for (const Text &t : row_texts(texts, top)) v.push_back(std::stoi(t.text));
    return v;
}

bool has_text(const std::vector<Text> &texts, const std::string &s) {
    return std::any_of(texts.begin(), texts.end(), [&](const Text &t) { return t.text == s; });
}

class Monitors : public ShippedRun {};

// The Trainer's six channels in one row: the values shown on opening, and
// after the sticks moved with the page open (each changed bar redrawn).
TEST_F(Monitors, ChannelValuesAreThoseOfTheMixer) {
    std::string out = run(open_tx_page(CHANNEL_MONITOR - 1) + MOVES + "print texts\n" + RIGHT +
                          "print channels\nprint texts\nhostkey a\nhostkey s\nwait 300\n" +
                          "print ppm\nprint channels\nprint texts\n");
    constexpr int VALUE_ROW = 53 + 187;
    size_t later = out.find("ppm:");
    ASSERT_NE(later, std::string::npos);
    std::vector<int> channels = numbers_after(out, "channels:");
    ASSERT_EQ(channels.size(), 16u);
    std::vector<Text> opened = row_texts(texts_after(out, "channels:"), VALUE_ROW);
    ASSERT_EQ(opened.size(), 6u);
    for (size_t i = 0; i < opened.size(); i++)
        EXPECT_EQ(std::stoi(opened[i].text), channels[i] / 100) << i;
    // Redrawn are the bars that changed, each at its own place.
    std::string rest = out.substr(later);
    std::vector<int> now = numbers_after(rest, "channels:");
    std::vector<Text> redrawn = row_texts(texts_after(rest, "channels:"), VALUE_ROW);
    size_t changed = 0;
    for (size_t i = 0; i < opened.size(); i++) {
        auto at = std::find_if(redrawn.begin(), redrawn.end(),
                               [&](const Text &t) { return std::abs(t.x - opened[i].x) < 16; });
        if (now[i] / 100 == channels[i] / 100) {
            EXPECT_EQ(at, redrawn.end()) << i;
            continue;
        }
        changed++;
        ASSERT_NE(at, redrawn.end()) << i;
        EXPECT_EQ(std::stoi(at->text), now[i] / 100) << i;
    }
    EXPECT_GT(changed, 0u);
}

// 31 inputs: two rows of 14 and a scroll bar; the first 28 shown in order.
TEST_F(Monitors, InputValuesAreTheRawInputs) {
    std::string out = run(open_tx_page(INPUT_MONITOR - 1) + MOVES + "print texts\n" + RIGHT +
                          "print inputs\nprint texts\nhostkey d\nwait 300\n"
                          "print ppm\nprint inputs\nprint texts\n");
    std::vector<int> inputs = numbers_after(out, "inputs:");
    ASSERT_EQ(inputs.size(), 31u);
    std::vector<Text> texts = texts_after(out, "inputs:");
    std::vector<int> shown = row_values(texts, 53 + 86), bottom = row_values(texts, 262);
    shown.insert(shown.end(), bottom.begin(), bottom.end());
    ASSERT_EQ(shown.size(), 28u);
    for (size_t i = 0; i < shown.size(); i++) EXPECT_EQ(shown[i], inputs[i] / 100) << i;
    // The right stick's vertical moved with the page open: only its value redrawn.
    std::string later = out.substr(out.find("ppm:"));
    std::vector<Text> redrawn = texts_after(later, "inputs:");
    std::vector<int> moved = row_values(redrawn, 53 + 86);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], numbers_after(later, "inputs:")[2] / 100);
    EXPECT_TRUE(row_values(redrawn, 262).empty());
}

// Locked, Right stays on the page; unlocked, it goes on to the scanner.
TEST_F(Monitors, TheLockHoldsEveryKeyUntilTouchedAgain) {
    const std::string lock = "touch 240 44\nwait 100\nuntouch\nwait 300\n";
    std::string out = run(open_tx_page(BUTTON_MONITOR) + "print texts\n" + lock + RIGHT +
                          "print ppm\nprint texts\n" + lock + RIGHT + "print usb\nprint texts\n");
    size_t first = out.find("ppm:"), second = out.find("usb:");
    ASSERT_LT(first, second);
    std::vector<Text> locked = texts_after(out.substr(first, second - first), "ppm:");
    std::vector<Text> unlocked = texts_after(out.substr(second), "usb:");
    EXPECT_TRUE(has_text(locked, "Touch to Unlock"));
    EXPECT_FALSE(has_text(locked, "Scanner"));
    EXPECT_TRUE(has_text(unlocked, "Touch to Lock"));
    EXPECT_TRUE(has_text(unlocked, "Scanner"));
}

} // namespace
