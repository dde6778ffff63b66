#pragma once
// The protocol table and the life cycle of the one protocol that is active:
// load, safety wait, start, bind, stop, the start-up module probe and the
// answers the pages and the model file ask for.
#include <cstdint>

#include "mixer/model.h"

// Commands of a protocol's command function.
enum ProtoCmds {
    PCMD_INIT,
    PCMD_DEINIT,
    PCMD_BIND,
    PCMD_AUTOBIND,
    PCMD_MAX_CHANNELS,
    PCMD_DEFAULT_CHANNELS,
    PCMD_CURRENT_ID,
    PCMD_GET_OPTIONS,
    PCMD_OPTIONS_CHANGED,
    PCMD_TELEM_STATE,
    PCMD_TELEM_TYPE,
    PCMD_TELEM_RESET,
    PCMD_PROBE,
};
// A number, the address of an option table, or 0.
typedef intptr_t (*ProtoCmdFn)(enum ProtoCmds cmd);

// Answers of PCMD_TELEM_STATE.
constexpr int PROTO_TELEM_UNSUPPORTED = -1, PROTO_TELEM_OFF = 0, PROTO_TELEM_ON = 1;

// Bits of proto_state.
constexpr uint8_t PS_LOADED = 0x01, PS_STARTED = 0x02, PS_BINDING = 0x04, PS_BIND_DIALOG = 0x08,
                  PS_MODULE_DIALOG = 0x10;
extern uint8_t proto_state;

constexpr unsigned PROTOCOL_COUNT = 59; // numbers 0 ("None") ... 58
constexpr unsigned PROTOCOL_NONE = 0;
constexpr unsigned PROTOCOL_MAX_CHANNELS = 16;

// Radio modules; protocols that need none belong to MOD_NONE.
constexpr unsigned MOD_CYRF6936 = 0, MOD_A7105 = 1, MOD_CC2500 = 2, MOD_NRF24L01 = 3,
                   MOD_MULTIMOD = 4, MOD_NONE = 5;
constexpr unsigned NUM_MODULES = 5; // those with an enable entry

// Channel orders: the inputs a protocol expects on output channels 1...5.
constexpr int PROTO_MAP_LEN = 5;
extern const uint8_t EATRG[PROTO_MAP_LEN];
extern const uint8_t TAERG[PROTO_MAP_LEN];
extern const uint8_t AETRG[PROTO_MAP_LEN];

// One row of the protocol table. The option table is the protocol's own
// (PCMD_GET_OPTIONS answers with it, after any defaults it applies).
struct ProtocolRow {
    const char *name;
    uint8_t module;
    const uint8_t *map; // null: no channel order
    ProtoCmdFn cmds;    // null: no radio output ("None")
    const char *const *options;
};
extern const ProtocolRow PROTOCOL_TABLE[PROTOCOL_COUNT];

// By protocol number; numbers past the table give "" / null / MOD_NONE.
const char *PROTOCOL_Name(unsigned protocol);
const uint8_t *PROTOCOL_ChannelMap(unsigned protocol);
unsigned PROTOCOL_Module(unsigned protocol);
// The model's protocol number when it is a row of the table, else 0.
unsigned PROTOCOL_Current();

void PROTOCOL_InitModules();
void PROTOCOL_Load();
void PROTOCOL_Init(int force);
void PROTOCOL_DeInit();
void PROTOCOL_Bind();

// Called by protocols: 0 ends binding, -1 binds without time limit, any
// other value binds for that many milliseconds.
void PROTOCOL_SetBindState(int32_t ms);
// 0: not binding; -1: binding without limit; else the milliseconds left,
// at least 1 while binding lasts.
int32_t PROTOCOL_Binding();
int PROTOCOL_SticksMoved(int init);
int PROTOCOL_MapChannel(int input, int default_ch);

int PROTOCOL_AutoBindEnabled();
unsigned PROTOCOL_NumChannels();
unsigned PROTOCOL_DefaultNumChannels();
// The model's channel count as a protocol may use it: at most its maximum.
unsigned PROTOCOL_ModelChannels();
uint32_t PROTOCOL_CurrentID();
const char *const *PROTOCOL_GetOptions();
void PROTOCOL_SetOptions();
int PROTOCOL_GetTelemetryState();
int PROTOCOL_GetTelemetryType();
void PROTOCOL_ResetTelemetry();

int PROTOCOL_HasModule(unsigned protocol);
// 1 when the protocol's module has a power amplifier (0 without module).
int PROTOCOL_HasPowerAmp(unsigned protocol);
int PROTOCOL_SetSwitch(unsigned module);

// Chip-select hooks the chip drivers call around every command frame.
void PROTO_CS_LO(unsigned module);
void PROTO_CS_HI(unsigned module);

// The start value of the identity hash (rand32_r) that the protocols
// deriving their ids from the serial number and the fixed id share.
constexpr uint32_t PROTOCOL_ID_SEED = 0x7E3A91C5;
