// The standard helicopter pattern: recognised, kept in the protocol's
// channel order, and its switch mixers rewritten from the switch roles.
#include "mixer/mixer_standard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/inputs.h"
#include "mixer_fixture.h"
#include "platform/notice.h"
#include "protocol/protocol.h"

namespace {

// VIRT1 is the first index after the outputs and VIRT10 the last channel of all.
constexpr unsigned VIRT1 = NUM_OUT_CHANNELS, VIRT3 = VIRT1 + 2, VIRT10 = NUM_CHANNELS - 1;

unsigned protocol_named(const char *name) {
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++)
        if (std::string(PROTOCOL_Name(p)) == name) return p;
    // The test is marked as failed but goes on with protocol 0, so later failures in it may only
    // follow from the unknown name.
    ADD_FAILURE() << name;
    return 0;
}

// A role's mixers on channel dest: one per position of the switch whose
// position 0 is first (none for the first mixer).
void role(std::vector<MixerEntry> &list, unsigned src, unsigned dest, unsigned first,
          unsigned count) {
    // Scalars fall by 10 a position, 100, 90, 80, so that a kept mixer can be told from a copied
    // one. The first has no switch and sets the value; a later one replaces it while its position
    // is on.
    for (unsigned i = 0; i < count; i++)
        list.push_back(make_mixer(src, dest, MUX_REPLACE, 100 - (int)i * 10, 0, i ? first + i : 0));
}

// The standard pattern in the order EATRG on a model with the given protocol.
void load_pattern(const char *protocol) {
    reset_mixer_test();
    STDMIXER_Reset();
    std::vector<MixerEntry> list;
    role(list, INP_THROTTLE, 2, INP_FMOD0, 3);
    role(list, INP_RUDDER, 3, INP_RUD_DR0, 3);
    role(list, INP_AILERON, 4, INP_MIX0, 3);
    role(list, INP_AILERON, VIRT1, INP_AIL_DR0, 3);
    role(list, INP_ELEVATOR, VIRT1 + 1, INP_ELE_DR0, 3);
    role(list, INP_THROTTLE, VIRT3, INP_FMOD0, 3);
    // Last on the channel on purpose: replace mixers act in slot order, so while hold is on this
    // one overrides whatever the flight mode chose. HOLD0 inverted is on whenever the hold switch
    // is away from position 0.
    list.push_back(
        make_mixer(INP_THROTTLE, VIRT3, MUX_REPLACE, 20, 0, INPUT_SetInverted(INP_HOLD0, true)));
    for (size_t i = 0; i < list.size(); i++) Model.mixers[i] = list[i];
    for (unsigned ch : {2u, VIRT3}) Model.templates[ch] = MIXERTEMPLATE_COMPLEX;
    for (unsigned ch : {3u, 4u, VIRT1, VIRT1 + 1}) Model.templates[ch] = MIXERTEMPLATE_EXPO_DR;
    Model.templates[0] = MIXERTEMPLATE_CYC2;
    Model.templates[1] = MIXERTEMPLATE_CYC1;
    Model.templates[5] = MIXERTEMPLATE_CYC3;
    Model.limits[2].safetysw = INP_HOLD0 + 1;
    Model.limits[2].safetyval = -100;
    Model.protocol = protocol_named(protocol);
    Model.mixermode = MIXERMODE_STANDARD;
    // Comes after the templates are set, since compaction drops the mixers of a channel that has
    // none.
    MIXER_SetMixers(nullptr, 0);
}

std::vector<MixerEntry> mixers_of(unsigned channel) {
    // Room for 8, enough for the channels looked at here; a longer list would be cut.
    MixerEntry m[8];
    unsigned n = MIXER_GetMixers(channel, m, 8);
    return std::vector<MixerEntry>(m, m + n);
}

std::vector<unsigned> switches_of(unsigned channel) {
    std::vector<unsigned> sw;
    for (const MixerEntry &m : mixers_of(channel)) sw.push_back(m.sw);
    return sw;
}

// The roles in mapped_std_channels are global and outlive a model, so they are reset after each
// test. There is no SetUp: a test has to call load_pattern first, which also resets the model.
class StandardMixer : public ::testing::Test {
protected:
    void TearDown() override { STDMIXER_Reset(); }
};

// throttle is a channel index from 0, the place of T in the protocol's channel order.
struct ThrottleCase {
    const char *protocol;
    unsigned throttle;
};

class StandardThrottle : public StandardMixer,
                         public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(StandardThrottle, PresetTakesTheThrottleFromTheProtocolsOrder) {
    // The mixers stay in EATRG order whatever the protocol, so with DSM2 the throttle role moves
    // to channel 0 while its mixers are still on channel 2. The other roles do not change.
    load_pattern(GetParam().protocol);
    STDMIXER_Preset();
    EXPECT_EQ(mapped_std_channels.throttle, GetParam().throttle);
    EXPECT_EQ(mapped_std_channels.aile, VIRT1);
    EXPECT_EQ(mapped_std_channels.pitch, VIRT3);
    EXPECT_EQ(mapped_std_channels.rudd, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardThrottle,
                         ::testing::Values(ThrottleCase{"DAVE", 2},   // EATRG
                                           ThrottleCase{"DSM2", 0},   // TAERG
                                           ThrottleCase{"Flysky", 2}, // AETRG
                                           ThrottleCase{"PPM", 2}),   // no order: EATRG
                         [](const auto &test) { return std::string(test.param.protocol); });

TEST_F(StandardMixer, PresetDoesNothingOnTheAdvancedMixer) {
    load_pattern("DSM2");
    Model.mixermode = MIXERMODE_ADVANCED;
    STDMIXER_Preset();
    EXPECT_EQ(mapped_std_channels.throttle, 0);
    // This is the telling check: a DSM2 throttle would be 0 even after a preset, but the aileron
    // role would be VIRT1.
    EXPECT_EQ(mapped_std_channels.aile, 0);
}

TEST_F(StandardMixer, ThePatternIsRecognisedAndEachMissingPartRefused) {
    // spoil is a plain function pointer, so the lambdas capture nothing and work on the global
    // Model. They write to the last slot, which is free because the pattern takes 19 of the 104,
    // and leave the list uncompacted.
    struct Case {
        const char *what;
        void (*spoil)();
        int valid;
    } cases[] = {
        {"as built", [] {}, 1},
        {"a replace mixer on Virt10",
         [] { Model.mixers[NUM_MIXERS - 1] = make_mixer(INP_AILERON, VIRT10); }, 0},
        {"a fourth throttle mixer",
         [] { Model.mixers[NUM_MIXERS - 1] = make_mixer(INP_THROTTLE, 2); }, 0},
        {"an added mixer is not counted",
         [] { Model.mixers[NUM_MIXERS - 1] = make_mixer(INP_THROTTLE, 2, MUX_ADD); }, 1},
        {"a tenth cyclic mixer", [] { Model.mixers[NUM_MIXERS - 1] = make_mixer(INP_RUDDER, 3); },
         0},
        {"two swash outputs", [] { Model.templates[5] = MIXERTEMPLATE_NONE; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load_pattern("DAVE");
        STDMIXER_Preset();
        c.spoil();
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), c.valid);
    }
}

// A helicopter on the advanced mixer (its pattern in EATRG order, on DAVE)
// is judged on the roles of its own protocol, whether none were set since
// start-up or they are another model's (a throttle-first protocol's), and
// its switches are read back so that switching it keeps them.
TEST_F(StandardMixer, AnAdvancedModelIsJudgedOnTheRolesOfItsProtocol) {
    struct Case {
        const char *what;
        const char *roles_from;
    } cases[] = {{"no roles since start-up", nullptr}, {"the roles of a DSM2 model", "DSM2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without roles_from the preset roles are wiped again. Otherwise the model is built for
        // DSM2, whose throttle role is 0, and only then turned into a DAVE model, so a result of 2
        // must come from the validation itself.
        load_pattern(c.roles_from ? c.roles_from : "DAVE");
        STDMIXER_Preset();
        if (!c.roles_from) STDMIXER_Reset();
        Model.protocol = protocol_named("DAVE");
        Model.mixermode = MIXERMODE_ADVANCED;
        EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
        EXPECT_EQ(mapped_std_channels.throttle, 2);
        EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_DREXP_RUD], INP_RUD_DR0 + 1);
        EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE], INP_MIX0 + 1);
    }
}

TEST_F(StandardMixer, SwitchRolesAreReadBackFromTheMixers) {
    load_pattern("DAVE");
    STDMIXER_Preset();
    // A role reads back as position 1 of its switch, because its first mixer carries no switch and
    // the second is the first to name one.
    const uint8_t *s = mapped_std_channels.switches;
    EXPECT_EQ(s[SWITCHFUNC_FLYMODE], INP_FMOD0 + 1);
    EXPECT_EQ(s[SWITCHFUNC_HOLD], INP_HOLD0 + 1);
    EXPECT_EQ(s[SWITCHFUNC_GYROSENSE], INP_MIX0 + 1);
    EXPECT_EQ(s[SWITCHFUNC_DREXP_AIL], INP_AIL_DR0 + 1);
    EXPECT_EQ(s[SWITCHFUNC_DREXP_ELE], INP_ELE_DR0 + 1);
    EXPECT_EQ(s[SWITCHFUNC_DREXP_RUD], INP_RUD_DR0 + 1);
}

TEST_F(StandardMixer, SavingSwitchesFollowsEachRolesSwitchAndKeepsThePitchHoldLast) {
    load_pattern("DAVE");
    STDMIXER_Preset();
    // A role may be given as position 0 or, as the preset leaves it, position 1; either way the
    // mixers are written for the switch's positions from 1 up.
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_GEAR0; // two positions
    mapped_std_channels.switches[SWITCHFUNC_HOLD] = INP_TRN0;
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches_of(2), (std::vector<unsigned>{0, INP_GEAR0 + 1})); // the third mixer goes
    EXPECT_EQ(switches_of(VIRT3),
              (std::vector<unsigned>{0, INP_GEAR0 + 1, INPUT_SetInverted(INP_TRN0, true)}));
    EXPECT_EQ(mixers_of(VIRT3).back().scalar, 20); // the hold mixer itself, not a copy
    EXPECT_EQ(switches_of(3), (std::vector<unsigned>{0, INP_RUD_DR0 + 1, INP_RUD_DR0 + 2}));

    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0; // three again: a copy fills in
    STDMIXER_SaveSwitches();
    std::vector<MixerEntry> throttle = mixers_of(2);
    ASSERT_EQ(throttle.size(), 3u);
    EXPECT_EQ(throttle[2].sw, INP_FMOD0 + 2);
    // The third mixer was dropped when the switch had two positions, so its scalar of 80 is gone
    // and the new one copies the second's 90.
    EXPECT_EQ(throttle[2].scalar, throttle[1].scalar);
}

TEST_F(StandardMixer, ARoleThatNoLongerFitsKeepsItsMixersAndIsReported) {
    load_pattern("DAVE");
    STDMIXER_Preset();
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_GEAR0; // two mixers each
    STDMIXER_SaveSwitches();
    // Counts up to the first empty slot, which is the number of mixers as long as the list is
    // compacted.
    unsigned used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    // Fills the list to the last slot, so that a third throttle mixer has nowhere to go.
    for (unsigned i = used; i < NUM_MIXERS; i++) Model.mixers[i] = make_mixer(INP_AUX2, 7, MUX_ADD);
    Model.templates[7] = MIXERTEMPLATE_COMPLEX;
    MIXER_SetMixers(nullptr, 0);
    // Clears earlier notices, so that the one taken below comes from this save.
    NOTICE_Reset();
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0; // three: no room
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches_of(2), (std::vector<unsigned>{0, INP_GEAR0 + 1}));
    Notice notice;
    ASSERT_TRUE(NOTICE_Take(&notice));
    EXPECT_EQ(notice.kind, NoticeKind::Warning);
    NOTICE_Reset();
}

TEST_F(StandardMixer, AThreeMixerPitchOnAThreePositionSwitchHasNoHoldMixer) {
    load_pattern("DAVE");
    Model.mixers[NUM_MIXERS - 1] = {};
    // Takes out the pitch channel's hold mixer, its one mixer with an inverted switch, and leaves
    // a hole for MIXER_SetMixers to close. Three mixers remain, as many as a two-position switch
    // with a hold mixer would have; here the third belongs to position 2 and must stay that way.
    for (MixerEntry &m : Model.mixers)
        if (m.dest == VIRT3 && INPUT_IsInverted(m.sw)) m = {};
    MIXER_SetMixers(nullptr, 0);
    STDMIXER_Preset();
    EXPECT_EQ(switches_of(VIRT3), (std::vector<unsigned>{0, INP_FMOD0 + 1, INP_FMOD0 + 2}));
}

TEST_F(StandardMixer, ARoleWithoutASwitchIsLeftAlone) {
    load_pattern("DAVE");
    STDMIXER_Preset();
    // A stick has no positions to spread mixers over, so saving leaves the three rudder mixers
    // alone.
    mapped_std_channels.switches[SWITCHFUNC_DREXP_RUD] = INP_AILERON; // a stick, not a switch
    std::vector<unsigned> before = switches_of(3);
    STDMIXER_SaveSwitches();
    EXPECT_EQ(switches_of(3), before);
}

TEST_F(StandardMixer, FollowingTheProtocolMovesThrottleSafetyTemplatesAndTimers) {
    load_pattern("DAVE");
    STDMIXER_Preset();
    // Put in the last slot without compacting, to show that the channel change clears Virt10 and
    // closes the gap.
    Model.mixers[NUM_MIXERS - 1] = make_mixer(INP_AILERON, VIRT10, MUX_ADD);
    Model.templates[VIRT10] = MIXERTEMPLATE_SIMPLE;
    Model.timers[0].src = SRC_CH1 + 2;
    Model.protocol = protocol_named("DSM2"); // TAERG
    // From EATRG to TAERG the throttle goes from channel 2 to 0 and takes its mixers, template,
    // safety switch and value with it, as does the timer that watched it. Channel 2 then becomes
    // the elevator's cyclic output and must not keep the throttle's safety.
    STDMIXER_SetChannelOrderByProtocol();
    EXPECT_EQ(mapped_std_channels.throttle, 0);
    EXPECT_EQ(switches_of(0), (std::vector<unsigned>{0, INP_FMOD0 + 1, INP_FMOD0 + 2}));
    EXPECT_TRUE(mixers_of(2).empty());
    EXPECT_EQ(Model.limits[0].safetysw, INP_HOLD0 + 1);
    EXPECT_EQ(Model.limits[0].safetyval, -100);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1); // the order's aileron channel
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2); // and its elevator channel
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_EQ(Model.templates[VIRT10], MIXERTEMPLATE_NONE);
    EXPECT_TRUE(mixers_of(VIRT10).empty());
    EXPECT_EQ(Model.mixers[NUM_MIXERS - 1].src, 0); // compacted, not left as a hole
    EXPECT_EQ(Model.timers[0].src, SRC_CH1);
    EXPECT_EQ(mapped_std_channels.aile, VIRT1);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
}

} // namespace
