// Telemetry injected through the headless driver reaches the alarms, and
// their tune reaches the WAV output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

constexpr int RATE = 44100;

// Times are in seconds from the first sample. crossings counts sign changes, two per wave period,
// so half of it divided by the duration is the frequency.
struct Tone {
    double start_s, end_s;
    int crossings;
};

// The tones of a WAV file: runs of sound with less than 10 ms of silence
// inside.
std::vector<Tone> tones(const std::string &wav) {
    // Skips a 44-byte header and takes the rest as 16-bit samples; a file no longer than the
    // header yields no tones.
    std::vector<int16_t> s(wav.size() > 44 ? (wav.size() - 44) / 2 : 0);
    if (!s.empty()) memcpy(s.data(), wav.data() + 44, s.size() * 2);
    std::vector<Tone> found;
    size_t last_sound = 0;
    // Zero samples are skipped, so a sign change is found against the last nonzero sample. A gap
    // of more than 441 samples (10 ms) opens a new tone, whose crossings start at 0.
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == 0) continue;
        if (found.empty() || i - last_sound > RATE / 100)
            found.push_back({(double)i / RATE, 0, 0});
        else
            found.back().crossings += (s[last_sound] < 0) != (s[i] < 0);
        found.back().end_s = (double)i / RATE;
        last_sound = i;
    }
    return found;
}

class TelemetryHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        // The tune is a single note, a2, lasting 200 ms; the test of the sound expects it at 1760
        // Hz.
        dir_.write("filesystem/zuve12/media/sound.ini", "[telem_alarm1]\na2=200\n");
        // With above=1 the alarm sounds at or below its value. Volt1 counts tenths of a volt, so
        // 50 is 5.0 V.
        dir_.write("filesystem/zuve12/models/model1.ini",
                   "name=Alarm\n[telemalarm1]\nsource=Volt1\nabove=1\nvalue=50\n");
    }
    RunResult run(const std::string &script) {
        return TEST_RunHeadless(dir_.path(), script, "--wav " + dir_.file("out.wav"));
    }
    TempDir dir_;
};

TEST_F(TelemetryHeadless, VoltageBelowTheAlarmSoundsItsTuneEveryTwoSeconds) {
    RunResult r = run("wait 1000\ntelemetry Volt1 30\nwait 3000\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<Tone> heard = tones(TEST_ReadFile(dir_.file("out.wav")));
    ASSERT_EQ(heard.size(), 2u);
    // One alarm is looked at every 600 ms, the tune repeats every 2 s.
    EXPECT_NEAR(heard[0].start_s, 1.2, 0.0015);
    // After the tune at 1.2 s the alarm's turns come at 1.8, 2.4 and 3.0 s, less than 2 s later;
    // 3.6 s is the first turn late enough to repeat it.
    EXPECT_NEAR(heard[1].start_s, 3.6, 0.0015);
    for (const Tone &tone : heard) {
        EXPECT_NEAR(tone.end_s - tone.start_s, 0.2, 0.002);
        // 1760 Hz for 0.2 s makes about 704 crossings, and 704 / 2 / 0.2 = 1760.
        EXPECT_NEAR(tone.crossings / 2.0 / (tone.end_s - tone.start_s), 1760, 20);
    }
}

TEST_F(TelemetryHeadless, VoltageAboveTheAlarmStaysQuiet) {
    RunResult r = run("wait 1000\ntelemetry Volt1 51\nwait 3000\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(tones(TEST_ReadFile(dir_.file("out.wav"))).empty());
}

TEST_F(TelemetryHeadless, EveryValueNameAndBadLines) {
    // Names match regardless of case (rpm2), and Time accepts the largest unsigned 32-bit number.
    RunResult ok = run("telemetry Volt3 5\ntelemetry rpm2 -7\ntelemetry Latitude -3723500\n"
                       "telemetry Time 4294967295\ntelemetry SatCount 255\nwait 100\n");
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    struct {
        const char *line, *message;
    } bad[] = {
        {"telemetry Bogus 5", "script line 2: unknown telemetry value"},
        {"telemetry Volt1", "script line 2: telemetry takes a value name and a value"},
        {"telemetry Volt1 5V", "script line 2: bad telemetry value"},
        {"telemetry Volt1 4294967296", "script line 2: bad telemetry value"},
        {"telemetry SatCount 256",
         "script line 2: telemetry value out of range (SatCount holds 0 to 255)"},
        {"telemetry Temp1 -2147483648",
         "script line 2: telemetry value out of range (Temp1 holds 0 to 255)"},
        // Names of FrSky numbers past its layout's values.
        {"telemetry FrST24 5", "script line 2: telemetry value past the end of its layout"},
        {"telemetry FrST58 0", "script line 2: telemetry value past the end of its layout"},
        // A DSM value while the DAVE layout is loaded.
        {"telemetry RxV 5", "script line 2: not a value of this telemetry layout"},
    };
    for (const auto &b : bad) {
        // The leading wait makes the bad line the second one, the number quoted in the messages.
        // The run must end with exit code 2.
        RunResult r = run(std::string("wait 10\n") + b.line + "\nwait 10\n");
        EXPECT_EQ(r.exit_code, 2) << b.line;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << b.line << ": " << r.err;
    }
}

// A model that logs while FMODE rests in position 0, as the telemetry
// arrives: the records carry what the driver injected.
TEST_F(TelemetryHeadless, InjectedValuesReachTheFlightLog) {
    // Replaces the alarm model written by SetUp.
    dir_.write("filesystem/zuve12/models/model1.ini",
               "name=Log\n[datalog]\nswitch=FMODE0\nrate=1 sec\nsource=TelemV1\n");
    dir_.write("filesystem/zuve12/datalog.bin", std::string(64, '\0'));
    RunResult r = run("wait 500\ntelemetry Volt1 123\nwait 2000\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string log = TEST_ReadFile(dir_.file("filesystem/zuve12/datalog.bin"));
    // The header fills 20 bytes and three records of 3 bytes follow, ending at 29. The first
    // record precedes the injection at 500 ms and holds 0; the other two hold 123, which is 0x7b
    // with the low byte first.
    std::string header = {3, 12, 0, 0x10};
    header.resize(20);
    // The explicit length of 9 keeps the embedded zero bytes, where a plain literal would end.
    EXPECT_EQ(log.substr(0, 29), header + std::string("\xff\0\0\xff\x7b\0\xff\x7b\0", 9));
    EXPECT_EQ(log.substr(29), std::string(64 - 29, '\0'));
}

} // namespace
