/*
 * Loads, starts, binds and stops the one radio protocol the model selects, and passes questions
 * about it on to that protocol's command function. PROTOCOL_Load turns the model's number into a
 * function pointer by way of the table and leaves it null when the module is absent, in which case
 * the query functions answer with fallback values. PROTOCOL_Init shuts down the old protocol,
 * loads the new one and starts it if the controls are safe or the caller forces it. The progress
 * is kept as bits in proto_state, which the dialog code also reads and changes. At start-up
 * PROTOCOL_InitModules probes the chips before the first start.
 */
#include "protocol/protocol.h"

#include <cstdlib>
#include <cstring>

#include "config/hardware.h"
#include "config/tx.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "platform/radio.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "protocol/safety.h"
#include "services/music.h"
#include "services/telemetry.h"

// The command functions the table below points to. Each gets only a command and answers with a
// number, an address cast to intptr_t, or 0.
intptr_t DAVE_Cmds(enum ProtoCmds cmd);
intptr_t DSM2_Cmds(enum ProtoCmds cmd);
intptr_t WK2x01_Cmds(enum ProtoCmds cmd);
intptr_t J6PRO_Cmds(enum ProtoCmds cmd);
intptr_t WFLY_Cmds(enum ProtoCmds cmd);
intptr_t FLYSKY_Cmds(enum ProtoCmds cmd);
intptr_t AFHDS2A_Cmds(enum ProtoCmds cmd);
intptr_t HUBSAN_Cmds(enum ProtoCmds cmd);
intptr_t JOYSWAY_Cmds(enum ProtoCmds cmd);
intptr_t SYMAX_Cmds(enum ProtoCmds cmd);
intptr_t KN_Cmds(enum ProtoCmds cmd);
intptr_t ASSAN_Cmds(enum ProtoCmds cmd);
intptr_t H377_Cmds(enum ProtoCmds cmd);
intptr_t HiSky_Cmds(enum ProtoCmds cmd);
intptr_t SLT_Cmds(enum ProtoCmds cmd);
intptr_t FQ777_Cmds(enum ProtoCmds cmd);
intptr_t BlueFly_Cmds(enum ProtoCmds cmd);
intptr_t INAV_Cmds(enum ProtoCmds cmd);
intptr_t LOLI_Cmds(enum ProtoCmds cmd);
intptr_t GW008_Cmds(enum ProtoCmds cmd);
intptr_t Q303_Cmds(enum ProtoCmds cmd);
intptr_t HONTAI_Cmds(enum ProtoCmds cmd);
intptr_t MT99XX_Cmds(enum ProtoCmds cmd);
intptr_t YD717_Cmds(enum ProtoCmds cmd);
intptr_t HM830_Cmds(enum ProtoCmds cmd);
intptr_t CFLIE_Cmds(enum ProtoCmds cmd);
intptr_t ESKY_Cmds(enum ProtoCmds cmd);
intptr_t GD00X_Cmds(enum ProtoCmds cmd);
intptr_t V911S_Cmds(enum ProtoCmds cmd);
intptr_t FY326_Cmds(enum ProtoCmds cmd);
intptr_t BUGS3MINI_Cmds(enum ProtoCmds cmd);
intptr_t NCC1701_Cmds(enum ProtoCmds cmd);
intptr_t MJXQ_Cmds(enum ProtoCmds cmd);
intptr_t V202_Cmds(enum ProtoCmds cmd);
intptr_t CX10_Cmds(enum ProtoCmds cmd);
intptr_t CG023_Cmds(enum ProtoCmds cmd);
intptr_t BAYANG_Cmds(enum ProtoCmds cmd);
intptr_t H8_3D_Cmds(enum ProtoCmds cmd);
intptr_t E012_Cmds(enum ProtoCmds cmd);
intptr_t E015_Cmds(enum ProtoCmds cmd);
intptr_t E016H_Cmds(enum ProtoCmds cmd);
intptr_t ESKY150_Cmds(enum ProtoCmds cmd);
intptr_t DM002_Cmds(enum ProtoCmds cmd);
intptr_t V761_Cmds(enum ProtoCmds cmd);
intptr_t BUGS3_Cmds(enum ProtoCmds cmd);
intptr_t FRSKYX_Cmds(enum ProtoCmds cmd);
intptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd);
intptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd);
intptr_t SKYARTEC_Cmds(enum ProtoCmds cmd);
intptr_t SFHSS_Cmds(enum ProtoCmds cmd);
intptr_t Corona_Cmds(enum ProtoCmds cmd);
intptr_t Hitec_Cmds(enum ProtoCmds cmd);
intptr_t E010_Cmds(enum ProtoCmds cmd);
intptr_t PPMOUT_Cmds(enum ProtoCmds cmd);
intptr_t USBHID_Cmds(enum ProtoCmds cmd);

// Position i holds the input expected on output channel i + 1, so EATRG has the elevator on
// channel 1 and the throttle on channel 3.
const uint8_t EATRG[PROTO_MAP_LEN] = {INP_ELEVATOR, INP_AILERON, INP_THROTTLE, INP_RUDDER,
                                      INP_GEAR1};
const uint8_t TAERG[PROTO_MAP_LEN] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR, INP_RUDDER,
                                      INP_GEAR1};
const uint8_t AETRG[PROTO_MAP_LEN] = {INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER,
                                      INP_GEAR1};

// The row index is the number held in Model.protocol, so moving a row changes what a stored number
// selects. PROTOCOL_COUNT must grow with the table: a row left out would be zero-filled, with a
// null name and module 0, which is MOD_CYRF6936. Row order within a module also sets the order of
// probing.
const ProtocolRow PROTOCOL_TABLE[PROTOCOL_COUNT] = {
    {"None", MOD_NONE, nullptr, nullptr, nullptr},
    {"DAVE", MOD_CYRF6936, EATRG, DAVE_Cmds, dave_opts},
    {"WK2801", MOD_CYRF6936, EATRG, WK2x01_Cmds, nullptr},
    {"WK2601", MOD_CYRF6936, EATRG, WK2x01_Cmds, wk2601_opts},
    {"WK2401", MOD_CYRF6936, EATRG, WK2x01_Cmds, nullptr},
    {"DSM2", MOD_CYRF6936, TAERG, DSM2_Cmds, dsm_opts},
    {"DSMX", MOD_CYRF6936, TAERG, DSM2_Cmds, dsm_opts},
    {"J6Pro", MOD_CYRF6936, AETRG, J6PRO_Cmds, nullptr},
    {"WFLY", MOD_CYRF6936, AETRG, WFLY_Cmds, wfly_opts},
    {"Flysky", MOD_A7105, AETRG, FLYSKY_Cmds, flysky_opts},
    {"AFHDS-2A", MOD_A7105, AETRG, AFHDS2A_Cmds, afhds2a_opts},
    {"Hubsan4", MOD_A7105, AETRG, HUBSAN_Cmds, hubsan4_opts},
    {"Joysway", MOD_A7105, AETRG, JOYSWAY_Cmds, joysway_opts},
    {"Bugs3", MOD_A7105, AETRG, BUGS3_Cmds, bugs3_opts},
    {"Frsky", MOD_CC2500, AETRG, FRSKY2WAY_Cmds, frsky2way_opts},
    {"Frsky-V8", MOD_CC2500, AETRG, FRSKY1WAY_Cmds, frsky1way_opts},
    {"FrskyX", MOD_CC2500, AETRG, FRSKYX_Cmds, frskyx_opts},
    {"Skyartec", MOD_CC2500, AETRG, SKYARTEC_Cmds, nullptr},
    {"S-FHSS", MOD_CC2500, AETRG, SFHSS_Cmds, SFHSS_opts},
    {"Corona", MOD_CC2500, AETRG, Corona_Cmds, corona_opts},
    {"Hitec", MOD_CC2500, AETRG, Hitec_Cmds, hitec_opts},
    {"E010", MOD_CC2500, AETRG, E010_Cmds, e010_opts},
    {"V202", MOD_NRF24L01, AETRG, V202_Cmds, v202_opts},
    {"SLT", MOD_NRF24L01, AETRG, SLT_Cmds, slt_opts},
    {"HiSky", MOD_NRF24L01, AETRG, HiSky_Cmds, hisky_opts},
    {"YD717", MOD_NRF24L01, AETRG, YD717_Cmds, yd717_opts},
    {"SymaX", MOD_NRF24L01, AETRG, SYMAX_Cmds, symax_opts},
    {"CFlie", MOD_NRF24L01, AETRG, CFLIE_Cmds, cflie_opts},
    {"H377", MOD_NRF24L01, AETRG, H377_Cmds, nullptr},
    {"HM830", MOD_NRF24L01, TAERG, HM830_Cmds, nullptr},
    {"KN", MOD_NRF24L01, TAERG, KN_Cmds, KN_PROTOCOL_OPTIONS},
    {"ESky150", MOD_NRF24L01, TAERG, ESKY150_Cmds, ESKY2_PROTOCOL_OPTIONS},
    {"ESky", MOD_NRF24L01, AETRG, ESKY_Cmds, nullptr},
    {"BlueFly", MOD_NRF24L01, AETRG, BlueFly_Cmds, nullptr},
    {"CX10", MOD_NRF24L01, AETRG, CX10_Cmds, cx10_opts},
    {"CG023", MOD_NRF24L01, AETRG, CG023_Cmds, cg023_opts},
    {"HonTai", MOD_NRF24L01, AETRG, HONTAI_Cmds, hontai_opts},
    {"FY326", MOD_NRF24L01, AETRG, FY326_Cmds, fy326_opts},
    {"Bayang", MOD_NRF24L01, AETRG, BAYANG_Cmds, bay_opts},
    {"H8-3D", MOD_NRF24L01, AETRG, H8_3D_Cmds, h8_3d_opts},
    {"MJXq", MOD_NRF24L01, AETRG, MJXQ_Cmds, mjxq_opts},
    {"MT99XX", MOD_NRF24L01, AETRG, MT99XX_Cmds, mt99xx_opts},
    {"ASSAN", MOD_NRF24L01, AETRG, ASSAN_Cmds, nullptr},
    {"FQ777", MOD_NRF24L01, AETRG, FQ777_Cmds, fq777_opts},
    {"iNAV", MOD_NRF24L01, AETRG, INAV_Cmds, inav_opts},
    {"Q303", MOD_NRF24L01, AETRG, Q303_Cmds, q303_opts},
    {"GW008", MOD_NRF24L01, AETRG, GW008_Cmds, nullptr},
    {"DM002", MOD_NRF24L01, AETRG, DM002_Cmds, nullptr},
    {"Bugs3Mini", MOD_NRF24L01, AETRG, BUGS3MINI_Cmds, bugs3mini_opts},
    {"E012", MOD_NRF24L01, AETRG, E012_Cmds, nullptr},
    {"E015", MOD_NRF24L01, AETRG, E015_Cmds, nullptr},
    {"NCC1701", MOD_NRF24L01, AETRG, NCC1701_Cmds, nullptr},
    {"V911S", MOD_NRF24L01, AETRG, V911S_Cmds, nullptr},
    {"GD00X", MOD_NRF24L01, AETRG, GD00X_Cmds, nullptr},
    {"LOLI", MOD_NRF24L01, AETRG, LOLI_Cmds, loli_opts},
    {"E016H", MOD_NRF24L01, AETRG, E016H_Cmds, nullptr},
    {"V761", MOD_NRF24L01, AETRG, V761_Cmds, nullptr},
    {"PPM", MOD_NONE, nullptr, PPMOUT_Cmds, ppm_opts},
    {"USBHID", MOD_NONE, nullptr, USBHID_Cmds, nullptr},
};

// Zero means nothing is loaded. PS_LOADED without PS_STARTED means the protocol is held back by
// the safety check.
uint8_t proto_state;

namespace {

constexpr uint32_t SWITCH_OUTPUT = 0xFFFFFFFF; // an enable entry that is a module switch output
constexpr uint32_t CS_SETTLE_LOOPS = 20;
constexpr int32_t STICKS_MOVED = 3000;
constexpr unsigned CSN_PIN = 0;
constexpr int FIRST_CHANNEL_INDEX = 31; // index of output channel 1 in that numbering

// Set by PROTOCOL_Load alone; null for "None" and for a protocol whose module is absent.
ProtoCmdFn PROTO_Cmds;
uint32_t bind_time; // the clock value at which binding ends, unless unlimited
bool bind_unlimited;
// Raw stick readings taken when binding was last switched on, the reference for
// PROTOCOL_SticksMoved.
int32_t ele_start, ail_start;

// With nothing loaded each command is a no-op that answers 0, so PROTOCOL_DeInit may run before
// the first load.
intptr_t command(ProtoCmds cmd) {
    return PROTO_Cmds ? PROTO_Cmds(cmd) : 0;
}

// Both tests count: the pointer dates from the last PROTOCOL_Load, while Model.protocol may have
// been changed since.
bool running_protocol() {
    return PROTO_Cmds && PROTOCOL_Current() != PROTOCOL_NONE;
}

bool switch_enabled() {
    return Transmitter.module_enable[MOD_MULTIMOD].port != 0;
}

// A chip behind the module switch needs a moment after its select line moves.
void settle_switch(unsigned module) {
    // The range test keeps MOD_NONE, number 5, from indexing past the five enable entries.
    if (switch_enabled() && module < NUM_MODULES &&
        Transmitter.module_enable[module].port == SWITCH_OUTPUT)
        Delay(CS_SETTLE_LOOPS);
}

unsigned capped_channels(ProtoCmds cmd) {
    // Without a running protocol nothing limits the model, so the full 16 channels are offered.
    if (!running_protocol()) return PROTOCOL_MAX_CHANNELS;
    intptr_t n = command(cmd);
    // A negative answer would turn into a huge count in the unsigned cast, so it becomes 0 first.
    if (n < 0) return 0;
    return n > (intptr_t)PROTOCOL_MAX_CHANNELS ? PROTOCOL_MAX_CHANNELS : (unsigned)n;
}

// A module's first probing protocol decides: present, missing or unknown.
intptr_t probe_module(unsigned module) {
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        if (PROTOCOL_TABLE[p].module != module) continue;
        // PROTOCOL_Load takes its number from the model, so the probe overwrites it and the caller
        // has to put it back. The load also sets the module switch for the chip about to be
        // probed.
        Model.protocol = p;
        PROTOCOL_Load();
        intptr_t answer = command(PCMD_PROBE);
        // An answer of 0 decides nothing, and the next protocol of the same module is asked. If
        // all answer 0 the module counts as unknown, which the caller treats like present.
        if (answer) return answer;
    }
    return 0;
}

int32_t elevator_raw() {
    return CHAN_ReadInput((int)MIXER_MapChannel(INP_ELEVATOR));
}
int32_t aileron_raw() {
    return CHAN_ReadInput((int)MIXER_MapChannel(INP_AILERON));
}

} // namespace

const char *PROTOCOL_Name(unsigned protocol) {
    return protocol < PROTOCOL_COUNT ? PROTOCOL_TABLE[protocol].name : "";
}

const uint8_t *PROTOCOL_ChannelMap(unsigned protocol) {
    return protocol < PROTOCOL_COUNT ? PROTOCOL_TABLE[protocol].map : nullptr;
}

unsigned PROTOCOL_Module(unsigned protocol) {
    return protocol < PROTOCOL_COUNT ? PROTOCOL_TABLE[protocol].module : MOD_NONE;
}

// A number past the table, such as 70, is treated as "None" here while Model.protocol itself stays
// unchanged.
unsigned PROTOCOL_Current() {
    return Model.protocol < PROTOCOL_COUNT ? Model.protocol : PROTOCOL_NONE;
}

// Probes every enabled module, restores the model's protocol, then either starts it or leaves the
// start to PROTOCOL_CheckDialogs. In the missing mask, bit n stands for module n: an absent
// nRF24L01 (3) gives 8.
void PROTOCOL_InitModules() {
    uint32_t missing = 0; // a bit per module
    PROTOCOL_SetSwitch(MOD_NONE);
    uint32_t model_protocol = Model.protocol;
    for (unsigned module = MOD_CYRF6936; module <= MOD_NRF24L01; module++) {
        if (!Transmitter.module_enable[module].port) continue;
        if (probe_module(module) >= 0) continue;
        missing |= 1u << module;
        // With the port cleared, PROTOCOL_HasModule fails and the module's protocols load without
        // a command function. Under TX_FORCE_MODULES the port stays, so they can still run, but
        // the module is reported all the same.
        if (!(Transmitter.hardware_flags & TX_FORCE_MODULES))
            Transmitter.module_enable[module].port = 0;
    }
    // PROTOCOL_SetSwitch also returns 0 when no switch is configured, hence the test before it.
    if (switch_enabled() && PROTOCOL_SetSwitch(MOD_NONE) == 0) missing |= 1u << MOD_MULTIMOD;
    // Probing loaded other protocols: load the model's own again.
    Model.protocol = model_protocol;
    PROTOCOL_Load();
    if (missing) {
        // This bit makes PROTOCOL_Init(0) return early until the report has left the screen.
        proto_state |= PS_MODULE_DIALOG;
        NOTICE_Request(NoticeKind::Modules, missing);
        return;
    }
    PROTOCOL_Init(0);
}

void PROTOCOL_Load() {
    unsigned protocol = PROTOCOL_Current();
    ProtoCmdFn own = protocol < PROTOCOL_COUNT ? PROTOCOL_TABLE[protocol].cmds : nullptr;
    // The two pointers differ on purpose: commands go nowhere without the module, while own can
    // still be asked for its telemetry layout. A command function must therefore answer the two
    // telemetry queries below without its chip.
    PROTO_Cmds = PROTOCOL_HasModule(protocol) ? own : nullptr;
    PROTOCOL_SetSwitch(PROTOCOL_Module(protocol));
    // The layout comes from the protocol itself, even when its module is
    // absent: the model file names telemetry boxes in that layout, and a
    // box read under another layout's names would be lost at the next save.
    if (own && own(PCMD_TELEM_STATE) != PROTO_TELEM_UNSUPPORTED) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType((int)own(PCMD_TELEM_TYPE));
    }
}

// A nonzero force skips both the wait for the module report and the safety check.
void PROTOCOL_Init(int force) {
    if (!force && (proto_state & PS_MODULE_DIALOG)) return;
    // This has to precede the load, because PCMD_DEINIT must reach the old protocol through the
    // old pointer.
    PROTOCOL_DeInit();
    PROTOCOL_Load();
    proto_state = PS_LOADED;
    // Returning here leaves PS_LOADED alone in the state, which PROTOCOL_WaitingForSafe
    // recognises.
    if (!force && PROTOCOL_CheckSafe().any()) return;
    // Set even when there is nothing to run, so that "None" is not taken for a protocol waiting on
    // the controls.
    proto_state |= PS_STARTED;
    if (!running_protocol()) {
        CLOCK_StopTimer();
        return;
    }
    command(PCMD_INIT);
}

void PROTOCOL_DeInit() {
    // The timer goes first so that no packet callback is due while the protocol shuts down.
    CLOCK_StopTimer();
    command(PCMD_DEINIT);
    proto_state = 0;
}

void PROTOCOL_Bind() {
    if (!(proto_state & PS_LOADED)) PROTOCOL_Init(0);
    // Still not started means that the safety check or the module report holds the protocol back;
    // the bind request is then dropped, not queued.
    if (!(proto_state & PS_STARTED)) return;
    command(PCMD_BIND);
}

void PROTOCOL_SetBindState(int32_t ms) {
    if (ms == 0) {
        proto_state &= (uint8_t)~PS_BINDING;
        return;
    }
    bind_unlimited = ms < 0;
    // For a negative ms this sum is meaningless, but bind_unlimited keeps it from being read.
    bind_time = CLOCK_getms() + (uint32_t)ms;
    proto_state |= PS_BINDING;
    // Takes the present stick positions as the reference for later movement.
    PROTOCOL_SticksMoved(1);
}

int32_t PROTOCOL_Binding() {
    if (!(proto_state & PS_BINDING)) return 0;
    if (bind_unlimited) return -1;
    // The signed difference survives a wrap of the clock: an end at 0x10 seen from 0xFFFFFFF0
    // leaves 32 ms.
    int32_t left = (int32_t)(bind_time - CLOCK_getms());
    // Running out of time does not end binding. 200 ms past the end the answer is still 1, until
    // the protocol calls PROTOCOL_SetBindState(0).
    return left > 0 ? left : 1;
}

int PROTOCOL_SticksMoved(int init) {
    int32_t ele = elevator_raw(), ail = aileron_raw();
    if (init) {
        ele_start = ele;
        ail_start = ail;
        return 0;
    }
    // The travel of both sticks is added up, so 2000 on one and 1500 on the other count as moved
    // although neither passes 3000 alone. The 64-bit sum cannot overflow.
    int64_t moved = std::llabs((int64_t)ele - ele_start) + std::llabs((int64_t)ail - ail_start);
    return moved > STICKS_MOVED;
}

// The throttle gives 31 under TAERG and 33 under AETRG. An input outside the map, or a protocol
// without one, gives default_ch.
int PROTOCOL_MapChannel(int input, int default_ch) {
    const uint8_t *map = PROTOCOL_ChannelMap(PROTOCOL_Current());
    if (!map) return default_ch;
    for (int i = 0; i < PROTO_MAP_LEN; i++)
        if (map[i] == input) return FIRST_CHANNEL_INDEX + i;
    return default_ch;
}

int PROTOCOL_AutoBindEnabled() {
    return running_protocol() ? (int)command(PCMD_AUTOBIND) : 1;
}

unsigned PROTOCOL_NumChannels() {
    return capped_channels(PCMD_MAX_CHANNELS);
}

unsigned PROTOCOL_DefaultNumChannels() {
    return capped_channels(PCMD_DEFAULT_CHANNELS);
}

unsigned PROTOCOL_ModelChannels() {
    unsigned most = PROTOCOL_NumChannels();
    return Model.num_channels > most ? most : Model.num_channels;
}

uint32_t PROTOCOL_CurrentID() {
    return (uint32_t)command(PCMD_CURRENT_ID);
}

// Null when no command function is loaded, since command then answers 0.
const char *const *PROTOCOL_GetOptions() {
    return reinterpret_cast<const char *const *>(command(PCMD_GET_OPTIONS));
}

void PROTOCOL_SetOptions() {
    command(PCMD_OPTIONS_CHANGED);
}

// The null case is handled here because the 0 from command would read as PROTO_TELEM_OFF instead
// of unsupported.
int PROTOCOL_GetTelemetryState() {
    return PROTO_Cmds ? (int)command(PCMD_TELEM_STATE) : PROTO_TELEM_UNSUPPORTED;
}

int PROTOCOL_GetTelemetryType() {
    return PROTO_Cmds ? (int)command(PCMD_TELEM_TYPE) : TELEM_DAVE;
}

void PROTOCOL_ResetTelemetry() {
    command(PCMD_TELEM_RESET);
}

int PROTOCOL_HasModule(unsigned protocol) {
    unsigned module = PROTOCOL_Module(protocol);
    // MOD_NONE has no enable entry, so it must be ruled out before the array is read.
    return module == MOD_NONE || Transmitter.module_enable[module].port != 0;
}

int PROTOCOL_HasPowerAmp(unsigned protocol) {
    unsigned module = PROTOCOL_Module(protocol);
    return module != MOD_NONE && ((Transmitter.module_has_pa >> module) & 1);
}

int PROTOCOL_SetSwitch(unsigned module) {
    if (!switch_enabled()) return 0;
    unsigned csn = (unsigned)SPI_ProtoGetPinConfig((int)module, CSN_PIN);
    // The exclusive-or flips the low four bits: a csn of 0x02 is passed on as 0x0D.
    return SPI_ConfigSwitch(0x0F, csn ^ 0x0F);
}

void PROTO_CS_LO(unsigned module) {
    // The wait comes before the select here and after the deselect in PROTO_CS_HI, so both fall in
    // the gap between two frames.
    settle_switch(module);
    RADIO_Select(module);
}

void PROTO_CS_HI(unsigned module) {
    RADIO_Deselect(module);
    settle_switch(module);
}
