// The mixer list: compaction, replacement and the canonical order.
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "mixer/mixer.h"
#include "mixer_fixture.h"

namespace {

// Channel index of Virt n, counted from 1: the sixteen outputs take 0 to 15, so VIRT(1) is 16 and
// VIRT(10) is 25, the last of the 26 channels.
constexpr unsigned VIRT(unsigned n) {
    return 15 + n;
}
// Source number under which a mixer's src or sw reads the value of the channel with this index.
constexpr unsigned SRC_OF(unsigned index) {
    return SRC_CH1 + index;
}

// (destination, source) of every used slot, in slot order.
std::vector<std::pair<int, int>> list_of_model() {
    // Slots with source 0 are skipped, so a hole in the list does not show in the result; a test
    // that cares about holes has to look at the slots themselves.
    std::vector<std::pair<int, int>> out;
    for (const auto &m : Model.mixers)
        if (m.src) out.emplace_back(m.dest, m.src);
    return out;
}

class MixerListTest : public ::testing::Test {
protected:
    void SetUp() override { reset_mixer_test(); }
    void TearDown() override { MIXER_ClearModel(); }
};

TEST_F(MixerListTest, GroupsByChannelKeepingTheOrderWithin) {
    set_model_mixers({make_mixer(1, 2), make_mixer(2, 0), make_mixer(3, 2), make_mixer(4, VIRT(1)),
                      make_mixer(5, 0)});
    // With no mixers given, the call compacts and sorts what already stands in the model.
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    // Sources 1 to 5 went in on channels 2, 0, 2, 16 and 0. Channels come out in index order, and
    // within one channel the earlier slot stays first, which matters because a later mixer works
    // on the result of the earlier one.
    const std::vector<std::pair<int, int>> expected = {
        {0, 2}, {0, 5}, {2, 1}, {2, 3}, {VIRT(1), 4}};
    EXPECT_EQ(list_of_model(), expected);
    // Freed slots must be zero throughout, not merely have source 0.
    MixerEntry zero{};
    for (int i = 5; i < NUM_MIXERS; i++)
        EXPECT_EQ(memcmp(&Model.mixers[i], &zero, sizeof(zero)), 0) << "slot " << i;
}

TEST_F(MixerListTest, ChannelsComeAfterTheChannelsTheyRead) {
    set_model_mixers({
        make_mixer(SRC_OF(VIRT(1)), 0),                   // Ch1 reads Virt1
        make_mixer(1, 1, MUX_REPLACE, 100, 0, SRC_OF(4)), // Ch2 switched by Ch5
        make_mixer(2, 4),                                 // Ch5
        make_mixer(3, VIRT(1)),
        make_mixer(SRC_OF(2), 2), // Ch3 reads itself only
        make_mixer(4, VIRT(1)),
    });
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    // A switch counts as a read just like a source. Ch1 waits for Virt1 and Ch2 for Ch5, so the
    // first pass in index order places 2, 4 and 16, and the next one 0 and 1. Ch3 reading itself
    // holds nothing up.
    const std::vector<std::pair<int, int>> expected = {
        {2, SRC_OF(2)}, {4, 2}, {VIRT(1), 3}, {VIRT(1), 4}, {0, SRC_OF(VIRT(1))}, {1, 1}};
    EXPECT_EQ(list_of_model(), expected);
}

TEST_F(MixerListTest, CyclicReadsEndAndKeepEveryMixer) {
    set_model_mixers({
        make_mixer(SRC_OF(1), 0), // Ch1 reads Ch2
        make_mixer(SRC_OF(0), 1), // Ch2 reads Ch1
        make_mixer(INP_AILERON, 1, MUX_ADD),
        make_mixer(SRC_OF(0), 2), // Ch3 reads Ch1
        make_mixer(INP_RUDDER, 3),
    });
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    // Only Ch4 depends on nothing and comes first. Ch1 and Ch2 wait for each other and Ch3 waits
    // for Ch1, so these three follow in index order with all their mixers.
    const std::vector<std::pair<int, int>> expected = {
        {3, INP_RUDDER}, {0, SRC_OF(1)}, {1, SRC_OF(0)}, {1, INP_AILERON}, {2, SRC_OF(0)}};
    EXPECT_EQ(list_of_model(), expected);
    // The cycle feeds on itself but stays within the mixer's range.
    for (int i = 0; i < 10; i++) MIXER_CalcChannels();
    for (int32_t v : Channels) EXPECT_LE(std::abs(v), 15000);
}

TEST_F(MixerListTest, CompactionDropsUnusedAndUnmixedChannels) {
    set_model_mixers({make_mixer(1, 0), make_mixer(2, 1), make_mixer(3, 2), make_mixer(4, 3)});
    Model.mixers[1].src = 0x80; // number 0: unused, whatever the invert bit
    // Set after set_model_mixers, which marks unset channels as complex. A channel with no
    // template or a cyclic one keeps no mixers, so of the four just Ch1's is left.
    Model.templates[2] = MIXERTEMPLATE_NONE;
    Model.templates[3] = MIXERTEMPLATE_CYC2;
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    const std::vector<std::pair<int, int>> expected = {{0, 1}};
    EXPECT_EQ(list_of_model(), expected);
}

TEST_F(MixerListTest, ReplacingOneChannel) {
    set_model_mixers({make_mixer(1, 0), make_mixer(2, 0), make_mixer(3, 1)});
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    // Ch1's two old mixers are replaced. The third entry has neither source nor fixed curve and is
    // dropped, and channel 30 does not exist. The source 1 in the result is therefore the fixed
    // curve's, not the old mixer's.
    MixerEntry given[] = {make_mixer(0, 0), make_mixer(4, 0), make_mixer(0, 0), make_mixer(5, 0),
                          make_mixer(6, 30)};
    given[0].curve.type = CURVE_FIXED; // a fixed curve needs no input: gets AIL
    ASSERT_EQ(MIXER_SetMixers(given, 5), 1);
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 4}, {0, 5}, {1, 3}};
    EXPECT_EQ(list_of_model(), expected);
    // make_mixer leaves usetrim at 0, so the ones seen here were set by MIXER_SetMixers.
    for (int i = 0; i < 3; i++) EXPECT_EQ(Model.mixers[i].usetrim, 1) << "simple channel";
    EXPECT_EQ(Model.mixers[3].usetrim, 0) << "untouched";

    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    MixerEntry complex[] = {make_mixer(7, 0)};
    ASSERT_EQ(MIXER_SetMixers(complex, 1), 1);
    EXPECT_EQ(Model.mixers[0].src, 7);
    EXPECT_EQ(Model.mixers[0].usetrim, 0) << "a complex channel keeps its choice";
}

TEST_F(MixerListTest, RefusesWhatDoesNotFit) {
    // Twenty mixers on each of channels 1 to 5 leave 4 of the 104 slots free: five more are
    // refused with the model unchanged byte for byte, four fill it exactly.
    for (int i = 0; i < 100; i++) Model.mixers[i] = make_mixer(INP_AILERON, (unsigned)(i % 5 + 1));
    for (unsigned c = 1; c <= 5; c++) Model.templates[c] = MIXERTEMPLATE_COMPLEX;
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    ModelRecord before = Model;
    MixerEntry five[5];
    for (auto &m : five) m = make_mixer(INP_RUDDER, 0);
    EXPECT_EQ(MIXER_SetMixers(five, 5), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_EQ(MIXER_SetMixers(five, 4), 1);
    EXPECT_EQ(list_of_model().size(), 104u);
    // Replacing a channel's own mixers counts only the others.
    MixerEntry twenty_one[21];
    for (auto &m : twenty_one) m = make_mixer(INP_THROTTLE, 1);
    // The other channels hold 80 + 4 = 84 mixers, so channel 1 may have 20 but not 21.
    EXPECT_EQ(MIXER_SetMixers(twenty_one, 21), 0);
    EXPECT_EQ(MIXER_SetMixers(twenty_one, 20), 1);
    EXPECT_EQ(list_of_model().size(), 104u);
    // The count returned is what was copied, here cut to the 5 places offered although the channel
    // has 20.
    EXPECT_EQ(MIXER_GetMixers(1, five, 5), 5u);
    EXPECT_EQ(five[0].src, INP_THROTTLE);
}

TEST_F(MixerListTest, FullModelEvaluates) {
    // Four mixers on each of the 26 channels: 1 % replaced, then 1 % added
    // three times.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    for (unsigned c = 0; c < NUM_CHANNELS; c++) {
        Model.templates[c] = MIXERTEMPLATE_COMPLEX;
        for (unsigned k = 0; k < 4; k++) {
            // Scalar 0 takes the stick out and offset 1 gives 100 units, so the four mixers add up
            // to 400 on every channel.
            MixerEntry m = make_mixer(INP_AILERON, c, k ? MUX_ADD : MUX_REPLACE, 0, 1);
            Model.mixers[c * 4 + k] = m;
        }
    }
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    ASSERT_EQ(list_of_model().size(), 104u);
    MIXER_CalcChannels();
    for (int32_t v : Channels) EXPECT_EQ(v, 400);
    EXPECT_EQ(MIXER_GetChannel(VIRT(10), APPLY_ALL), 400);
}

TEST_F(MixerListTest, GivenMixersForNoChannelAreSkipped) {
    // A destination past the last channel does not fail the call: the entry is left out and the
    // rest is taken.
    MixerEntry given[] = {make_mixer(1, 0), make_mixer(2, NUM_CHANNELS), make_mixer(3, 200)};
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    ASSERT_EQ(MIXER_SetMixers(given, 3), 1);
    const std::vector<std::pair<int, int>> expected = {{0, 1}};
    EXPECT_EQ(list_of_model(), expected);
}

TEST_F(MixerListTest, GetMixersCopiesOneChannelInSlotOrder) {
    set_model_mixers({make_mixer(1, 3), make_mixer(2, 4), make_mixer(3, 3), make_mixer(4, 3)});
    MixerEntry out[NUM_MIXERS];
    EXPECT_EQ(MIXER_GetMixers(3, out, NUM_MIXERS), 3u);
    EXPECT_EQ(out[0].src, 1);
    EXPECT_EQ(out[2].src, 4);
    EXPECT_EQ(MIXER_GetMixers(3, out, 2), 2u);
    EXPECT_EQ(MIXER_GetMixers(9, out, NUM_MIXERS), 0u);
}

} // namespace
