/*
 * Checks the global Model record both by field and as raw bytes: the defaults a clear leaves, the
 * checksum over the whole record, the bit positions of packed fields, and the helpers for limits,
 * mixers and templates. The fixture clears Model before each test, so a test may leave it changed.
 * Checksums are compared with one taken from that cleared state, not with a stored constant.
 */
#include "mixer/model.h"

#include <cstring>
#include <gtest/gtest.h>

#include "platform/crc.h"

namespace {

uint32_t model_crc() {
    return Crc(&Model, sizeof(Model));
}

class ModelRecordTest : public ::testing::Test {
protected:
    void SetUp() override { MIXER_ClearModel(); }
};

TEST_F(ModelRecordTest, ClearedModelHoldsTheDefaults) {
    for (const auto &m : Model.mixers) {
        EXPECT_EQ(m.src, 0);
        EXPECT_EQ(m.scalar, 100);
        EXPECT_EQ(m.usetrim, 1);
        EXPECT_EQ(m.mux, MUX_REPLACE);
    }
    for (const auto &l : Model.limits) {
        EXPECT_EQ(l.max, 150);
        EXPECT_EQ(l.min, 150);
        EXPECT_EQ(l.scale, 100);
        EXPECT_EQ(l.scale_neg, 0);
        EXPECT_EQ(l.flags, 0);
    }
    for (const auto &t : Model.trims) {
        EXPECT_EQ(t.step, 1);
        EXPECT_EQ(t.src, 0);
    }
    for (int8_t map : Model.ppm_map) EXPECT_EQ(map, -1);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_OFF);
    EXPECT_EQ(Model.centerpw, 1500);
    EXPECT_EQ(Model.deltapw, 400);
    for (uint8_t mix : Model.swashmix) EXPECT_EQ(mix, 60);
    EXPECT_EQ(Model.name[0], '\0');
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
}

TEST_F(ModelRecordTest, ClearingGivesTheSameBytesWhateverWasThere) {
    uint32_t fresh = model_crc();
    // Every byte set, padding included: a field-by-field clear would leave
    // the padding behind and the checksum would differ.
    memset(&Model, 0xA5, sizeof(Model));
    MIXER_ClearModel();
    EXPECT_EQ(model_crc(), fresh);
    MIXER_ClearModel();
    EXPECT_EQ(model_crc(), fresh);
}

TEST_F(ModelRecordTest, AnyChangedByteChangesTheChecksum) {
    uint32_t fresh = model_crc();
    // Changes a field in the last mixer slot, then puts it back: the checksum must return to its
    // first value, so it depends on the contents alone.
    Model.mixers[NUM_MIXERS - 1].beep_armed = 1;
    EXPECT_NE(model_crc(), fresh);
    Model.mixers[NUM_MIXERS - 1].beep_armed = 0;
    EXPECT_EQ(model_crc(), fresh);
    Model.ground_level = 1;
    EXPECT_NE(model_crc(), fresh);
}

TEST_F(ModelRecordTest, PackedFieldsSitWhereTheFilesExpectThem) {
    Model.ppmin_channels = 5;
    Model.ppmin_mode = PPM_IN_EXTEND;
    uint8_t ppm_byte;
    // The two fields share the byte after num_channels, so it is reached from there. The count 5
    // gives the low bits and the mode adds 0xC0, together 0xC5.
    memcpy(&ppm_byte, reinterpret_cast<const uint8_t *>(&Model.num_channels) + 1, 1);
    EXPECT_EQ(ppm_byte, 0xC5);

    LayoutElement e{};
    e.x = 511;
    e.y = 3;
    e.type = 5;
    e.src = 0x81;
    uint32_t unit;
    memcpy(&unit, &e, sizeof(unit));
    // 511 fills all nine bits of x, so y must start at bit 9. The sum is 0x811407FF.
    EXPECT_EQ(unit, 511u | (3u << 9) | (5u << 18) | (0x81u << 24));

    MixerEntry m{};
    m.mux = MUX_BEEP;
    m.usetrim = 1;
    uint8_t mux_byte;
    memcpy(&mux_byte, &m.offset + 1, 1);
    EXPECT_EQ(mux_byte, 0x16);
}

TEST_F(ModelRecordTest, LimitsOfVirtualChannelsReadAsZeroAndAreNotWritten) {
    ChannelLimit in{};
    in.max = 77;
    in.subtrim = -12;
    // 16 is the first channel without a stored limit, 25 can still have a template, and 200 is far
    // past both.
    for (unsigned ch : {16u, 25u, 200u}) {
        MIXER_SetLimit(ch, &in);
        ChannelLimit out;
        // Filled with ones so that the zeros must come from MIXER_GetLimit.
        memset(&out, 0xFF, sizeof(out));
        MIXER_GetLimit(ch, &out);
        ChannelLimit zero{};
        EXPECT_EQ(memcmp(&out, &zero, sizeof(out)), 0) << ch;
    }
    MIXER_SetLimit(15, &in);
    ChannelLimit out;
    MIXER_GetLimit(15, &out);
    EXPECT_EQ(out.max, 77);
    EXPECT_EQ(out.subtrim, -12);
}

TEST_F(ModelRecordTest, DefaultLimitKeepsTheOtherFields) {
    ChannelLimit l{};
    l.flags = CH_REVERSE;
    l.max = 10;
    l.scale_neg = 40;
    l.speed = 7;
    l.subtrim = 30;
    MIXER_SetDefaultLimit(&l);
    EXPECT_EQ(l.max, 150);
    EXPECT_EQ(l.min, 150);
    EXPECT_EQ(l.scale, 100);
    EXPECT_EQ(l.scale_neg, 0);
    EXPECT_EQ(l.flags, CH_REVERSE);
    EXPECT_EQ(l.speed, 7);
    EXPECT_EQ(l.subtrim, 30);
}

TEST_F(ModelRecordTest, InitMixerMakesAnExpoOfTheChannelsStickAndKeepsSmooth) {
    MixerEntry m;
    // Nonzero bytes everywhere, so each zero expected below must have been written by
    // MIXER_InitMixer.
    memset(&m, 0x7F, sizeof(m));
    m.curve.smooth = 1;
    MIXER_InitMixer(&m, 2);
    // The source is the channel plus one: channel 2 gets source 3.
    EXPECT_EQ(m.src, 3);
    EXPECT_EQ(m.dest, 2);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.sw, 0);
    EXPECT_EQ(m.curve.type, CURVE_EXPO);
    EXPECT_EQ(m.curve.smooth, 1);
    for (int8_t p : m.curve.points) EXPECT_EQ(p, 0);
}

TEST_F(ModelRecordTest, TemplatesOutsideTheChannelsAreIgnored) {
    // 25 is the last index that takes a template; 26 reads as none even after a write.
    MIXER_SetTemplate(25, MIXERTEMPLATE_COMPLEX);
    MIXER_SetTemplate(26, MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(MIXER_GetTemplate(25), MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(MIXER_GetTemplate(26), MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.templates[25], MIXERTEMPLATE_COMPLEX);
}

} // namespace
