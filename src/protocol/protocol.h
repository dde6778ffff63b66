#pragma once
// The protocol table and life cycle.
#include <cstdint>

// Bits of proto_state.
constexpr uint8_t PS_LOADED = 0x01, PS_STARTED = 0x02;
extern uint8_t proto_state;

void PROTOCOL_InitModules();
void PROTOCOL_CheckDialogs();
// 1 while a loaded protocol waits for the safety check to pass.
int PROTOCOL_WaitingForSafe();
