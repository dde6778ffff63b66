/*
 * Exercises the loading and saving of model files, from text on disk through the CONFIG_ calls
 * into the global Model and back to text. The fixture classes build on ModelFileTest, whose
 * helpers put files in a temporary directory, load them and hand back the saved text. Fixed cases
 * check single behaviours, while value-parameterized suites run tables of section text against a
 * field, a list of positions or a predicate. Model and Transmitter are shared globals, so a test
 * has to load or clear a model before it looks at fields. The saving tests edit Model directly,
 * then compare the file, the failure count and the changed state.
 */
#include "config/model_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/hardware.h"
#include "config/ini.h"
#include "config/layout.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "model_fixture.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace fs = std::filesystem;

namespace {

// Fixtures come from the source tree, unlike the model files, which the tests create in their
// temporary directory.
const std::string FIXTURES = std::string(ZUVE_SOURCE_DIR) + "/tests/config/fixtures/model/";

// The lines every written model ends with when nothing else is set.
const std::string EMPTY_TAIL = "[datalog]\nswitch=None\nrate=1 sec\n[safety]\n[gui-480x272]\n";

// A model file as the writer writes it, with these sections and layout lines.
std::string model_file(const std::string &name, const std::string &sections,
                       const std::string &layout = "") {
    // The order of keys, the blank line after the radio keys and the 150mW must match the writer
    // byte for byte, because callers compare whole files. Text built here therefore serves both as
    // input and as expected output.
    return "name=" + name + "\nmixermode=Advanced\n[radio]\nprotocol=None\ntx_power=150mW\n\n" +
           sections + EMPTY_TAIL + layout;
}

// A source of 0 marks an unused entry. The count covers the whole array, so entries behind a gap
// are counted too.
unsigned used_mixers() {
    return (unsigned)std::count_if(std::begin(Model.mixers), std::end(Model.mixers),
                                   [](const MixerEntry &m) { return m.src != 0; });
}

// Counts up to the first empty element, which is how the list ends, so an element stored behind a
// hole would not be seen.
unsigned layout_elements() {
    // The index is tested before the element is read, because a full layout has no empty element
    // to stop at.
    unsigned n = 0;
    while (n < NUM_LAYOUT_ELEMS && !ELEM_IsEmpty(Model.layout.elem[n])) n++;
    return n;
}

class ModelFile : public ModelFileTest {
protected:
    // The base set-up runs first so that the amplifier mask assigned here is the value the tests
    // start with. Without it the tx_power lines expected by the round trips would depend on the
    // base fixture.
    void SetUp() override {
        ModelFileTest::SetUp();
        Transmitter.module_has_pa = 0x0F; // every module with an amplifier
    }
};

// ---- Round trips ----

class SectionRoundTrip : public ModelFile, public ::testing::WithParamInterface<const char *> {};

// Each fixture must already be in the form the writer produces, with its key order, omitted
// defaults and blank lines. A fixture in another valid form would load without error and still
// fail the text comparison.
TEST_P(SectionRoundTrip, ReadsAndWritesBackTheSameText) {
    std::string text = TEST_ReadFile(FIXTURES + GetParam());
    // Stops here on an empty fixture, since comparing nothing with nothing would prove nothing.
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(reads_cleanly(text));
    EXPECT_EQ(roundtrip(text), text);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SectionRoundTrip,
                         ::testing::Values("top.ini", "radio.ini", "protocol_opts.ini",
                                           "channel.ini", "mixer.ini", "virtchan.ini",
                                           "ppmin_channel.ini", "ppmin_stick.ini",
                                           "ppmin_extend.ini", "trim.ini", "swash.ini", "timer.ini",
                                           "telemalarm.ini", "datalog.ini", "safety.ini",
                                           "layout.ini"),
                         [](const auto &param_info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the extension is cut off: "ppmin_stick.ini" becomes
                             // "ppmin_stick".
                             std::string name = param_info.param;
                             return name.substr(0, name.find('.'));
                         });

// The protocol caps the count when it starts (with its options then); the
// record keeps what the file says, within what any protocol carries.
TEST_F(ModelFile, AChannelCountIsKeptWithinWhatAnyProtocolCarries) {
    MCU_SetPin(&Transmitter.module_enable[0], "B12"); // the CYRF6936 of DSMX
    write("models/model1.ini", "[radio]\nprotocol=DSMX\nnum_channels=200\n");
    CONFIG_ReadModel(1);
    // 200 is cut down to 16. The Truncated table shows the neighbouring case: 265 becomes 9,
    // because it wraps at 256 before the limit can matter.
    EXPECT_EQ(Model.num_channels, 16);
    write("models/model1.ini", "[radio]\nprotocol=PPM\nnum_channels=16\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(Model.num_channels, 16);
    write("models/model1.ini", "[radio]\nprotocol=DSMX\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(Model.num_channels, 0); // not given: left to the protocol
}

// The input has no layout section, so the elements and quick page come from layout/default.ini and
// are written into the model itself. The missing tx_power comes out as 100uW, not the 150mW seen
// with protocol None.
TEST_F(ModelFile, AFileWithOnlyANameAndAProtocolGetsTheKeysAlwaysWritten) {
    write("layout/default.ini", "[gui-480x272]\nModel=10,40\nquickpage2=Timers\n");
    EXPECT_EQ(roundtrip("name=Mini\n[radio]\nprotocol=J6Pro\n"),
              "name=Mini\nmixermode=Advanced\n[radio]\nprotocol=J6Pro\ntx_power=100uW\n\n"
              "[datalog]\nswitch=None\nrate=1 sec\n[safety]\n"
              "[gui-480x272]\nModel=10,40\nquickpage2=Timers\n");
}

// A box names a value in its protocol's telemetry layout; it survives a
// load and a save though the protocol's radio module is not fitted here.
TEST_F(ModelFile, TelemetryBoxesKeepTheirProtocolsValueNames) {
    struct Case {
        const char *protocol, *value;
    } cases[] = {{"FrskyX", "AllCell"}, {"DSMX", "ESC.RPM"}, {"DAVE", "TelemV1"}};
    // The value name is looked up per protocol, so three protocols with different names are tried.
    for (const Case &c : cases) {
        std::string box = std::string("Small-box=10,40,") + c.value + "\n";
        std::string text =
            std::string("name=Box\n[radio]\nprotocol=") + c.protocol + "\n[gui-480x272]\n" + box;
        EXPECT_NE(roundtrip(text).find(box), std::string::npos) << c.protocol;
        // The second pass feeds the saved file back in. It catches a name that was saved in a form
        // the reader no longer understands.
        EXPECT_NE(roundtrip(read("models/model1.ini")).find(box), std::string::npos) << c.protocol;
    }
}

// Nearly every line here repeats a default and has to vanish on saving. The trim stays because it
// has a source, but just its src line is written, under the stick name RIGHT_H. The mixer mode,
// protocol, power and tail sections are written even at their defaults.
TEST_F(ModelFile, ValuesEqualToTheirDefaultsAreLeftOut) {
    const std::string text = "name=Defaults\npermanent_timer=0\nmixermode=Advanced\n"
                             "[radio]\nprotocol=None\nnum_channels=0\nfixed_id=0\nground_level=0\n"
                             "[channel1]\nreverse=0\nsafetysw=None\nsafetyval=0\nmax=150\n"
                             "speed=0\nscalar=100\nscalar-=0\nsubtrim=0\nmin=-150\ntemplate=none\n"
                             "[virtchan1]\nname=\ntemplate=none\n"
                             "[trim1]\nsrc=AIL\npos=None\nstep=1\nswitch=None\n"
                             "value=0,0,0,0,0,0\n"
                             "[swash]\ntype=None\nail_mix=60\n[timer1]\ntype=stopwatch\nsrc=None\n"
                             "[ppm-in]\nmode=none\n[datalog]\nswitch=None\n";
    EXPECT_TRUE(reads_cleanly(text));
    EXPECT_EQ(roundtrip(text), "name=Defaults\nmixermode=Advanced\n[radio]\nprotocol=None\n"
                               "tx_power=150mW\n\n[trim1]\nsrc=RIGHT_H\n" +
                                   EMPTY_TAIL);
}

// The header depends on there being something to write below it: channel4 sets subtrim to its
// default 0 and disappears, while channel5 with -3 keeps its section.
TEST_F(ModelFile, AChannelSectionOnlyForAChannelThatDiffers) {
    EXPECT_EQ(roundtrip(model_file("C", "[channel4]\nsubtrim=0\n[channel5]\nsubtrim=-3\n")),
              model_file("C", "[channel5]\nsubtrim=-3\n\n"));
}

// The made-up name is not in the file yet, so the model counts as changed straight after loading,
// and the next save puts the name there.
TEST_F(ModelFile, AModelWithoutANameIsNamedAfterItsNumberAndSavedNextTime) {
    write("models/model7.ini", "[radio]\nprotocol=None\n");
    CONFIG_ReadModel(7);
    EXPECT_STREQ(Model.name, "Model7");
    EXPECT_TRUE(CONFIG_IsModelChanged());
    // The save has no slot argument, so the current number is set to the slot whose file is
    // checked below.
    Transmitter.current_model = 7;
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this line. The later saving tests use the same check.
    EXPECT_EQ(read("models/model7.ini").rfind("name=Model7\n", 0), 0u);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

// A missing file is no failure for the caller: slot 5 becomes current, with a cleared model called
// Model5 and the elements of the default layout.
TEST_F(ModelFile, AMissingFileGivesTheClearedModelWithTheDefaultLayout) {
    write("layout/default.ini", "[gui-480x272]\nH-trim=20,40,2\n");
    CONFIG_ReadModel(5);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 5);
    EXPECT_STREQ(Model.name, "Model5");
    EXPECT_EQ(used_mixers(), 0u);
    EXPECT_EQ(layout_elements(), 1u);
    // The third number of H-trim=20,40,2 is the trim shown, and it is kept in src.
    EXPECT_EQ(Model.layout.elem[0].src, 2);
}

// Elements and quick pages are taken over separately. The model has a quick page but no elements,
// so the Model element comes from the default layout while the default's quickpage1 is not taken.
// Keys count from 1 and the array from 0, so quickpage3 is index 2.
TEST_F(ModelFile, ALayoutlessModelKeepsItsOwnQuickPages) {
    write("layout/default.ini", "[gui-480x272]\nModel=10,40\nquickpage1=Timers\n");
    roundtrip(model_file("Q", "", "quickpage3=Trims\n"));
    EXPECT_EQ(layout_elements(), 1u);
    EXPECT_EQ(Model.layout.quickpage[0], 0);
    EXPECT_EQ(Model.layout.quickpage[2], 5);
}

// The file asks for 1mW in each case. Flysky keeps it, as its module is the one with an amplifier,
// while the others get 150mW. Correcting the power this way must not mark the model as changed, or
// merely loading it would cause a save.
TEST_F(ModelFile, TransmitPowerIsTheDefaultForModulesWithoutAmplifier) {
    Transmitter.module_has_pa = 1 << 1; // only the second module
    const struct {
        const char *protocol;
        TxPower power;
    } cases[] = {{"Flysky", TXPOWER_1mW},
                 {"DSMX", TXPOWER_150mW},
                 {"None", TXPOWER_150mW},
                 {"PPM", TXPOWER_150mW}};
    for (const auto &c : cases) {
        write("models/model1.ini",
              std::string("name=P\n[radio]\nprotocol=") + c.protocol + "\ntx_power=1mW\n");
        CONFIG_ReadModel(1);
        EXPECT_EQ(Model.tx_power, c.power) << c.protocol;
        EXPECT_FALSE(CONFIG_IsModelChanged()) << c.protocol;
    }
}

// ---- Values ----

struct ValueCase {
    const char *sections;
    // Called after the file has been loaded, so it reads the global Model at that moment and not
    // when the table is built.
    std::function<long long()> field;
    long long expected;
};

// GoogleTest finds this overload through the argument's type and prints the section text for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const ValueCase &c, std::ostream *os) {
    *os << c.sections;
}

class FieldValues : public ModelFile, public ::testing::WithParamInterface<ValueCase> {};

// Compares the stored value only. Whether the load reported errors is not looked at here, which is
// why unknown names such as !Bogus can stand in these tables.
TEST_P(FieldValues, AreStoredAsTheFieldTakesThem) {
    write("models/model1.ini", std::string("name=V\n") + GetParam().sections);
    CONFIG_ReadModel(1);
    EXPECT_EQ(GetParam().field(), GetParam().expected) << GetParam().sections;
}

// Wraps the expression in a lambda so that it is evaluated when called. The cast to long long lets
// signed and unsigned fields share one table: -56 and 0xFFFFFFFF both keep their value.
#define FIELD(expr) [] { return (long long)(expr); }

// Out-of-range numbers wrap to the field's width: 265 - 256 = 9, 40000 - 65536 = -25536, 70000 -
// 65536 = 4464, 200 - 256 = -56. The lower limit is stored negated, so -120 becomes 120, and 20
// becomes -20, which reads as 236. Curve points are clamped instead: 200 gives 127, -300 gives
// -127, and the x in 7x ends the list. In a trim's values "1-2" counts as -12, and blank entries
// keep their place, so the 4 lands at index 4. Cases with several values pack them into one
// decimal number.
INSTANTIATE_TEST_SUITE_P(
    Truncated, FieldValues,
    ::testing::Values(
        ValueCase{"[radio]\nnum_channels=265\n", FIELD(Model.num_channels), 9},
        ValueCase{"[radio]\nfixed_id=-1\n", FIELD(Model.fixed_id), 0xFFFFFFFFLL},
        ValueCase{"[radio]\nfixed_id=99999999999999999999\n", FIELD(Model.fixed_id), 0xFFFFFFFFLL},
        ValueCase{"[channel1]\nsafetyval=40000\n", FIELD(Model.limits[0].safetyval), -25536},
        ValueCase{"[channel1]\nmax=256\n", FIELD(Model.limits[0].max), 0},
        ValueCase{"[channel1]\nmin=-120\n", FIELD(Model.limits[0].min), 120},
        ValueCase{"[channel1]\nmin=20\n", FIELD(Model.limits[0].min), 236},
        ValueCase{"[channel1]\nfailsafe=-130\n", FIELD(Model.limits[0].failsafe), 126},
        ValueCase{"[trim1]\nsrc=AIL\nstep=300\n", FIELD(Model.trims[0].step), 44},
        ValueCase{"[timer1]\ntime=70000\n", FIELD(Model.timers[0].start_time), 4464},
        ValueCase{"[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\nscalar=200\n",
                  FIELD(Model.mixers[0].scalar), -56},
        ValueCase{"[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\npoints=200,-300,7x,9\n",
                  FIELD(Model.mixers[0].curve.points[0] * 1000000 +
                        Model.mixers[0].curve.points[1] * 1000 + Model.mixers[0].curve.points[2]),
                  127 * 1000000 - 127 * 1000 + 7},
        ValueCase{"[trim1]\nsrc=AIL\nvalue=5,1-2,,-,4\n",
                  FIELD(Model.trims[0].value[0] * 10000 + Model.trims[0].value[1] * 100 +
                        Model.trims[0].value[4]),
                  5 * 10000 - 12 * 100 + 4}));

// An exclamation mark sets bit 0x80 on top of the source number. Output channels start at 32 and
// virtual ones at 48, so ch16 is 32 + 15 = 47 and Virt10 is 48 + 9 = 57. Letter case does not
// matter. An underscore is tolerated in 10_SEC but not in TRIM_LV+, which falls back to 0. An
// unknown name gives plain 0, without the inversion bit.
INSTANTIATE_TEST_SUITE_P(
    Sources, FieldValues,
    ::testing::Values(ValueCase{"[timer1]\nsrc=!AIL\n", FIELD(Model.timers[0].src), 0x80 | 1},
                      ValueCase{"[timer1]\nsrc=rud_dr1\n", FIELD(Model.timers[0].src), 12},
                      ValueCase{"[timer1]\nsrc=!ch16\n", FIELD(Model.timers[0].src), 0x80 | 47},
                      ValueCase{"[timer1]\nsrc=Virt10\n", FIELD(Model.timers[0].src), 57},
                      ValueCase{"[timer1]\nsrc=RIGHT_V\n", FIELD(Model.timers[0].src), 3},
                      ValueCase{"[timer1]\nsrc=DR\n", FIELD(Model.timers[0].src), 18},
                      ValueCase{"[timer1]\nsrc=!Bogus\n", FIELD(Model.timers[0].src), 0},
                      ValueCase{"[trim1]\nsrc=THR\nswitch=rud_dr\n", FIELD(Model.trims[0].sw), 11},
                      ValueCase{"[trim1]\nsrc=THR\npos=trimlv+\n", FIELD(Model.trims[0].pos), 2},
                      ValueCase{"[trim1]\nsrc=THR\npos=TRIM_LV+\n", FIELD(Model.trims[0].pos), 0},
                      ValueCase{"[trim1]\nsrc=THR\npos=TRIMLV+\n", FIELD(Model.trims[0].pos), 2},
                      ValueCase{"[ppm-in]\nmode=Extend\n", FIELD(Model.ppmin_mode), PPM_IN_EXTEND},
                      ValueCase{"[datalog]\nrate=10_SEC\n", FIELD(Model.datalog.rate), 2}));

// A failsafe of 0 is a real position and sets the flag, while off clears both flag and value. Any
// nonzero reverse, here 7, counts as set. Repeated keys differ by section: ail_inv=0 does not undo
// an earlier ail_inv=1, but above=0 clears its own alarm's bit, leaving just bit 2 for
// telemalarm3. Flags are multiplied by 1000 so that one number checks flags and value together.
INSTANTIATE_TEST_SUITE_P(
    Flags, FieldValues,
    ::testing::Values(
        ValueCase{"[channel1]\nfailsafe=off\n", FIELD(Model.limits[0].flags), 0},
        ValueCase{"[channel1]\nfailsafe=0\n", FIELD(Model.limits[0].flags), CH_FAILSAFE_EN},
        ValueCase{"[channel1]\nfailsafe=40\nfailsafe=OFF\n",
                  FIELD(Model.limits[0].flags * 1000 + Model.limits[0].failsafe), 0},
        ValueCase{"[channel1]\nreverse=7\nfailsafe=12\n",
                  FIELD(Model.limits[0].flags * 1000 + Model.limits[0].failsafe),
                  (CH_REVERSE | CH_FAILSAFE_EN) * 1000 + 12},
        ValueCase{"[swash]\nail_inv=1\nail_inv=0\n", FIELD(Model.swash_invert), SWASH_INV_AILERON},
        ValueCase{"[telemalarm3]\nabove=1\n[telemalarm2]\nabove=1\nabove=0\n",
                  FIELD(Model.telem_alarm_above), 1 << 2}));

// The blank in "10, 20" ends the list after one value. Entries not reached keep what they had, so
// the second mixer holds 10 followed by the 3, 3 of its earlier points line.
TEST_F(ModelFile, PointsAreReadUpToTheFirstCharacterOutsideTheList) {
    write("models/model1.ini", "name=P\n[channel1]\ntemplate=simple\n"
                               "[mixer]\nsrc=AIL\ncurvetype=3point\npoints=-100,0,100\n"
                               "[mixer]\nsrc=ELE\npoints=3,3,3\npoints=10, 20\n");
    CONFIG_ReadModel(1);
    const int8_t *a = Model.mixers[0].curve.points, *b = Model.mixers[1].curve.points;
    // Four values are compared for a three-point curve, to show that nothing was stored behind the
    // last one given.
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{-100, 0, 100, 0}));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{10, 3, 3, 0}));
}

// The mode line decides how the map lines after it are stored. map3=Ch2 comes before it and keeps
// the source number 33, while map1=Ch2 comes after it and becomes the channel index 33 - 32 = 1.
// AIL is no channel and gives -1, and map0 and map9 fall outside the eight entries.
TEST_F(ModelFile, PpmMapsBecomeChannelsOnlyAfterTheChannelMode) {
    write("models/model1.ini", "name=P\n[ppm-in]\nmap3=Ch2\nmode=channel\nmap1=Ch2\nmap2=AIL\n"
                               "map9=Ch1\nmap0=Ch1\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(std::vector<int>(Model.ppm_map, Model.ppm_map + MAX_PPM_IN_CHANNELS),
              (std::vector<int>{1, -1, 33, -1, -1, -1, -1, -1}));
}

// THR and RIGHT_V are two names for one input, so the saved text differs from the text read
// although the model is the same.
TEST_F(ModelFile, ATrimOnAStickIsWrittenWithTheStickName) {
    EXPECT_EQ(roundtrip(model_file("T", "[trim2]\nsrc=THR\n")),
              model_file("T", "[trim2]\nsrc=RIGHT_V\n"));
}

// ---- Mixers ----

std::string mixer_section(unsigned n) {
    // The remainder keeps the offset below 100, and neighbouring sections still get different
    // offsets, so a shifted or overwritten entry shows up.
    return "[mixer]\nsrc=AIL\ndest=Ch1\noffset=" + std::to_string(n % 100) + "\n";
}

// A mixer entry begins at its src line. The dest and scalar given before that must not leak into
// the ELE mixer, which keeps destination 0 and scalar 100.
TEST_F(ModelFile, MixerKeysBeforeTheFirstSourceAreIgnored) {
    EXPECT_TRUE(reads_cleanly("[channel1]\ntemplate=simple\n[mixer]\ndest=Ch2\nscalar=5\n"
                              "[mixer]\nsrc=ELE\n"));
    EXPECT_EQ(used_mixers(), 1u);
    EXPECT_EQ(Model.mixers[0].dest, 0);
    EXPECT_EQ(Model.mixers[0].scalar, 100);
}

// The unknown source opens no entry, so the scalar=5 after it has no mixer to go to. If it were
// applied to the latest entry, the ELE mixer would lose its 100.
TEST_F(ModelFile, AMixerWithoutSourceLeavesTheOneBeforeAlone) {
    EXPECT_FALSE(reads_cleanly("[channel1]\ntemplate=complex\n[mixer]\nsrc=ELE\n"
                               "[mixer]\nsrc=Bogus\nscalar=5\n"));
    EXPECT_EQ(used_mixers(), 1u);
    EXPECT_EQ(Model.mixers[0].scalar, 100);
}

// First fills the list exactly, which must be free of errors, then adds one section more.
TEST_F(ModelFile, TheHundredAndFifthMixerIsAnErrorAndChangesNoOther) {
    std::string text = "[channel1]\ntemplate=complex\n";
    for (unsigned i = 0; i < NUM_MIXERS; i++) text += mixer_section(i);
    EXPECT_TRUE(reads_cleanly(text));
    // The extra mixer differs from the last valid one in source, destination and scalar, so
    // writing any of these into the final slot would be noticed below.
    EXPECT_FALSE(reads_cleanly(text + "[mixer]\nsrc=THR\ndest=Ch2\nscalar=-1\n"));
    EXPECT_EQ(used_mixers(), (unsigned)NUM_MIXERS);
    const MixerEntry &last = Model.mixers[NUM_MIXERS - 1];
    EXPECT_EQ(last.src, INP_AILERON);
    EXPECT_EQ(last.dest, 0);
    EXPECT_EQ(last.scalar, 100);
    EXPECT_EQ(last.offset, (NUM_MIXERS - 1) % 100);
}

// Channel 3 has no section that gives it a template, so its mixer is not written back, while
// channel 2 and its mixer are kept.
TEST_F(ModelFile, MixersOfAChannelWithoutTemplateKindAreDropped) {
    EXPECT_EQ(roundtrip(model_file("D", "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
                                        "[mixer]\nsrc=AIL\ndest=Ch3\n\n")),
              model_file("D", "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n\n"));
}

TEST_F(ModelFile, MixersAreWrittenPerChannelInTheirCanonicalOrder) {
    // Ch1 reads Virt1, so Virt1's mixer comes first in the list.
    const std::string sections = "[channel1]\ntemplate=simple\n[mixer]\nsrc=Virt1\ndest=Ch1\n\n"
                                 "[virtchan1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Virt1\n\n";
    EXPECT_EQ(roundtrip(model_file("O", sections)), model_file("O", sections));
    // Virtual channels are numbered after the outputs, so this destination is Virt1. The list is
    // ordered by dependency, although the text keeps Ch1 first.
    EXPECT_EQ(Model.mixers[0].dest, NUM_OUT_CHANNELS);
}

// ---- Templates and layouts ----

const std::string RICH_MODEL =
    "name=Rich\n[radio]\nprotocol=DSMX\n"
    "[channel1]\nreverse=1\ntemplate=complex\n[mixer]\nsrc=THR\ndest=Ch1\n[mixer]\nsrc=AIL\n"
    "dest=Ch1\nmuxtype=add\n[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
    "[ppm-in]\nmode=stick\nmap1=AIL\n[trim1]\nsrc=AIL\npos=Up\nvalue=5\n[trim2]\nsrc=ELE\n"
    "[swash]\ntype=90\nele_inv=1\n[timer1]\ntype=countdown\nsrc=THR\ntime=60\n"
    "[gui-480x272]\nModel=20,40\nquickpage1=Mixer\n";

// Draws the line between what a template takes over and what stays. Name, protocol, timers and
// layout survive, whereas mixers, channel templates, trims, swash settings and the PPM map start
// afresh, even where the template does not mention them.
TEST_F(ModelFile, ATemplateReplacesOnlyTheMixerPart) {
    write("models/model1.ini", RICH_MODEL);
    CONFIG_ReadModel(1);
    // Copies are taken before the template is read, because Model is changed in place and the
    // later comparison is byte by byte.
    const TimerDef timer = Model.timers[0];
    const LayoutConfig layout = Model.layout;
    write("template/simple.ini", "template=Simple\n[channel3]\ntemplate=simple\n[mixer]\n"
                                 "src=RUD\ndest=Ch3\n[trim3]\nsrc=RUD\n");
    ASSERT_TRUE(CONFIG_ReadTemplate("simple.ini"));
    EXPECT_STREQ(Model.name, "Rich");
    EXPECT_EQ(Model.protocol, 6u);
    EXPECT_EQ(memcmp(&Model.timers[0], &timer, sizeof(timer)), 0);
    EXPECT_EQ(memcmp(&Model.layout, &layout, sizeof(layout)), 0);
    EXPECT_EQ(used_mixers(), 1u);
    EXPECT_EQ(Model.mixers[0].src, INP_RUDDER);
    EXPECT_EQ(Model.mixers[0].dest, 2);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_NONE);
    // The rich model had trim1 on AIL with the value 5. The template sets just trim3, so a
    // leftover here would mean that the old trims were not cleared.
    EXPECT_EQ(Model.trims[0].src, 0);
    EXPECT_EQ(Model.trims[0].value[0], 0);
    EXPECT_EQ(Model.trims[2].src, INP_RUDDER);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(Model.swash_invert, 0);
    // With -1 in each entry the map is empty, so the rich model's map1=AIL is gone as well.
    EXPECT_EQ(std::count(Model.ppm_map, Model.ppm_map + MAX_PPM_IN_CHANNELS, -1),
              MAX_PPM_IN_CHANNELS);
    EXPECT_TRUE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, AMissingTemplateChangesNothingAndOneInErrorKeepsWhatItRead) {
    write("models/model1.ini", RICH_MODEL);
    CONFIG_ReadModel(1);
    // The second name leads to a file that does exist, so its refusal is due to the path in it and
    // not to a missing file. Being refused must leave the model unmarked, or a wrong name would
    // cause a save.
    for (const char *name : {"missing.ini", "../models/model1.ini", "", ".."}) {
        EXPECT_FALSE(CONFIG_ReadTemplate(name)) << name;
        EXPECT_FALSE(CONFIG_IsModelChanged()) << name;
    }
    // The faulty key comes last, after a complete mixer. By then the old mixer part has been
    // replaced, so a false result does not mean that the model is as it was.
    write("template/bad.ini", "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\nbogus=1\n");
    EXPECT_FALSE(CONFIG_ReadTemplate("bad.ini"));
    EXPECT_EQ(used_mixers(), 1u);
    EXPECT_EQ(Model.mixers[0].dest, 3);
}

TEST_F(ModelFile, ALayoutReplacesOnlyTheLayout) {
    write("models/model1.ini", RICH_MODEL);
    // A layout can be taken from a whole model file. The name and channel sections are passed
    // over, including the unknown key, which does not make the call fail.
    write("models/model2.ini", "name=Other\n[channel1]\nbogus=1\n[gui-480x272]\nBattery=30,50\n"
                               "quickpage2=Trims\n");
    write("layout/big.ini", "[gui-480x272]\nV-trim=1,40,3\nH-trim=2,60,4\n");
    CONFIG_ReadModel(1);
    ASSERT_EQ(CONFIG_ReadLayout("layout/big.ini"), 1);
    EXPECT_EQ(layout_elements(), 2u);
    EXPECT_EQ(Model.layout.elem[1].src, 4);
    // The rich model had a page here and big.ini names none, so loading a layout clears the quick
    // pages along with the elements.
    EXPECT_EQ(Model.layout.quickpage[0], 0);
    ASSERT_EQ(CONFIG_ReadLayout("models/model2.ini"), 1);
    EXPECT_STREQ(Model.name, "Rich");
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE);
    EXPECT_EQ(layout_elements(), 1u);
    EXPECT_EQ(Model.layout.elem[0].type, ELEM_BATTERY);
    EXPECT_EQ(Model.layout.quickpage[1], 5);
}

// A layout file that cannot be read is refused and the model keeps its own
// layout, elements and quick pages: it is not emptied and saved empty.
TEST_F(ModelFile, AnUnreadableLayoutKeepsTheModelsOwn) {
    write("models/model1.ini", "name=Own\n[gui-480x272]\nBattery=30,50\nTxPower=60,80\n"
                               "quickpage2=Trims\n");
    // Creating a file below it turns layout/dir.ini into a directory, which exists but cannot be
    // read as a layout.
    write("layout/dir.ini/.keep", "");
    for (const char *path : {"layout/missing.ini", "layout/dir.ini"}) {
        SCOPED_TRACE(path);
        // Reloaded for each path, so the second case does not depend on what the first one left
        // behind.
        CONFIG_ReadModel(1);
        EXPECT_EQ(CONFIG_ReadLayout(path), 0);
        EXPECT_EQ(layout_elements(), 2u);
        EXPECT_EQ(Model.layout.elem[1].type, ELEM_TXPOWER);
        EXPECT_EQ(Model.layout.quickpage[1], 5);
    }
}

struct LayoutCase {
    const char *name;
    const char *text;
    // The order matters as well as the positions, since the list is compared with the elements in
    // the order they were stored.
    std::vector<std::pair<unsigned, unsigned>> places; // x, y of each element
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.name;
}

class LayoutSections : public ModelFile, public ::testing::WithParamInterface<LayoutCase> {};

// Reading succeeds even when no element could be placed. Several cases expect an empty list
// together with the return value 1.
TEST_P(LayoutSections, PlaceTheElements) {
    write("layout/l.ini", GetParam().text);
    EXPECT_EQ(CONFIG_ReadLayout("layout/l.ini"), 1);
    std::vector<std::pair<unsigned, unsigned>> places;
    for (unsigned i = 0; i < layout_elements(); i++)
        places.emplace_back((unsigned)Model.layout.elem[i].x, (unsigned)Model.layout.elem[i].y);
    EXPECT_EQ(places, GetParam().places);
}

// Small layouts are centred on the large screen: (480 - 320) / 2 = 80 and (272 - 240) / 2 = 16, so
// 10,20 becomes 90,36. Once a large section has been seen, it replaces small elements read before
// it and small sections after it are ignored. Lines with a wrong number of values place nothing.
// In the origin case three lines give two elements, and the dropped one leaves no hole that would
// end the list early. The last case has fifty lines at 1,1, so the one at 9,9 finds no room.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, LayoutSections,
    ::testing::Values(
        LayoutCase{"SmallMovedToTheCentre", "[gui-320x240]\nModel=10,20\n", {{90, 36}}},
        LayoutCase{"LargeAfterSmallWins",
                   "[gui-320x240]\nModel=10,20\n[gui-480x272]\nModel=1,2\nBattery=3,4\n"
                   "[gui-320x240]\nModel=5,6\n",
                   {{1, 2}, {3, 4}}},
        LayoutCase{"SmallAfterLargeIgnored",
                   "[gui-480x272]\nModel=1,2\n[gui-320x240]\nModel=10,20\n",
                   {{1, 2}}},
        LayoutCase{"RepeatedLargeSectionsAdd",
                   "[gui-480x272]\nModel=1,2\n[gui-480x272]\nBattery=3,4\n",
                   {{1, 2}, {3, 4}}},
        LayoutCase{"OtherGuiKeysIgnored",
                   "[gui-480x272]\nbogus=1,2\nModel=bogus\n[gui-800x600]\nModel=7,8\n",
                   {}},
        LayoutCase{"WrongCountsIgnored",
                   "[gui-480x272]\nModel=1\nModel=1,2,3\nSmall-box=1,2,3,Timer1\n"
                   "Toggle=1,2,3,4,GEAR\nV-trim=1,2\nModel=1,,2\nModel=-1,2\nModel=1,2,3,4,5,6\n",
                   {}},
        LayoutCase{"NothingAtAllAtTheOriginEndsNothing",
                   "[gui-480x272]\nSmall-box=0,0,Timer1\nBargraph=0,0,Ch1\nModel=4,5\n",
                   {{0, 0}, {4, 5}}},
        LayoutCase{"FiftyElementsAtMost",
                   "[gui-480x272]\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\nModel=1,1\n"
                   "Model=1,1\nModel=9,9\n",
                   std::vector<std::pair<unsigned, unsigned>>(NUM_LAYOUT_ELEMS, {1, 1})}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// Which layout kind came first is a property of one file, not of the run.
TEST_F(ModelFile, EveryFileStartsWithoutALayoutSeen) {
    write("layout/large.ini", "[gui-480x272]\nModel=1,2\n");
    write("layout/small.ini", "[gui-320x240]\nModel=10,20\n");
    ASSERT_EQ(CONFIG_ReadLayout("layout/large.ini"), 1);
    // If the large section of the previous file still counted, this small one would be ignored and
    // x would stay 1 instead of 10 + 80 = 90.
    ASSERT_EQ(CONFIG_ReadLayout("layout/small.ini"), 1);
    ASSERT_EQ(layout_elements(), 1u);
    EXPECT_EQ(Model.layout.elem[0].x, 90u);
}

// After the position come three icon numbers and then the switch. The inverted switch carries bit
// 0x80, and an empty last value still places the toggle, with source 0.
TEST_F(ModelFile, AToggleNamesItsSwitchAfterItsIcons) {
    write("layout/t.ini", "[gui-480x272]\nToggle=10,40,1,2,3,GEAR\nToggle=50,40,4,5,6,!fmode\n"
                          "Toggle=90,40,7,8,9,\n");
    ASSERT_EQ(CONFIG_ReadLayout("layout/t.ini"), 1);
    const LayoutElement *e = Model.layout.elem;
    EXPECT_EQ(e[0].src, INP_GEAR0);
    EXPECT_EQ(std::vector<int>(e[0].extra, e[0].extra + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e[1].src, 0x80 | INP_FMOD0);
    EXPECT_EQ(e[2].src, 0);
    EXPECT_EQ(e[2].extra[2], 9);
}

// ---- Bounds ----

struct BoundsCase {
    const char *name;
    const char *text; // a template: any line in error makes it fail
    // Takes no arguments and looks at the global Model after the read. Cases that have no field to
    // check simply return true and rely on the reported error.
    std::function<bool()> left_alone;
};

void PrintTo(const BoundsCase &c, std::ostream *os) {
    *os << c.text;
}

class ValuesOutOfRange : public ModelFile, public ::testing::WithParamInterface<BoundsCase> {};

// Both halves are needed: the bad line has to be reported, and the value must not have reached the
// field in a wrapped or clamped form.
TEST_P(ValuesOutOfRange, AreErrorsAndLeaveTheFieldAtItsDefault) {
    EXPECT_FALSE(reads_cleanly(GetParam().text));
    EXPECT_TRUE(GetParam().left_alone());
}

// Unlike the Truncated values, these are refused. The small-screen position 440 becomes 440 + 80 =
// 520, beyond the width of 480. A bad destination does not discard the mixer: it keeps its source
// and goes to channel 0, even below [channel3]. The options case gives nine of them, one more than
// fit.
INSTANTIATE_TEST_SUITE_P(
    Mended, ValuesOutOfRange,
    ::testing::Values(
        BoundsCase{"NegativeSectionNumber", "[channel-1]\nmax=10\n[channel1]\n",
                   [] { return Model.limits[0].max == 150; }},
        BoundsCase{"SectionNumberZero", "[trim0]\nsrc=AIL\n", [] { return !Model.trims[0].src; }},
        BoundsCase{"SectionWithoutNumber", "[timer]\nsrc=AIL\n",
                   [] { return !Model.timers[0].src; }},
        BoundsCase{"SectionWithTextForNumber", "[telemalarmX]\nvalue=3\n",
                   [] { return !Model.telem_alarm_value[0]; }},
        BoundsCase{"DestinationNotAChannel",
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=AIL\n",
                   [] { return Model.mixers[0].src == 1 && Model.mixers[0].dest == 0; }},
        BoundsCase{"DestinationAPpmInput",
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=PPM1\n",
                   [] { return Model.mixers[0].dest == 0; }},
        BoundsCase{"DestinationInverted",
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=!Ch3\n",
                   [] { return Model.mixers[0].dest == 0; }},
        BoundsCase{
            "SafetyOfAnInvertedSource", "[safety]\n!AIL=min\n",
            [] { return std::count(Model.safety, Model.safety + NUM_SAFETY, 0) == NUM_SAFETY; }},
        BoundsCase{
            "SafetyOfNoSource", "[safety]\nBogus=min\nNone=max\n",
            [] { return std::count(Model.safety, Model.safety + NUM_SAFETY, 0) == NUM_SAFETY; }},
        BoundsCase{"SafetyValueUnknown", "[safety]\nAIL=half\n", [] { return !Model.safety[1]; }},
        BoundsCase{"IconLongerThanItsField", "icon=fifteen_chars.bmp\n",
                   [] { return !Model.icon[0]; }},
        BoundsCase{"TooManyPpmChannels", "[ppm-in]\nnum_channels=64\n",
                   [] { return Model.ppmin_channels == 0; }},
        BoundsCase{"NegativePpmChannels", "[ppm-in]\nnum_channels=-1\n",
                   [] { return Model.ppmin_channels == 0; }},
        BoundsCase{"BargraphOfAnInput", "[gui-480x272]\nBargraph=10,40,AIL\n",
                   [] { return ELEM_IsEmpty(Model.layout.elem[0]); }},
        BoundsCase{"BargraphOfAPpmInput", "[gui-480x272]\nBargraph=10,40,PPM1\n",
                   [] { return ELEM_IsEmpty(Model.layout.elem[0]); }},
        BoundsCase{"BoxOfAPpmInput", "[gui-480x272]\nSmall-box=10,40,PPM8\n",
                   [] { return ELEM_IsEmpty(Model.layout.elem[0]); }},
        BoundsCase{"TrimElementAboveTen", "[gui-480x272]\nV-trim=10,40,11\n",
                   [] { return ELEM_IsEmpty(Model.layout.elem[0]); }},
        BoundsCase{"PositionOutsideTheField", "[gui-320x240]\nModel=440,20\n",
                   [] { return ELEM_IsEmpty(Model.layout.elem[0]); }},
        BoundsCase{"UnknownTelemetrySource", "[telemalarm1]\nsource=Volt9\nvalue=5\n",
                   [] { return !Model.telem_alarm_src[0]; }},
        BoundsCase{"UnknownModelType", "type=glider\n", [] { return Model.type == 0; }},
        BoundsCase{"TooManyProtocolOptions",
                   "[radio]\nprotocol=DSMX\n[protocol_opts]\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n"
                   "h=1\ni=1\n",
                   [] { return true; }},
        BoundsCase{"UnknownSection", "[bogus]\nkey=1\n", [] { return true; }},
        BoundsCase{"UnknownKey", "[swash]\nbogus=1\n", [] { return true; }}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// A number that is too high differs from 0, a negative one or text, which are errors in the table
// above. The whole section is skipped, so even its unknown key is not reported.
TEST_F(ModelFile, SectionsNumberedPastTheirCountAreIgnoredWithoutError) {
    EXPECT_TRUE(reads_cleanly("[channel17]\nmax=10\nbogus=1\n[virtchan11]\nname=x\n[trim11]\n"
                              "src=AIL\n[timer5]\nsrc=AIL\n[telemalarm7]\nvalue=1\n"
                              "[channel99999999999999999999]\nmax=1\n"));
    // Channel 16 is the last one. Its untouched limit shows that the higher numbers were neither
    // clamped to it nor wrapped into range.
    EXPECT_EQ(Model.limits[15].max, 150);
}

// ---- File names ----

TEST_F(ModelFile, AnIconIsAFileNameInThePictureDirectory) {
    const struct {
        const char *value;
        bool accepted;
        const char *icon;
    } cases[] = {
        {"plane2.bmp", true, "modelico/plane2.bmp"},
        {"fourteen_c.bmp", true, "modelico/fourteen_c.bmp"},
        {"", true, ""},
        {"../tx.ini", false, ""},
        {"sub/x.bmp", false, ""},
        {"..\\x.bmp", false, ""},
        {"..", false, ""},
        {".", false, ""},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so that a refused name shows up as an empty icon and not as the
        // one accepted before it.
        MIXER_ClearModel();
        EXPECT_EQ(reads_cleanly(std::string("icon=") + c.value + "\n"), c.accepted) << c.value;
        EXPECT_STREQ(Model.icon, c.icon) << c.value;
    }
}

// There are two different fallbacks. An icon that is named but missing on disk gives the
// placeholder, while a model without an icon gets its type's picture. With no type given either,
// the type is 0 and the picture is the helicopter.
TEST_F(ModelFile, TheCurrentPictureFallsBackToThePlaceholderOrTheTypesDefault) {
    write("modelico/mine.bmp", "BM");
    const struct {
        const char *file;
        const char *icon;
    } cases[] = {{"icon=mine.bmp\ntype=plane\n", "modelico/mine.bmp"},
                 {"icon=gone.bmp\ntype=plane\n", "media/noicon.bmp"},
                 {"type=plane\n", "modelico/plane.bmp"},
                 {"type=multi\n", "modelico/multi.bmp"},
                 {"name=H\n", "modelico/heli.bmp"}};
    for (const auto &c : cases) {
        write("models/model1.ini", c.file);
        CONFIG_ReadModel(1);
        EXPECT_STREQ(CONFIG_GetCurrentIcon(), c.icon) << c.file;
    }
    char buf[MODEL_ICON_LEN];
    EXPECT_STREQ(CONFIG_ParseIconName(buf, sizeof(buf), "a.bmp"), "modelico/a.bmp");
    // "modelico/a.bmp" needs 14 characters and a terminator, so a buffer of 10 gives a null
    // pointer and not a shortened path.
    EXPECT_EQ(CONFIG_ParseIconName(buf, 10, "a.bmp"), nullptr);
    EXPECT_EQ(CONFIG_ParseModelType("MULTI"), 2u);
    // An unknown type name gives 0, the same number as the default type, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(CONFIG_ParseModelType("glider"), 0u);
}

// ---- Saving ----

TEST_F(ModelFile, ASaveReplacesTheFileWhole) {
    write("models/model1.ini", "name=Old\n");
    CONFIG_ReadModel(1);
    // The name is changed directly in Model, without setting any flag. The save has to notice the
    // difference by itself.
    strcpy(Model.name, "New");
    ASSERT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("models/model1.ini").rfind("name=New\n", 0), 0u);
    EXPECT_FALSE(fs::exists(dir_.file("models/model1.ini.tmp")));
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, AFailedSaveLeavesTheOldFileAndTheModelChanged) {
    write("models/model1.ini", "name=Old\n");
    CONFIG_ReadModel(1);
    strcpy(Model.name, "New");
    unsigned failed = CONFIG_FailedSaves();
    {
        // Files cannot grow beyond 16 bytes within this block, and a saved model is longer than
        // that. The limit ends with the block, so the later save can succeed.
        FileSizeLimit full_disk(16);
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 0);
    }
    EXPECT_EQ(CONFIG_FailedSaves(), failed + 1);
    EXPECT_EQ(read("models/model1.ini"), "name=Old\n");
    // The listing shows that the failed attempt also removed its temporary file.
    EXPECT_EQ(TEST_ListDir(dir_.file("models")), (std::vector<std::string>{".keep", "model1.ini"}));
    // The model must still count as changed, otherwise the retry below would have nothing to do
    // and the edit would be lost.
    EXPECT_TRUE(CONFIG_IsModelChanged());
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("models/model1.ini").rfind("name=New\n", 0), 0u);
}

// A model file that is there but gives nothing is the user's, not ours to
// replace by a blank model: kept byte for byte until another model is loaded.
struct KeptFileCase {
    const char *name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing and get
    // the directory as an argument.
    void (*make)(const TempDir &dir);
};

void PrintTo(const KeptFileCase &c, std::ostream *os) {
    *os << c.name;
}

const std::string GARBAGE = [] {
    std::string bytes;
    uint32_t state = 12345;
    // The fixed seed gives the same bytes on every run. Unsigned arithmetic wraps without
    // undefined behaviour, and the top byte is taken because the low bits of such a generator
    // repeat after a few steps.
    for (int i = 0; i < 2048; i++) bytes += (char)((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
}();

// Four ways for model1.ini to be there and yet yield no settings: a directory that is not empty, a
// link to itself, bytes without a usable line, and a good model that may not be opened.
const KeptFileCase kept_file_cases[] = {
    {"directory", [](const TempDir &d) { fs::create_directories(d.file("models/model1.ini/x")); }},
    {"link_loop",
     [](const TempDir &d) { fs::create_symlink("model1.ini", d.file("models/model1.ini")); }},
    {"garbage", [](const TempDir &d) { d.write("models/model1.ini", GARBAGE); }},
    {"unreadable",
     [](const TempDir &d) {
         d.write("models/model1.ini", RICH_MODEL);
         fs::permissions(d.file("models/model1.ini"), fs::perms::none);
     }},
};

class KeptFile : public ModelFile, public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeptFile, SurvivesEveryLaterSave) {
    if (std::string(GetParam().name) == "unreadable" && geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    GetParam().make(dir_);
    // Describes what is at the path without following links, so the self-referring link can be
    // examined too. Contents are added for regular files only. The error code overload keeps a
    // failed lookup from throwing.
    auto state = [&] {
        std::error_code ec;
        fs::file_status st = fs::symlink_status(dir_.file("models/model1.ini"), ec);
        return std::to_string((int)st.type()) + ":" +
               (fs::is_regular_file(st) ? TEST_ReadFile(dir_.file("models/model1.ini")) : "");
    };
    const std::string before = state();
    CONFIG_ReadModel(1);
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "nothing to save until the user edits";
    // The return value 1 also covers the case of nothing to save, so this call succeeds without
    // touching the file.
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    strcpy(Model.name, "Edited");
    unsigned failed = CONFIG_FailedSaves();
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 0);
    EXPECT_EQ(CONFIG_WriteModel(1), 0);
    // Both refused writes count as failures, the one through the save call and the direct one.
    EXPECT_EQ(CONFIG_FailedSaves(), failed + 2);
    CONFIG_ResetModel();
    EXPECT_EQ(CONFIG_WriteModel(1), 0) << "a reset model stays in the same slot";
    EXPECT_EQ(state(), before);
    // The block belongs to the slot and not to the model, so the edited settings can still be
    // saved elsewhere.
    EXPECT_EQ(CONFIG_WriteModel(2), 1) << "saved under another number";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptFile, ::testing::ValuesIn(kept_file_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

// Loading model 2 lifts the protection of slot 1. The write then stores the model now in memory,
// which is why model1.ini begins with name=Two.
TEST_F(ModelFile, AKeptFileIsWrittenAgainOnceAnotherModelWasLoaded) {
    write("models/model1.ini", GARBAGE);
    CONFIG_ReadModel(1);
    write("models/model2.ini", "name=Two\n");
    CONFIG_ReadModel(2);
    EXPECT_EQ(CONFIG_WriteModel(1), 1);
    EXPECT_EQ(read("models/model1.ini").rfind("name=Two\n", 0), 0u);
}

// One understood line is enough for the file to count as a model. The save then replaces it, and
// the lines that were not understood are not kept.
TEST_F(ModelFile, AFileWithSomeUsableLinesIsSavedOver) {
    write("models/model1.ini", "nonsense\nname=Mine\n\x01\x02\n");
    CONFIG_ReadModel(1);
    EXPECT_STREQ(Model.name, "Mine");
    strcpy(Model.name, "Edited");
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("models/model1.ini").rfind("name=Edited\n", 0), 0u);
}

TEST_F(ModelFile, ALinkedModelIsSavedThroughItsLink) {
    write("elsewhere/mine.ini", "name=Linked\n");
    // The target is relative to the models directory, where the link lives, hence the leading
    // "..".
    fs::create_symlink("../elsewhere/mine.ini", dir_.file("models/model1.ini"));
    CONFIG_ReadModel(1);
    EXPECT_STREQ(Model.name, "Linked");
    strcpy(Model.name, "Saved");
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    // Replacing the file at the link's own path would turn the link into a regular file and leave
    // the real one outdated. Both the link and its target are therefore checked.
    EXPECT_TRUE(fs::is_symlink(dir_.file("models/model1.ini")));
    EXPECT_EQ(read("elsewhere/mine.ini").rfind("name=Saved\n", 0), 0u);
}

TEST_F(ModelFile, APlantedTemporaryLinkLeavesItsTargetAlone) {
    write("models/model1.ini", "name=Old\n");
    write("victim.txt", "precious");
    // Occupies the temporary file's name before the save. Opening that name and writing through
    // the link would destroy victim.txt, yet the save still has to succeed.
    fs::create_symlink("../victim.txt", dir_.file("models/model1.ini.tmp"));
    CONFIG_ReadModel(1);
    strcpy(Model.name, "New");
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("victim.txt"), "precious");
    EXPECT_EQ(read("models/model1.ini").rfind("name=New\n", 0), 0u);
}

TEST_F(ModelFile, ALongCommentSetsNothing) {
    // The semicolon and 198 blanks push the setting 199 characters into the line. If a reader cut
    // long lines into pieces, the tail could pass for a line of its own and rename the model.
    write("models/model1.ini", "name=Mine\n;" + std::string(198, ' ') + "name=Injected\n");
    CONFIG_ReadModel(1);
    EXPECT_STREQ(Model.name, "Mine");
}

// The writer killed at every byte of its temporary file (a write past the
// file size limit ends the process): the model file is always the old one
// whole, and only a temporary file is left behind for the next start.
TEST_F(ModelFile, AKillDuringASaveLeavesTheOldFileWhole) {
    write("models/model1.ini", RICH_MODEL);
    CONFIG_ReadModel(1);
    strcpy(Model.name, "Changed");
    // Saved to another slot first, just to learn how long the finished file is. The copy is
    // removed again so that the directory checks in the loop see only model 1 and its leftovers.
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const rlim_t size = (rlim_t)fs::file_size(dir_.file("models/model3.ini"));
    fs::remove(dir_.file("models/model3.ini"));
    // The step is a little more than a sixteenth of the size, which gives at most 16 cuts spread
    // over the file. For 400 bytes it is 26, so the limits run 0, 26, 52 up to 390. A limit below
    // the full size guarantees that the write runs into it.
    for (rlim_t limit = 0; limit < size; limit += size / 16 + 1) {
        // The save runs in a child process, so the signal ends that copy and the parent keeps its
        // Model and its own limits.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit none{0, 0}, cut{limit, limit};
            // Turns core dumps off, as the signal for exceeding the file size would otherwise be
            // able to leave one for each round.
            setrlimit(RLIMIT_CORE, &none);
            setrlimit(RLIMIT_FSIZE, &cut);
            CONFIG_WriteModel(1);
            // Reached only if the write returns instead of being killed, and the parent then fails
            // the signal check. Leaving by _exit keeps the child from running the test program's
            // own exit handling.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "limit " << limit;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        EXPECT_EQ(read("models/model1.ini"), RICH_MODEL) << "limit " << limit;
        for (const std::string &name : TEST_ListDir(dir_.file("models"))) {
            if (name == ".keep" || name == "model1.ini") continue;
            // A leftover must carry a name that the file layer recognises as its temporary, since
            // that is how it can be told from a model.
            EXPECT_TRUE(FS_IsReplaceTemporary(name.c_str())) << name;
            // Removed before the next round, so that each cut starts from a directory holding just
            // the old model.
            fs::remove(dir_.file("models/" + name));
        }
    }
    CONFIG_ReadModel(1);
    EXPECT_EQ(CONFIG_WriteModel(1), 1) << "the next start loads and saves it";
}

// Loading copes with the missing directory, but both ways of saving report failure and do not
// pretend that the model was stored.
TEST_F(ModelFile, WritingWithoutTheModelDirectoryFails) {
    fs::remove_all(dir_.file("models"));
    CONFIG_ReadModel(1);
    EXPECT_EQ(CONFIG_WriteModel(1), 0);
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 0);
}

TEST_F(ModelFile, TheDefaultModelIsNeverSavedOver) {
    const std::string shipped = "name=Default\n[radio]\nprotocol=None\n";
    write("models/default.ini", shipped);
    CONFIG_ReadModel(0);
    EXPECT_EQ(CONFIG_GetCurrentModel(), 0);
    strcpy(Model.name, "Changed");
    // Returns 1 although the edit is not stored: for model 0 leaving the file alone counts as
    // success, so callers do not see an error.
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("models/default.ini"), shipped);
}

TEST_F(ModelFile, AResetModelIsTheDefaultUnderItsOwnNumber) {
    write("models/default.ini", "name=Default\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\n");
    write("models/model3.ini", RICH_MODEL);
    CONFIG_ReadModel(3);
    CONFIG_ResetModel();
    EXPECT_EQ(CONFIG_GetCurrentModel(), 3);
    EXPECT_STREQ(Model.name, "Model3");
    EXPECT_EQ(used_mixers(), 1u);
    EXPECT_EQ(read("models/model3.ini"), RICH_MODEL);
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(read("models/model3.ini").rfind("name=Model3\n", 0), 0u);
    EXPECT_EQ(read("models/default.ini").rfind("name=Default\n", 0), 0u);
}

TEST_F(ModelFile, NamesAreWrittenUntranslated) {
    // After the language's name, each line starting with a colon gives the original text and the
    // line below it the translation. The words chosen all have a counterpart in the model text.
    write("language/lang_x.txt", "X\n:None\nNichts\n:Timer\nUhrwerk\n:Timers\nZeiten\n");
    ASSERT_EQ(CONFIG_ReadLang(1), 1);
    const std::string text =
        model_file("L", "[timer1]\nsrc=GEAR1\n", "Big-box=1,40,Timer2\nquickpage1=Timers\n");
    EXPECT_EQ(roundtrip(text), text);
    // Shows that the translation really was active, without which the unchanged round trip would
    // prove nothing.
    EXPECT_STREQ(INPUT_SourceNameReal(tempstring, sizeof(tempstring), 0), "Nichts");
}

} // namespace
