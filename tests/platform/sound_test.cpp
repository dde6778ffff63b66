// The tone generator and the audio callback, driven as a plain function in
// 64-frame buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sound.h"
#include "platform/target.h"
#include "support/virtual_target.h"

namespace {

// Frames of one call, and whether the callback reported the end.
struct Pull {
    std::vector<float> left;
    // Index of the buffer in which the callback reported the end, counted from 0; -1 if it did not
    // within the buffers asked for.
    int buffers_until_end = -1;
};

// Stops at the first buffer that reports the end but keeps its frames, so the sample count is a
// whole number of buffers. The output interleaves left and right, which must be equal, so one side
// is kept.
Pull pull(int buffers) {
    Pull p;
    float out[2 * SOUND_FRAMES_PER_BUFFER];
    for (int b = 0; b < buffers; b++) {
        bool done = SOUND_Fill(out, SOUND_FRAMES_PER_BUFFER);
        for (int f = 0; f < SOUND_FRAMES_PER_BUFFER; f++) {
            EXPECT_EQ(out[2 * f], out[2 * f + 1]);
            p.left.push_back(out[2 * f]);
        }
        if (done) {
            p.buffers_until_end = b;
            break;
        }
    }
    return p;
}

// Gives the position after the last nonzero sample, not a count of them, so the zero crossings
// inside a tone do not shorten it.
size_t count_nonzero(const std::vector<float> &v) {
    size_t last = 0;
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] != 0.0f) last = i + 1;
    return last;
}

int notes_left;
// Called when a note is over: it sets up the next tone and returns its length in milliseconds, or
// 0 to end the chain. The test sets notes_left beforehand.
uint16_t two_more_notes() {
    if (notes_left-- <= 0) return 0;
    SOUND_SetFrequency(882, 100);
    return 10;
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        SOUND_Init();
    }
};

TEST_F(Sound, PeriodAndAmplitude) {
    // The period is 44100 / freq in whole samples, held between 1 and 250: 440 Hz gives 100, while
    // 100 Hz would need 441 and gets 250. At 60000 Hz the one sample left is the sine's start, 0,
    // hence no peak.
    struct Case {
        unsigned freq, volume;
        uint32_t period;
        float peak;
    } cases[] = {{440, 100, 100, 1.0f},
                 {220, 50, 200, 0.5f},
                 {0, 100, 250, 0.0f},
                 {100, 100, 250, 1.0f},
                 {60000, 100, 1, 0.0f}};
    for (const auto &c : cases) {
        SOUND_SetFrequency(c.freq, c.volume);
        EXPECT_EQ(paData.period.load(), c.period) << c.freq;
        float peak = 0;
        for (uint32_t i = 0; i < paData.period; i++)
            peak = std::max(peak, std::fabs(paData.period_samples[i].load()));
        EXPECT_NEAR(peak, c.peak, 0.01f) << c.freq;
    }
}

TEST_F(Sound, NoteOfHundredMillisecondsIs4410Samples) {
    SOUND_SetFrequency(441, 100);
    SOUND_Start(100, nullptr);
    Pull p = pull(100);
    // 4410 samples fill 68 buffers of 64 and 58 frames of the next, so the end is reported in
    // buffer 68.
    EXPECT_EQ(p.buffers_until_end, 4410 / 64);
    // The last sample of the note is its 4410th; a zero crossing may end it early.
    size_t heard = count_nonzero(p.left);
    EXPECT_LE(heard, 4410u);
    EXPECT_GT(heard, 4400u);
    EXPECT_EQ(p.left.size(), (4410u / 64 + 1) * 64);
}

TEST_F(Sound, WaveformLoopsThePeriod) {
    SOUND_SetFrequency(441, 100);
    SOUND_Start(50, nullptr);
    Pull p = pull(5);
    // 441 Hz takes exactly 100 samples a period, and the looped samples are the same ones, so they
    // compare without a tolerance. The 320 frames pulled lie well within the note's 2205.
    for (size_t i = 0; i + 100 < p.left.size(); i++) ASSERT_EQ(p.left[i], p.left[i + 100]);
}

TEST_F(Sound, NextNoteChainsUntilItReturnsZero) {
    SOUND_SetFrequency(441, 100);
    notes_left = 2;
    SOUND_Start(10, two_more_notes);
    Pull p = pull(100);
    // 441 samples of the first note, then two notes of 441 at 882 Hz.
    EXPECT_EQ(p.buffers_until_end, 3 * 441 / 64);
    // The second note starts at sample 441 with a period of 44100 / 882 = 50 samples, so its
    // sample 12 is 12/50 of a turn.
    EXPECT_NEAR(p.left[441 + 12], std::sin(2 * M_PI * 12 / 50), 1e-5);
}

TEST_F(Sound, ZeroDurationEndsAtOnce) {
    SOUND_SetFrequency(441, 100);
    SOUND_Start(0, nullptr);
    Pull p = pull(10);
    EXPECT_EQ(p.buffers_until_end, 0);
    EXPECT_EQ(count_nonzero(p.left), 0u);
}

TEST_F(Sound, SilenceIsZero) {
    SOUND_SetFrequency(0, 100);
    SOUND_Start(20, nullptr);
    Pull p = pull(20);
    EXPECT_EQ(count_nonzero(p.left), 0u);
    // Silence still lasts its full time: 20 ms are 882 samples, which end in buffer 13.
    EXPECT_EQ(p.buffers_until_end, 882 / 64);
}

TEST_F(Sound, WithoutADeviceNothingPlays) {
    // A copy keeps the virtual target's other functions, so only the audio ones differ.
    static Target no_audio = TARGET();
    no_audio.audio_init = [] { return false; };
    no_audio.audio_start = [] {
        ADD_FAILURE() << "a stream was opened without a device";
        return false;
    };
    TARGET_Install(&no_audio);
    SOUND_Init();
    SOUND_SetFrequency(440, 100);
    SOUND_Start(100, nullptr);
    SOUND_Stop();
    EXPECT_FALSE(paData.available);
}

TEST_F(Sound, AStreamThatCannotStartEndsSoundForTheRun) {
    static Target failing = TARGET();
    static int starts;
    // A static is initialized once only, so a repeated run of the test needs the count set back
    // here.
    starts = 0;
    failing.audio_start = [] {
        starts++;
        return false;
    };
    TARGET_Install(&failing);
    SOUND_Init();
    SOUND_Start(100, nullptr);
    SOUND_Start(100, nullptr);
    // The first failure clears paData.available, and the second SOUND_Start does not try the
    // device again.
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(paData.available);
}

} // namespace
