// Moving outputs 1...5 between channel orders: everything that belongs to
// a channel, and every reference to it, follows it.
#include "mixer/remap_channels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/layout.h"
#include "controls/inputs.h"
#include "mixer_fixture.h"
#include "protocol/protocol.h"
#include "services/datalog.h"

namespace {

// Channel items follow directly after the input items, so channel k, counted from 0, is item
// DLOG_CH1 + k.
constexpr unsigned DLOG_CH1 = DLOG_INPUT1 + NUM_INPUTS;

// Looks the number up by name, so the tests don't depend on protocol order. An unknown name fails
// the test without stopping it, and 0 is returned just to go on.
unsigned protocol_named(const char *name) {
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++)
        if (std::string(PROTOCOL_Name(p)) == name) return p;
    ADD_FAILURE() << name;
    return 0;
}

// One bit per item, lowest bit first: item 19 is bit 3 of byte 2.
bool logged(unsigned item) {
    return Model.datalog.source_bits[item / 8] & (1u << (item % 8));
}

// Channel k (0...4) carries marks of k everywhere a channel has data.
class Remap : public ::testing::Test {
protected:
    void SetUp() override {
        reset_mixer_test();
        for (uint8_t k = 0; k < 5; k++) {
            // Scalars 10 to 14 and limit maxima 100 to 104 are unique to a channel. Templates and
            // safety switches repeat, so they can't identify one by themselves.
            Model.mixers[k] = make_mixer(INP_AILERON + k, k, MUX_REPLACE, 10 + k);
            Model.templates[k] = (uint8_t)(MIXERTEMPLATE_SIMPLE + k % 3);
            Model.limits[k].max = (uint8_t)(100 + k);
            Model.limits[k].safetysw = (uint8_t)(INP_GEAR0 + k % 2);
            Model.safety[SRC_CH1 + k] = (uint8_t)(k + 1);
        }
        DATALOG_ApplyMask(DLOG_CH1 + 2, 1); // Ch3 only
        // An update with no entries of its own, made after the direct writes to Model. The mixers
        // written above stay in place, as the later MIXER_GetMixers checks rely on.
        MIXER_SetMixers(nullptr, 0);
    }
    // The protocol must be set first: the remap is passed only the old order and takes the new one
    // from Model.protocol.
    void switch_to(const char *protocol, const uint8_t *from) {
        Model.protocol = protocol_named(protocol);
        RemapChannelsForProtocol(from);
    }
    // The channel now holding what channel k held.
    static unsigned holder_of(unsigned k) {
        for (unsigned ch = 0; ch < 5; ch++)
            if (Model.limits[ch].max == 100 + k) return ch;
        // 99 matches no expected position, so a lost channel shows up as a mismatch.
        return 99;
    }
};

struct OrderCase {
    const char *from_name;
    const uint8_t *from;
    const char *to;
    // Indexes and values count from 0: {2, 1, 0, 3, 4} sends Ch1 to Ch3 and Ch3 to Ch1.
    unsigned moved_to[5]; // where channels 1...5 go
};

// WithParamInterface adds just the parameter, since Remap already brings in ::testing::Test.
class RemapOrders : public Remap, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RemapOrders, EveryChannelsDataMovesTogether) {
    const OrderCase &c = GetParam();
    switch_to(c.to, c.from);
    for (unsigned k = 0; k < 5; k++) {
        SCOPED_TRACE("channel " + std::to_string(k + 1));
        unsigned s = c.moved_to[k];
        EXPECT_EQ(holder_of(k), s);
        EXPECT_EQ(Model.templates[s], MIXERTEMPLATE_SIMPLE + k % 3);
        EXPECT_EQ(Model.limits[s].safetysw, INP_GEAR0 + k % 2);
        EXPECT_EQ(Model.safety[SRC_CH1 + s], k + 1);
        EXPECT_EQ(logged(DLOG_CH1 + s), k == 2);
        // Room for two entries, so a second mixer left on the channel would be counted.
        MixerEntry m[2];
        ASSERT_EQ(MIXER_GetMixers(s, m, 2), 1u);
        // The source is a stick, not a channel, so it stays the same while the mixer's destination
        // moves.
        EXPECT_EQ(m[0].src, INP_AILERON + k);
        EXPECT_EQ(m[0].scalar, 10 + (int)k);
    }
}

// The rotations matter because a swap is its own inverse: a map applied backwards would still pass
// the first case. From TAERG to AETRG, T goes 0 to 2, A 1 to 0 and E 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemapOrders,
    ::testing::Values(OrderCase{"EATRG", EATRG, "DSM2", {2, 1, 0, 3, 4}}, // TAERG: Ch1 and Ch3 swap
                      OrderCase{"TAERG", TAERG, "Flysky", {2, 0, 1, 3, 4}}, // AETRG: a rotation
                      OrderCase{"AETRG", AETRG, "DSM2", {1, 2, 0, 3, 4}}),  // and back
    [](const auto &test) { return std::string(test.param.from_name) + "to" + test.param.to; });

TEST_F(Remap, ReferencesToMovedChannelsFollowThemButInvertedOnesStay) {
    // Slots 5 and 6 are free, as the fixture fills 0 to 4. Both destinations lie outside the five
    // moved channels, so only the references can change.
    Model.mixers[5] =
        make_mixer(SRC_CH1 + 2, 6, MUX_REPLACE, 100, 0, SRC_CH1);          // Ch7 = Ch3, switch Ch1
    Model.mixers[6] = make_mixer(INPUT_SetInverted(SRC_CH1 + 2, true), 7); // Ch8 = !Ch3
    Model.trims[0].src = SRC_CH1 + 2;
    Model.trims[0].sw = SRC_CH1 + 5; // Ch6: not one of the five
    Model.timers[0].src = SRC_CH1 + 2;
    Model.timers[0].resetsrc = SRC_CH1;
    Model.limits[9].safetysw = SRC_CH1 + 2;
    Model.datalog.switch_src = SRC_CH1 + 2;
    // In this mode ppm_map holds channel numbers counted from 0, so 2 is Ch3 and 0 is Ch1.
    Model.ppmin_mode = PPM_IN_CHANNEL;
    Model.ppm_map[0] = 2;
    Model.ppm_map[1] = 0;
    // The first three elements all show Ch3, each with its own numbering: from BOX_CHAN1, from
    // SRC_CH1, and from 1. After the swap they must read BOX_CHAN1, SRC_CH1 and 1.
    Model.layout.elem[0] = {10, 10, ELEM_SMALLBOX, BOX_CHAN1 + 2, {}};
    Model.layout.elem[1] = {10, 40, ELEM_TOGGLE, SRC_CH1 + 2, {}};
    Model.layout.elem[2] = {10, 70, ELEM_BAR, 3, {}};   // Ch3, counted from 1
    Model.layout.elem[3] = {10, 99, ELEM_VTRIM, 3, {}}; // a trim number, not a channel
    Model.templates[6] = Model.templates[7] = MIXERTEMPLATE_SIMPLE;
    MIXER_SetMixers(nullptr, 0);
    switch_to("DSM2", EATRG); // Ch1 <-> Ch3

    MixerEntry m[2];
    ASSERT_EQ(MIXER_GetMixers(6, m, 2), 1u);
    EXPECT_EQ(m[0].src, SRC_CH1);
    EXPECT_EQ(m[0].sw, SRC_CH1 + 2);
    ASSERT_EQ(MIXER_GetMixers(7, m, 2), 1u);
    // The inverted source keeps its number, so it now reads the channel that holds what Ch1 held.
    EXPECT_EQ(m[0].src, INPUT_SetInverted(SRC_CH1 + 2, true));
    EXPECT_EQ(Model.trims[0].src, SRC_CH1);
    EXPECT_EQ(Model.trims[0].sw, SRC_CH1 + 5);
    EXPECT_EQ(Model.timers[0].src, SRC_CH1);
    EXPECT_EQ(Model.timers[0].resetsrc, SRC_CH1 + 2);
    EXPECT_EQ(Model.limits[9].safetysw, SRC_CH1);
    EXPECT_EQ(Model.datalog.switch_src, SRC_CH1);
    EXPECT_EQ(Model.ppm_map[0], 0);
    EXPECT_EQ(Model.ppm_map[1], 2);
    EXPECT_EQ(Model.ppm_map[2], -1); // unassigned stays unassigned
    EXPECT_EQ(Model.layout.elem[0].src, BOX_CHAN1);
    EXPECT_EQ(Model.layout.elem[1].src, SRC_CH1);
    EXPECT_EQ(Model.layout.elem[2].src, 1u);
    EXPECT_EQ(Model.layout.elem[3].src, 3u);
}

TEST_F(Remap, PpmAssignmentsOutsideChannelModeNameInputsAndStay) {
    Model.ppmin_mode = PPM_IN_STICK;
    Model.ppm_map[0] = INP_AILERON + 2;
    // The same swap as in the previous test, so only the PPM mode decides whether the entry is
    // remapped.
    switch_to("DSM2", EATRG);
    EXPECT_EQ(Model.ppm_map[0], INP_AILERON + 2);
}

TEST_F(Remap, NoChangeBetweenEqualOrdersOrWithoutAnOrder) {
    Model.protocol = protocol_named("DAVE"); // EATRG
    ModelRecord before = Model;
    RemapChannelsForProtocol(EATRG);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    // A null old order gives nothing to map from, so the record stays as it is.
    RemapChannelsForProtocol(nullptr);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    Model.protocol = protocol_named("PPM"); // no order
    // Taken again because the protocol number is part of the compared record.
    before = Model;
    RemapChannelsForProtocol(TAERG);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
}

TEST_F(Remap, ThereAndBackGivesTheSameModel) {
    // EATRG and AETRG differ by a swap of Ch1 and Ch2, so this reference and the box below must go
    // to Ch1 and come back.
    Model.timers[1].src = SRC_CH1 + 1;
    Model.layout.elem[0] = {10, 10, ELEM_BIGBOX, BOX_CHAN1 + 1, {}};
    // Set before the copy is taken, because the second switch ends on this protocol and its number
    // is compared too.
    Model.protocol = protocol_named("DAVE");
    ModelRecord before = Model;
    switch_to("Flysky", EATRG);
    EXPECT_NE(memcmp(&before, &Model, sizeof(Model)), 0);
    switch_to("DAVE", AETRG);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
}

} // namespace
