#pragma once
// The protocol table and life cycle.
#include <cstdint>

// Bits of proto_state.
constexpr uint8_t PS_LOADED = 0x01, PS_STARTED = 0x02;
extern uint8_t proto_state;

constexpr unsigned PROTOCOL_COUNT = 59; // numbers 0 ("None") ... 58
constexpr unsigned PROTOCOL_NONE = 0;

// Radio modules; protocols that need none belong to MOD_NONE.
constexpr unsigned MOD_CYRF6936 = 0, MOD_A7105 = 1, MOD_CC2500 = 2, MOD_NRF24L01 = 3,
                   MOD_MULTIMOD = 4, MOD_NONE = 5;

// Channel orders: the inputs a protocol expects on output channels 1...5.
constexpr int PROTO_MAP_LEN = 5;
extern const uint8_t EATRG[PROTO_MAP_LEN];
extern const uint8_t TAERG[PROTO_MAP_LEN];
extern const uint8_t AETRG[PROTO_MAP_LEN];

// By protocol number; a map is null for protocols without a channel order.
extern const char *const ProtocolNames[PROTOCOL_COUNT];
extern const uint8_t *const ProtocolChannelMap[PROTOCOL_COUNT];

// 1 when the protocol's module has a power amplifier (0 without module).
int PROTOCOL_HasPowerAmp(unsigned protocol);

void PROTOCOL_InitModules();
void PROTOCOL_CheckDialogs();
// Selects the model's protocol, so that its options and telemetry are known.
void PROTOCOL_Load();
void PROTOCOL_DeInit();
// 1 while a loaded protocol waits for the safety check to pass.
int PROTOCOL_WaitingForSafe();
