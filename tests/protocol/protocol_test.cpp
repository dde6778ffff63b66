// The protocol table and the framework's life cycle under the virtual clock.
#include <cstring>
#include <set>
#include <string>

#include "config/hardware.h"
#include "controls/inputs.h"
#include "gui/dialog.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/emulator.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "protocol/protocol_fixture.h"
#include "protocol/safety.h"

namespace {

// ---- The table ----

// A channel-order map as the letters of its inputs.
std::string order_of(const uint8_t *map) {
    std::string order;
    // A null map skips the loop and gives the empty string, which is what the rows for PPM and
    // USBHID expect.
    for (int i = 0; map && i < PROTO_MAP_LEN; i++) {
        switch (map[i]) {
        case INP_ELEVATOR: order += 'E'; break;
        case INP_AILERON: order += 'A'; break;
        case INP_THROTTLE: order += 'T'; break;
        case INP_RUDDER: order += 'R'; break;
        case INP_GEAR1: order += 'G'; break;
        // An input outside the five still adds a letter, so a wrong map entry shows up in the
        // comparison at its own position.
        default: order += '?'; break;
        }
    }
    return order;
}

TEST(ProtocolTable, EveryRowHasItsNameModuleAndOrder) {
    std::set<std::string> names;
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++) {
        const ProtocolRow &row = PROTOCOL_TABLE[p];
        // insert() reports false in second for a name already in the set, so two rows with the
        // same name fail here.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // The rows are grouped by module, so the number alone decides: 1 to 8, 9 to 13, 14 to 21
        // and 22 to 56 each share a chip, while 0, 57 and 58 need none. A row inserted in the
        // middle shifts these bounds.
        unsigned module = p == 0 || p > 56 ? MOD_NONE
                          : p <= 8         ? MOD_CYRF6936
                          : p <= 13        ? MOD_A7105
                          : p <= 21        ? MOD_CC2500
                                           : MOD_NRF24L01;
        EXPECT_EQ(row.module, module) << row.name;
        EXPECT_EQ(row.map == nullptr, module == MOD_NONE) << row.name;
        // PPM and USBHID have no module and no channel order but do have a command function; only
        // the None row goes without.
        EXPECT_EQ(row.cmds == nullptr, p == P_NONE) << row.name;
        EXPECT_LE(PROTOOPT_Count(row.options), (unsigned)NUM_PROTO_OPTS) << row.name;
    }
    struct Case {
        unsigned protocol;
        const char *name;
        const char *order; // of the first five channels; "" without a map
    } cases[] = {{1, "DAVE", "EATRG"},   {6, "DSMX", "TAERG"},     {7, "J6Pro", "AETRG"},
                 {29, "HM830", "TAERG"}, {31, "ESky150", "TAERG"}, {32, "ESky", "AETRG"},
                 {56, "V761", "AETRG"},  {57, "PPM", ""},          {58, "USBHID", ""}};
    for (const Case &c : cases) {
        EXPECT_STREQ(PROTOCOL_Name(c.protocol), c.name);
        EXPECT_EQ(order_of(PROTOCOL_ChannelMap(c.protocol)), c.order) << c.name;
    }
    // The first number past the table and one far beyond it get harmless answers instead of a read
    // outside the table.
    EXPECT_STREQ(PROTOCOL_Name(PROTOCOL_COUNT), "");
    EXPECT_EQ(PROTOCOL_Module(1000), MOD_NONE);
}

// ---- Answers ----

class Framework : public ProtocolTest {};

TEST_F(Framework, NoneSendsNothingAndLeavesTelemetryAlone) {
    // Sets a value and a type beforehand, so that the checks at the end can tell untouched
    // telemetry from telemetry that was reset.
    Telemetry.value[1] = 42;
    TELEMETRY_SetType(TELEM_DSM);
    start(P_NONE);
    // None still counts as loaded and started; only the protocol timer stays off.
    EXPECT_EQ(proto_state, PS_LOADED | PS_STARTED);
    EXPECT_FALSE(timer_enable & (1 << TIMER_PROTOCOL));
    EXPECT_EQ(PROTOCOL_NumChannels(), 16u);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 16u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(Telemetry.value[1], 42);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DSM);
}

TEST_F(Framework, AProtocolWhoseModuleIsMissingBehavesAsNone) {
    // A port of 0 marks a module as not fitted. It is cleared before use() loads the protocol, and
    // the answers below are then those None gives: 16 channels, no options, telemetry state -1.
    Transmitter.module_enable[MOD_A7105].port = 0;
    use(P_FLYSKY);
    EXPECT_FALSE(PROTOCOL_HasModule(P_FLYSKY));
    // PPM needs no module, so it counts as having one whatever is fitted.
    EXPECT_TRUE(PROTOCOL_HasModule(P_PPM));
    EXPECT_EQ(PROTOCOL_NumChannels(), 16u);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
}

TEST_F(Framework, ChannelCountsComeFromTheProtocolCappedAtSixteen) {
    struct Case {
        unsigned protocol, max, def;
    } cases[] = {{P_DSMX, 12, 7}, {P_FRSKYX, 16, 8}, {P_V202, 12, 6}, {P_USBHID, 12, 6}};
    for (const Case &c : cases) {
        use(c.protocol);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.max) << PROTOCOL_Name(c.protocol);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.def) << PROTOCOL_Name(c.protocol);
    }
}

TEST_F(Framework, AModelsChannelCountIsClampedToWhatTheProtocolCarries) {
    use(P_USBHID);
    Model.num_channels = 200;
    EXPECT_EQ(PROTOCOL_ModelChannels(), 12u);
    Model.num_channels = 5;
    EXPECT_EQ(PROTOCOL_ModelChannels(), 5u);
}

TEST_F(Framework, TheThrottleSafetyEntryFollowsTheChannelOrder) {
    struct Case {
        // DSMX's order is TAERG, so its throttle is the first channel. FLYSKY and DAVE carry it
        // third, and the protocols without an order fall back to the third channel as well.
        unsigned protocol, source;
    } cases[] = {{P_DSMX, SRC_CH1},     {P_FLYSKY, SRC_CH1 + 2}, {P_DAVE, SRC_CH1 + 2},
                 {P_NONE, SRC_CH1 + 2}, {P_PPM, SRC_CH1 + 2},    {P_USBHID, SRC_CH1 + 2}};
    for (const Case &c : cases) {
        use(c.protocol);
        EXPECT_EQ(PROTOCOL_SafetySource(0), c.source) << PROTOCOL_Name(c.protocol);
    }
    use(P_DSMX);
    // The second argument is what comes back for an input the order does not contain: the elevator
    // is in TAERG and gets its channel, AUX2 is not and gets the 99.
    EXPECT_EQ(PROTOCOL_MapChannel(INP_ELEVATOR, 99), 33);
    EXPECT_EQ(PROTOCOL_MapChannel(INP_AUX2, 99), 99);
}

// The results fit a value cut to whole percent and allowed one percent off its target. For the
// minimum, -9899 gives -98 and is unsafe while -9900 gives -99 and is safe; for zero, 199 gives 1
// and is safe while 200 gives 2 and is not. Mode 0 is not checked at all.
TEST_F(Framework, SafetyLimitsAreInclusiveAsTheDialogShowsThem) {
    struct Case {
        uint8_t mode;
        int32_t value;
        bool unsafe;
    } cases[] = {
        {1, -9800, true}, {1, -9899, true}, {1, -9900, false}, {1, -10000, false},
        {2, -100, false}, {2, 0, false},    {2, 199, false},   {2, -200, true},
        {2, 200, true},   {3, 9800, true},  {3, 9900, false},  {0, 0, false},
    };
    for (const Case &c : cases) {
        // Clears the other entries as well, so that AUX2 is the sole one that can be unsafe and
        // the count below is 0 or 1.
        memset(Model.safety, 0, sizeof(Model.safety));
        Model.safety[INP_AUX2] = c.mode;
        MIXER_GetInputs()[INP_AUX2] = c.value;
        EXPECT_EQ(PROTOCOL_CheckSafe()[INP_AUX2], c.unsafe) << (int)c.mode << " " << c.value;
        EXPECT_EQ(PROTOCOL_CheckSafe().count(), c.unsafe ? 1u : 0u);
    }
    // The last row left mode 0 behind, for which the value is 0; the minimum's is in percent,
    // -100, not in the mixer's units.
    EXPECT_EQ(PROTOCOL_SafeValue(INP_AUX2), 0);
    Model.safety[INP_AUX2] = 1;
    EXPECT_EQ(PROTOCOL_SafeValue(INP_AUX2), -100);
}

TEST_F(Framework, PpmInputEntriesAreReadAsReceived) {
    // The upper bound is inclusive because sources are numbered up to and including NUM_SOURCES.
    for (unsigned k = SRC_PPM1; k <= NUM_SOURCES; k++) {
        memset(Model.safety, 0, sizeof(Model.safety));
        Model.safety[k] = 3; // maximum
        MIXER_GetInputs()[k] = 10000;
        EXPECT_EQ(PROTOCOL_SafetyPercent(k), 100) << k;
        EXPECT_FALSE(PROTOCOL_CheckSafe()[k]) << k;
        MIXER_GetInputs()[k] = 0;
        EXPECT_TRUE(PROTOCOL_CheckSafe()[k]) << k;
    }
}

// ---- Life cycle ----

TEST_F(Framework, AnUnsafeStartWaitsUntilTheControlsAreSafe) {
    Model.protocol = P_PPM;
    Model.num_channels = 4;
    Model.safety[INP_AUX2] = 1; // minimum
    MIXER_GetInputs()[INP_AUX2] = 0;
    // The argument 0 asks for the safety check. AUX2 stands at 0 where its minimum is required, so
    // the start is put off and no pulses appear however long the clock runs.
    PROTOCOL_Init(0);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    run_ms(5000);
    uint16_t pulses[16];
    EXPECT_EQ(EMU_PpmPulses(pulses, 16), 0u);
    PROTOCOL_CheckDialogs(); // asks for the safety dialog
    Notice n;
    // PROTOCOL_CheckDialogs only posts a notice. Taking it here empties the queue, so the next
    // call's notice is the one PAGE_ShowNotices handles.
    ASSERT_TRUE(NOTICE_Take(&n));
    EXPECT_EQ(n.kind, NoticeKind::Safety);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());

    // The control has to be safe before the notice is shown, since it is the dialog's own look at
    // the controls that starts the protocol.
    MIXER_GetInputs()[INP_AUX2] = -10000;
    PROTOCOL_CheckDialogs();
    PAGE_ShowNotices(); // the dialog finds everything safe: the protocol starts
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    // Gives the protocol's callback time to run; the pulse list is filled there, one pulse for
    // each of the model's four channels.
    run_ms(1000);
    EXPECT_EQ(EMU_PpmPulses(pulses, 16), 4u);

    PROTOCOL_DeInit();
    EXPECT_EQ(proto_state, 0);
    // Stopping must empty the pulse list too, or the output would go on with the last values.
    EXPECT_EQ(EMU_PpmPulses(pulses, 16), 0u);
}

TEST_F(Framework, ForcedStartIgnoresTheSafetyCheck) {
    Model.protocol = P_PPM;
    Model.safety[INP_AUX2] = 1;
    MIXER_GetInputs()[INP_AUX2] = 0;
    // The same unsafe AUX2 as above, but the argument 1 skips the check, so the timer is on at
    // once with no dialog in between.
    PROTOCOL_Init(1);
    EXPECT_EQ(proto_state, PS_LOADED | PS_STARTED);
    EXPECT_TRUE(timer_enable & (1 << TIMER_PROTOCOL));
}

TEST_F(Framework, BindWaitsForTheStartAndThenBinds) {
    Model.protocol = P_USBHID;
    Model.safety[INP_AUX2] = 1;
    MIXER_GetInputs()[INP_AUX2] = 0;
    PROTOCOL_Bind(); // starts first, which waits for safety
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_FALSE(timer_enable & (1 << TIMER_PROTOCOL));
    MIXER_GetInputs()[INP_AUX2] = -10000;
    PROTOCOL_CheckDialogs();
    PAGE_ShowNotices();
    // Called again because the first call got no further than waiting for the controls; now that
    // the protocol has started, the timer must be running.
    PROTOCOL_Bind();
    EXPECT_TRUE(timer_enable & (1 << TIMER_PROTOCOL));
}

TEST_F(Framework, BindingWithATimeLimitCountsDownAndHoldsAtOne) {
    // A positive state is a time limit in milliseconds, and PROTOCOL_Binding returns what is left
    // of it: 3000 less the 1000 run gives 2000.
    PROTOCOL_SetBindState(3000);
    EXPECT_EQ(PROTOCOL_Binding(), 3000);
    run_ms(1000);
    EXPECT_EQ(PROTOCOL_Binding(), 2000);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(proto_state & PS_BIND_DIALOG);
    Notice n;
    // Each notice is taken before the next check, so that every assertion sees the one just
    // posted.
    ASSERT_TRUE(NOTICE_Take(&n));
    EXPECT_EQ(n.kind, NoticeKind::Binding);
    EXPECT_EQ(n.value, 0u); // opens the dialog
    PROTOCOL_CheckDialogs();
    ASSERT_TRUE(NOTICE_Take(&n));
    EXPECT_EQ(n.value, 1u); // only updates it
    run_ms(5000);
    // Past its limit the time left stays at 1, because 0 means that binding is over, and only
    // PROTOCOL_SetBindState(0) may say so.
    EXPECT_EQ(PROTOCOL_Binding(), 1); // the protocol has not ended it yet
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(proto_state & PS_BIND_DIALOG);
    ASSERT_TRUE(NOTICE_Take(&n));
    EXPECT_EQ(n.kind, NoticeKind::BindingDone);
}

TEST_F(Framework, BindingWithoutLimitNeverCountsDown) {
    // A negative state means binding until something else ends it: after 100 seconds it still
    // reads -1.
    PROTOCOL_SetBindState(-1);
    run_ms(100000);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

// Starts the clock about two seconds before its 32 bits overflow. SetUp uses 100 ms of that, so a
// limit of 5000 ends at 3099, a smaller number than the time it was set at. Comparing the two
// directly would take it for long past; their difference still gives the right time left.
class FrameworkNearTheWrap : public Framework {
    uint32_t start_ms() override { return 0xFFFFFFFFu - 2000; }
};

TEST_F(FrameworkNearTheWrap, BindTimeComparesAcrossTheWrap) {
    PROTOCOL_SetBindState(5000);
    run_ms(3000); // the clock wraps in here
    EXPECT_EQ(PROTOCOL_Binding(), 2000);
    run_ms(3000);
    EXPECT_EQ(PROTOCOL_Binding(), 1);
}

TEST_F(Framework, SticksCountAsMovedPastThirtyPercentInAll) {
    PROTOCOL_SetBindState(-1); // records the sticks
    EXPECT_FALSE(PROTOCOL_SticksMoved(0));
    EMU_HostKey(true, "e", 'e', false); // one step of the right stick: 20 %
    EMU_HostKey(false, "e", 'e', false);
    EXPECT_FALSE(PROTOCOL_SticksMoved(0));
    // The movements add up: the first step's 20 % stays below the limit, and this second one takes
    // the total past 30 %. Releasing the key does not undo a step.
    EMU_HostKey(true, "r", 'r', false);
    EMU_HostKey(false, "r", 'r', false);
    EXPECT_TRUE(PROTOCOL_SticksMoved(0));
    // The argument 1 records the present positions as the new reference, so the same sticks no
    // longer count as moved.
    PROTOCOL_SticksMoved(1);
    EXPECT_FALSE(PROTOCOL_SticksMoved(0));
}

// ---- Module probe ----

uint8_t silent(uint8_t) {
    // A bus on which every transfer reads back 0, as if no chip were there to answer.
    return 0;
}
uint8_t silent3() {
    return 0;
}
void no_select(unsigned) {}
const RadioBus no_chips = {no_select, no_select, silent, silent3, false};

TEST_F(Framework, ProbeWithAllChipsAnsweringStartsTheModelsProtocol) {
    Model.protocol = P_USBHID;
    PROTOCOL_InitModules();
    EXPECT_EQ(Model.protocol, P_USBHID);
    EXPECT_EQ(proto_state, PS_LOADED | PS_STARTED);
    // Probing the modules must not leave another protocol's answers in place; 12 is USBHID's
    // count, where None's would be 16.
    EXPECT_EQ(PROTOCOL_NumChannels(), 12u); // the model's protocol, loaded again
}

TEST_F(Framework, MissingChipsAreReportedAndTheirModulesDisabled) {
    PAGE_Init(); // the pages run, so that the dialog shows (no splash delay: the main page)
    // Attached after the pages are up and before the probe, which reads the chips through this
    // bus.
    RADIO_Attach(&no_chips);
    Model.protocol = P_PPM;
    PROTOCOL_InitModules();
    EXPECT_EQ(Model.protocol, P_PPM);
    // Neither the loaded nor the started bit is set: the model keeps its protocol, but nothing
    // starts until the report has been closed, even though PPM needs none of the missing modules.
    EXPECT_EQ(proto_state, PS_MODULE_DIALOG);
    // The nRF24L01 cannot tell: it stays.
    EXPECT_EQ(Transmitter.module_enable[MOD_CYRF6936].port, 0u);
    EXPECT_EQ(Transmitter.module_enable[MOD_A7105].port, 0u);
    EXPECT_EQ(Transmitter.module_enable[MOD_CC2500].port, 0u);
    EXPECT_NE(Transmitter.module_enable[MOD_NRF24L01].port, 0u);
    PROTOCOL_Init(0); // ignored while the module dialog is up
    EXPECT_EQ(proto_state, PS_MODULE_DIALOG);
    PROTOCOL_CheckDialogs(); // the report waits to be shown
    EXPECT_EQ(proto_state, PS_MODULE_DIALOG);
    // The check above must not post the report a second time while the first is still waiting.
    ASSERT_EQ(NOTICE_Count(), 1u);
    PAGE_ShowNotices();
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.string_cb(&gui_objs.dialog.header, nullptr),
                 "Missing Modules:\nCYRF6936\nA7105\nCC2500\n");
    PROTOCOL_CheckDialogs(); // shown
    EXPECT_EQ(proto_state, PS_MODULE_DIALOG);
    // Closing the dialog does not start anything by itself; the next PROTOCOL_CheckDialogs finds
    // it gone, clears the module bit and starts the protocol.
    DialogClose(&gui_objs.dialog, 1);
    PAGE_ShowNotices();
    PROTOCOL_CheckDialogs(); // the dialog has gone: start
    EXPECT_EQ(proto_state, PS_LOADED | PS_STARTED);
    PAGE_Exit();
    GUI_RemoveAllObjects();
}

TEST_F(Framework, TheForceFlagKeepsMissingModulesUsable) {
    RADIO_Attach(&no_chips);
    // Has to be set before the probe, which would otherwise clear the ports. The missing modules
    // are still reported, but DSMX's module keeps its port and stays usable.
    Transmitter.hardware_flags |= TX_FORCE_MODULES;
    PROTOCOL_InitModules();
    EXPECT_TRUE(proto_state & PS_MODULE_DIALOG);
    EXPECT_TRUE(PROTOCOL_HasModule(P_DSMX));
}

TEST_F(Framework, ProtocolChangeFollowsThePagesOrder) {
    start(P_USBHID);
    PROTOCOL_DeInit();
    Model.protocol = P_DSMX;
    PROTOCOL_Load();
    // Comes after PROTOCOL_Load because the default count is the loaded protocol's: 7 for DSMX,
    // where USBHID would give 6.
    Model.num_channels = (uint8_t)PROTOCOL_DefaultNumChannels();
    EXPECT_EQ(Model.num_channels, 7);
    // PROTOCOL_Load by itself sets no state bit, so a newly chosen protocol can answer for its
    // channels and options while the timer stays off.
    EXPECT_EQ(proto_state, 0); // transmits only after the next start
    EXPECT_FALSE(timer_enable & (1 << TIMER_PROTOCOL));
}

} // namespace
