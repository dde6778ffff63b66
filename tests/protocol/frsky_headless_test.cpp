// FrSky telemetry from scripts: frames injected with `receive cc2500` reach
// the FrSky layout and the main page's boxes, and `telemetry NAME VALUE`
// takes the FrSky short names on a FrskyX model.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

class FrskyHeadless : public ::testing::Test {
protected:
    TempDir dir;
    // The shipped configuration, for its fonts and display style.
    void SetUp() override { TEST_CopyShippedConfig(dir.path()); }
    // A model on the protocol whose main page shows these values in boxes.
    void model(const std::string &protocol, const std::vector<std::string> &boxes) {
        std::string text = "name=Air\n[radio]\nprotocol=" + protocol + "\nnum_channels=8\n";
        text += "[gui-480x272]\n";
        for (size_t i = 0; i < boxes.size(); i++)
            text += "Small-box=8," + std::to_string(40 + 32 * i) + "," + boxes[i] + "\n";
        dir.write("filesystem/zuve12/models/model1.ini", text);
    }
    RunResult run(const std::string &script) {
        RunResult r = TEST_RunHeadless(dir.path(), script);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r;
    }
    // The transmitter id the first packet carries in bytes 1 and 2.
    uint16_t air_id() {
        RunResult r = run("wait 500\nprint air\n");
        std::istringstream in(r.out.substr(r.out.find("air ")));
        std::string word;
        std::vector<std::string> w;
        while (w.size() < 7 && in >> word) w.push_back(word);
        EXPECT_EQ(w.size(), 7u);
        return w.size() == 7
                   ? (uint16_t)(std::stoul(w[5], nullptr, 16) | std::stoul(w[6], nullptr, 16) << 8)
                   : 0;
    }
    static bool shows(const RunResult &r, const std::string &text) {
        return r.out.find("\"" + text + "\"") != std::string::npos;
    }
};

std::string hex(const std::vector<uint8_t> &bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) snprintf(b, sizeof(b), " %02x", v), s += b;
    return s;
}

// A FrskyX link frame with its CRC: sequence and up to six S.Port bytes.
std::string sport_frame(uint16_t id, uint8_t seq, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> f = {0x0E,      (uint8_t)id, (uint8_t)(id >> 8),  0x02,
                              0x80 | 50, seq,         (uint8_t)data.size()};
    f.insert(f.end(), data.begin(), data.end());
    f.resize(13);
    uint16_t crc = 0;
    for (size_t i = 3; i < 13; i++) {
        uint16_t e = (uint8_t)(f[i] ^ (crc >> 8));
        for (int k = 0; k < 8; k++) e = e & 1 ? (uint16_t)((e >> 1) ^ 0x8408) : (uint16_t)(e >> 1);
        crc = (uint16_t)((crc << 8) ^ e);
    }
    f.push_back((uint8_t)(crc >> 8));
    f.push_back((uint8_t)crc);
    f.push_back(0xB0);
    f.push_back(0x80 | 90);
    return "receive cc2500" + hex(f) + "\n";
}

// An S.Port sensor frame over two link frames.
std::string sensor(uint16_t id, uint8_t *seq, uint16_t app, uint32_t value) {
    std::vector<uint8_t> s = {0x7E,
                              0x98,
                              0x10,
                              (uint8_t)app,
                              (uint8_t)(app >> 8),
                              (uint8_t)value,
                              (uint8_t)(value >> 8),
                              (uint8_t)(value >> 16),
                              (uint8_t)(value >> 24),
                              0};
    std::string lines = sport_frame(id, *seq, {s.begin(), s.begin() + 5});
    *seq = (uint8_t)((*seq + 1) % 4);
    lines += sport_frame(id, *seq, {s.begin() + 5, s.end()});
    *seq = (uint8_t)((*seq + 1) % 4);
    return lines;
}

TEST_F(FrskyHeadless, InjectedSportFramesReachTheMainPage) {
    model("FrskyX", {"TelemRPM", "Amps", "C1", "TelemT1"});
    uint16_t id = air_id();
    uint8_t seq = 0;
    std::string script =
        "radio model\n" + sensor(id, &seq, 0x0500, 4321) + sensor(id, &seq, 0x0200, 157) +
        sensor(id, &seq, 0x0300, 2050u << 8 | 0x10) + sensor(id, &seq, 0x0400, 31) +
        sensor(id, &seq, 0x0005, 42) + "wait 4000\nprint texts\n";
    RunResult r = run(script);
    EXPECT_TRUE(shows(r, "4321R")) << r.out;
    EXPECT_TRUE(shows(r, "15.7A")) << r.out;
    EXPECT_TRUE(shows(r, "4.10V")) << r.out;
    EXPECT_TRUE(shows(r, "31C")) << r.out;
}

TEST_F(FrskyHeadless, InjectedHubPacketsReachTheMainPage) {
    model("Frsky", {"TelemRPM", "TelemV1"});
    uint16_t id = air_id();
    // A1 = 100 x 52 / 10 (two decimals), then a hub frame of 2500 rpm in the
    // user bytes.
    std::vector<uint8_t> p = {
        0,    (uint8_t)id, (uint8_t)(id >> 8), 100, 0, 60, 5, 1, 0x5E, 0x03, 0xC4, 0x09,
        0x5E, 0xB0,        0x80 | 90};
    p[0] = (uint8_t)(p.size() - 3);
    RunResult r = run("radio model\nreceive cc2500" + hex(p) + "\nwait 4000\nprint texts\n");
    EXPECT_TRUE(shows(r, "2500R")) << r.out;
    EXPECT_TRUE(shows(r, "5.20V")) << r.out;
}

TEST_F(FrskyHeadless, TelemetryCommandTakesFrskyShortNames) {
    model("FrskyX", {"TelemV1", "TelemRPM", "MinCell"});
    RunResult r = run("radio model\nwait 4000\ntelemetry Volt1 1234\ntelemetry RPM 4500\n"
                      "telemetry MinCell 377\nwait 300\nprint texts\n");
    EXPECT_TRUE(shows(r, "12.3V")) << r.out;
    EXPECT_TRUE(shows(r, "4500R")) << r.out;
    EXPECT_TRUE(shows(r, "3.77V")) << r.out;
}

} // namespace
