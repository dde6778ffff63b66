/*
 * Checks tune reading and playback by writing small ini files into a temporary directory, parsing
 * them, and comparing the samples SOUND_Fill hands out with sine waves computed here. MUSIC_Play
 * starts a tune and play() then pulls frames as the audio thread would, so no real time passes.
 * State is global: the transmitter volume, the sound output and the tune file chosen at the first
 * read, which is why the fixtures reset them before each test. The last tests read the shipped
 * tunes and listen to a whole headless run through its WAV output.
 */
#include "services/music.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/tx.h"
#include "platform/headless/virtual_time.h"
#include "platform/sound.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

using Notes = std::vector<std::pair<int, int>>; // note_map index, 10 ms units

// Indices into note_map, not frequencies: xx is 0, a to b are 1 to 3 and c0 is 4, so c1 is 4 + 12
// = 16.
constexpr int C1 = 16, E1 = 20, G1 = 23, A1 = 25, REST = 0;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        SOUND_Init();
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.volume = 10;
        // Forgets which tune file an earlier test settled on; without it a read could go to the
        // wrong path.
        MUSIC_Reset();
    }
    // The path is relative to the temporary directory, which is also the working directory, so the
    // next read sees the new text.
    void tunes(const std::string &text, const char *file = "media/sound.ini") {
        dir_.write(file, text);
    }
    static Notes notes_of(const MusicTune &tune) {
        Notes notes;
        for (int i = 0; i < tune.count; i++)
            notes.push_back({tune.notes[i].note, tune.notes[i].duration});
        return notes;
    }
    // Must stay declared before in_, whose initializer uses its path; in reverse order of
    // destruction in_ also goes before the directory does.
    TempDir dir_;
    ChangeDir in_{dir_.path()};
};

// The left channel as the audio thread would take it, one frame at a time,
// up to the end of the tune or the limit.
std::vector<float> play(size_t limit = 10 * SOUND_SAMPLE_RATE) {
    // The limit is tested before SOUND_Fill is called, so stopping at it takes no extra frame:
    // play(1000) followed by play() yields the tune without a gap. The frame that reports the end
    // is not stored.
    std::vector<float> samples;
    float frame[2];
    while (samples.size() < limit && !SOUND_Fill(frame, 1)) samples.push_back(frame[0]);
    return samples;
}

// What the tone output makes of a note: one period looped, from phase 0.
std::vector<float> tone(unsigned frequency, unsigned ms, unsigned volume) {
    // Whole samples only: 523 Hz gives 44100 / 523 = 84. A rest has frequency 0 and takes the
    // longest period instead, which avoids dividing by zero here and in the modulo below.
    unsigned period =
        frequency ? (unsigned)SOUND_SAMPLE_RATE / frequency : (unsigned)SOUND_MAX_PERIOD;
    double amplitude = frequency ? volume / 100.0 : 0.0;
    std::vector<float> samples(ms * SOUND_SAMPLE_RATE / 1000);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (float)(sin(2.0 * M_PI * (double)(i % period) / period) * amplitude);
    return samples;
}

std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The size check comes first because the loop indexes both vectors by the length of actual. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void expect_samples(const std::vector<float> &actual, const std::vector<float> &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); i++)
        ASSERT_NEAR(actual[i], expected[i], 1e-5) << "sample " << i;
}

TEST(NoteTable, NamesAndEqualTemperedFrequencies) {
    const char *names =
        "xx a ax b c0 cx0 d0 dx0 e0 f0 fx0 g0 gx0 a0 ax0 b0 c1 cx1 d1 dx1 e1 f1 fx1 g1 gx1 a1 "
        "ax1 b1 c2 cx2 d2 dx2 e2 f2 fx2 g2 gx2 a2 ax2 b2 c3 cx3 d3 dx3 e3 f3 fx3 g3 gx3 a3 ax3 "
        "b3 c4 cx4 d4 dx4 e4 f4 fx4 g4 gx4 a4 ax4 b4";
    std::istringstream in(names);
    std::string name;
    for (int n = 0; n < NUM_NOTE_NAMES; n++) {
        ASSERT_TRUE(in >> name);
        EXPECT_EQ(note_map[n].name, name) << n;
        // Index 13 is the 440 Hz reference and each step is a semitone: c1 at 16 gives 440 *
        // 2^(3/12), rounded to 523. Index 0 is the rest and has no pitch.
        int expected = n ? (int)std::lround(440.0 * std::pow(2.0, (n - 13) / 12.0)) : 0;
        EXPECT_EQ(note_map[n].frequency, expected) << name;
    }
    // Nothing may be left over, so the list and the table have the same number of names.
    EXPECT_FALSE(in >> name);
    EXPECT_EQ(note_map[1].frequency, 220);
    EXPECT_EQ(note_map[13].frequency, 440);
    EXPECT_EQ(note_map[52].frequency, 4186);
    EXPECT_EQ(note_map[63].frequency, 7902);
}

struct TuneCase {
    const char *name;
    std::string text;
    int tx_volume;
    int read;
    Notes notes;
    int volume;
};

// Found by GoogleTest through the argument's namespace; failures then show the case name instead
// of raw bytes.
void PrintTo(const TuneCase &c, std::ostream *os) {
    *os << c.name;
}

// Lengths are divided by 10 and kept in 8 bits: 95 gives 9, and 2600 gives 260, which wraps to 4.
// Negative lengths become 0 instead of wrapping. Volumes are limited to 0..100 before they are
// scaled by the transmitter volume in tenths: 300 at 8 gives 100 * 8 / 10 = 80. A missing section
// still reads as 1, with no notes, while a malformed line in another section fails the whole read.
const TuneCase tune_cases[] = {
    {"notes_in_file_order",
     "[startup]\nc1=100\ne1=100\ng1=200\n",
     10,
     1,
     {{C1, 10}, {E1, 10}, {G1, 20}},
     100},
    {"names_and_sections_in_any_case",
     "[StartUp]\nC1=100\nXX=50\n",
     10,
     1,
     {{C1, 10}, {REST, 5}},
     100},
    {"lengths_in_10_ms_units_of_8_bits",
     "[startup]\nc1=95\nc1=2600\nc1=5\nc1=-30\n",
     10,
     1,
     {{C1, 9}, {C1, 4}, {C1, 0}, {C1, 0}},
     100},
    {"other_sections_and_keys_are_skipped",
     "[shutdown]\nc1=100\n[startup]\ntempo=3\na1=100\n[alarm1]\ne1=1\n",
     10,
     1,
     {{A1, 10}},
     100},
    {"section_volume_against_transmitter_volume",
     "[startup]\nvolume=60\nc1=100\n",
     5,
     1,
     {{C1, 10}},
     30},
    {"last_volume_line_decides",
     "[startup]\nvolume=20\nc1=100\nvolume=70\n",
     10,
     1,
     {{C1, 10}},
     70},
    {"volume_above_100_counts_as_100", "[startup]\nvolume=250\nc1=100\n", 10, 1, {{C1, 10}}, 100},
    {"volume_256_is_not_0", "[startup]\nvolume=256\nc1=100\n", 10, 1, {{C1, 10}}, 100},
    {"volume_300_is_not_44", "[startup]\nvolume=300\nc1=100\n", 8, 1, {{C1, 10}}, 80},
    {"negative_volume_is_silence", "[startup]\nvolume=-5\nc1=100\n", 10, 1, {{C1, 10}}, 0},
    {"transmitter_volume_beyond_10_is_10", "[startup]\nc1=100\n", 30, 1, {{C1, 10}}, 100},
    {"transmitter_volume_sets_the_default", "[startup]\nc1=100\n", 3, 1, {{C1, 10}}, 30},
    {"missing_section", "[shutdown]\nc1=100\n", 10, 1, {}, 100},
    {"malformed_line_anywhere",
     "[startup]\nc1=100\n[alarm1]\nnot a line\n",
     10,
     0,
     {{C1, 10}},
     100},
};

class TuneParsing : public MusicTest, public ::testing::WithParamInterface<TuneCase> {};

TEST_P(TuneParsing, ReadsTheSection) {
    const TuneCase &c = GetParam();
    tunes(c.text);
    Transmitter.volume = (uint8_t)c.tx_volume;
    MusicTune tune;
    EXPECT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), c.read);
    // After a failed read the tune's contents are not specified, so the notes and volume of such a
    // case are not compared.
    if (c.read) {
        EXPECT_EQ(notes_of(tune), c.notes);
        EXPECT_EQ(tune.volume, c.volume);
    }
}

// The case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TuneParsing, ::testing::ValuesIn(tune_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST_F(MusicTest, NoTuneFileReadsNothing) {
    MusicTune tune;
    EXPECT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 0);
    EXPECT_EQ(MUSIC_ReadTune(MUSIC_TOTAL, &tune), 0);
}

TEST_F(MusicTest, StoresAtMost100Notes) {
    std::string text = "[startup]\n";
    for (int i = 0; i < 150; i++) text += "c1=10\n";
    text += "e1=10\n";
    tunes(text);
    MusicTune tune;
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 1);
    EXPECT_EQ(tune.count, MUSIC_MAX_NOTES);
    // The surplus lines are dropped; had they overwritten the last slot, it would hold E1.
    EXPECT_EQ(tune.notes[MUSIC_MAX_NOTES - 1].note, C1);

    MUSIC_Play(MUSIC_STARTUP);
    // Each 10 ms note is 441 samples, 44100 in all, well below the default limit of play().
    EXPECT_EQ(play().size(), MUSIC_MAX_NOTES * 441u);
}

TEST_F(MusicTest, PlaysNoteAfterNoteThroughTheAudioCallback) {
    tunes("[startup]\nc1=100\ne1=100\ng1=200\n");
    MUSIC_Play(MUSIC_STARTUP);
    EXPECT_TRUE(VTIME_AudioPlaying());
    // Each note is expected to start at phase 0, even though 4410 samples are not a whole number
    // of 84-sample periods.
    expect_samples(play(), join({tone(523, 100, 100), tone(659, 100, 100), tone(784, 200, 100)}));
}

TEST_F(MusicTest, RestIsSilenceWithinTheTune) {
    tunes("[alarm1]\na1=50\nxx=200\na1=50\n");
    MUSIC_Play(MUSIC_ALARM1);
    expect_samples(play(), join({tone(880, 50, 100), tone(0, 200, 0), tone(880, 50, 100)}));
}

TEST_F(MusicTest, PlaysAtTheSectionShareOfTheVolume) {
    tunes("[startup]\nvolume=60\na0=100\n");
    Transmitter.volume = 5;
    MUSIC_Play(MUSIC_STARTUP);
    expect_samples(play(), tone(440, 100, 30));
}

TEST_F(MusicTest, ZeroLengthNoteEndsTheTune) {
    // 5 ms is 0 units, and a zero duration acts as the end mark, so g1 is never heard.
    tunes("[startup]\nc1=100\ne1=5\ng1=100\n");
    MUSIC_Play(MUSIC_STARTUP);
    expect_samples(play(), tone(523, 100, 100));
}

TEST_F(MusicTest, ZeroLengthFirstNoteStartsNothing) {
    tunes("[startup]\nc1=5\ne1=100\n[alarm1]\na1=100\n");
    MUSIC_Play(MUSIC_STARTUP);
    EXPECT_FALSE(VTIME_AudioPlaying());
    EXPECT_TRUE(play().empty());

    MUSIC_Play(MUSIC_ALARM1);
    std::vector<float> head = play(1000);
    // This play must neither stop nor restart the alarm: the 1000 samples already taken and the
    // rest have to add up to its full 4410.
    MUSIC_Play(MUSIC_STARTUP);
    std::vector<float> rest = play();
    head.insert(head.end(), rest.begin(), rest.end());
    expect_samples(head, tone(880, 100, 100));
}

TEST_F(MusicTest, NewTuneCutsTheOldOne) {
    tunes("[startup]\nc1=1000\n[shutdown]\ne1=100\ng1=100\n");
    MUSIC_Play(MUSIC_STARTUP);
    play(1000);
    MUSIC_Play(MUSIC_SHUTDOWN);
    std::vector<float> after = play();
    ASSERT_EQ(after.size(), 2 * 4410u);
    // The tone table is the new note's; its period is 44100 / 659 samples.
    const size_t period = SOUND_SAMPLE_RATE / 659;
    // Only the repetition is checked for the first note, because a tune that cuts into another
    // need not begin at phase 0. The period is 66 samples, and the bound keeps both samples inside
    // the note. The second note is compared from phase 0 again.
    for (size_t i = 0; i + period < 4410; i++) ASSERT_NEAR(after[i], after[i + period], 1e-5);
    expect_samples(std::vector<float>(after.begin() + 4410, after.end()), tone(784, 100, 100));
}

// A play that reads nothing must leave the tune in progress as it was.
TEST_F(MusicTest, TuneInProgressSurvivesAPlayThatReadsNothing) {
    const std::string good = "[startup]\nc1=100\ne1=100\ng1=100\n[alarm1]\na1=100\n";
    tunes(good);
    MUSIC_Play(MUSIC_STARTUP);
    const std::vector<float> whole = play();

    struct {
        const char *name;
        std::string file;
        Music kind;
    } cases[] = {
        {"malformed file", "[alarm1]\na1=100\nbroken line\n", MUSIC_ALARM1},
        {"missing section", good, MUSIC_ALARM2},
        {"section without notes", good + "[alarm2]\nvolume=50\n", MUSIC_ALARM2},
        {"no file", "", MUSIC_ALARM1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SOUND_Init(); // the tone starts from phase 0 as the first time
        tunes(good);
        MUSIC_Play(MUSIC_STARTUP);
        // The first note takes 4410 samples, so the interruption comes 1590 samples into the
        // second.
        std::vector<float> heard = play(6000); // into the second note
        if (c.file.empty())
            std::filesystem::remove(dir_.file("media/sound.ini"));
        else
            tunes(c.file);
        MUSIC_Play(c.kind);
        std::vector<float> rest = play();
        heard.insert(heard.end(), rest.begin(), rest.end());
        expect_samples(heard, whole);
    }
}

TEST_F(MusicTest, OwnTuneFileChosenAtTheFirstPlay) {
    tunes("[startup]\nc1=100\n");
    tunes("[startup]\ne1=100\n", "mymedia/sound.ini");
    MusicTune tune;
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 1);
    EXPECT_EQ(notes_of(tune), (Notes{{E1, 10}}));
    std::filesystem::remove(dir_.file("mymedia/sound.ini"));
    // The missing file makes the read fail; there is no fallback to media/sound.ini, although it
    // exists.
    EXPECT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 0) << "the choice stays for the run";

    // Only a reset makes the next read choose again, and by now just the file under media is
    // there.
    MUSIC_Reset();
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 1);
    EXPECT_EQ(notes_of(tune), (Notes{{C1, 10}}));
    tunes("[startup]\ne1=100\n", "mymedia/sound.ini");
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_STARTUP, &tune), 1);
    EXPECT_EQ(notes_of(tune), (Notes{{C1, 10}})) << "a file that appears later is not used";
}

TEST_F(MusicTest, SilentWithoutAnAudioDevice) {
    tunes("[startup]\nc1=100\n");
    // Set after the sound output was initialized, so it is the play itself that meets the missing
    // device.
    paData.available = false;
    MUSIC_Play(MUSIC_STARTUP);
    EXPECT_FALSE(VTIME_AudioPlaying());
}

// The shipped tunes: all there, well formed, short, and each its own.
class ShippedTunes : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.volume = 10;
        MUSIC_Reset();
    }
    // Drops the file choice made in the shipped directory, so that it does not carry over to later
    // tests.
    void TearDown() override { MUSIC_Reset(); }
    ChangeDir in_{std::string(ZUVE_SOURCE_DIR) + "/filesystem/zuve12"};
};

int length_ms(const MusicTune &tune) {
    int ms = 0;
    for (int i = 0; i < tune.count; i++) ms += tune.notes[i].duration * 10;
    return ms;
}

TEST_F(ShippedTunes, EveryEventHasItsOwnShortTune) {
    // Keyed by notes and volume together: the same notes at another volume count as a different
    // tune.
    std::set<std::pair<Notes, int>> seen;
    for (int kind = 0; kind < MUSIC_TOTAL; kind++) {
        SCOPED_TRACE(kind);
        MusicTune tune;
        ASSERT_EQ(MUSIC_ReadTune((Music)kind, &tune), 1);
        ASSERT_GT(tune.count, 0);
        // Strictly below the limit, since a count equal to it could also mean that notes were cut
        // off.
        ASSERT_LT(tune.count, MUSIC_MAX_NOTES);
        // A zero length would end the tune early and leave the later notes unheard.
        for (int i = 0; i < tune.count; i++) EXPECT_GT(tune.notes[i].duration, 0) << "note " << i;
        EXPECT_NE(tune.notes[0].note, 0) << "starts with a sound";
        EXPECT_GT(tune.volume, 0);
        EXPECT_LE(length_ms(tune), 2500);
        Notes notes;
        for (int i = 0; i < tune.count; i++)
            notes.push_back({tune.notes[i].note, tune.notes[i].duration});
        EXPECT_TRUE(seen.insert({notes, tune.volume}).second) << "same as an earlier tune";
    }
    MusicTune click;
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_KEY_PRESSING, &click), 1);
    EXPECT_LE(length_ms(click), 50);
    MusicTune shutdown;
    ASSERT_EQ(MUSIC_ReadTune(MUSIC_SHUTDOWN, &shutdown), 1);
    EXPECT_LE(length_ms(shutdown), 700) << "power-off waits 700 ms for it";
}

std::vector<int16_t> wav_samples(const std::string &path) {
    std::string wav = TEST_ReadFile(path);
    // Skips the 44-byte header of a plain PCM WAV file. A file no longer than that gives no
    // samples. The 16-bit values are copied as stored, which relies on a little-endian host.
    std::vector<int16_t> samples(wav.size() > 44 ? (wav.size() - 44) / 2 : 0);
    if (!samples.empty()) memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    return samples;
}

// Counts samples beyond about half of full scale, from the given time to the end; a start past the
// end gives 0.
size_t loud_samples(const std::vector<int16_t> &samples, size_t from_ms) {
    size_t loud = 0;
    for (size_t i = from_ms * SOUND_SAMPLE_RATE / 1000; i < samples.size(); i++)
        loud += samples[i] > 16000 || samples[i] < -16000;
    return loud;
}

// The firmware plays the start-up tune as it comes up, and the shutdown
// tune at power-off when the settings ask for it.
TEST(FirmwareTunes, StartupAndShutdownInAHeadlessRun) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    dir.write("filesystem/zuve12/tx.ini", "music_shutdown=1\n");
    RunResult r =
        TEST_RunHeadless(dir.path(), "wait 1000\npower\n", "--wav '" + dir.file("out.wav") + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<int16_t> samples = wav_samples(dir.file("out.wav"));
    // The second count covers a tail of the first, so the difference is what was loud before the
    // split and cannot go below zero.
    EXPECT_GT(loud_samples(samples, 0) - loud_samples(samples, 1000), 1000u) << "start-up";
    EXPECT_GT(loud_samples(samples, 1000), 1000u) << "shutdown";
}

} // namespace
