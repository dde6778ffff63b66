#pragma once
// The FrSky receivers' telemetry streams into the FrSky layout: the hub's
// byte stream (two-way FrSky, and S.Port ids below 256) and S.Port frames,
// with the cell table, the current's discharge count and the altitude's
// ground level they share.
#include <cstdint>

// Forgets every stream's state and the kept partial values; start-up and
// every protocol start call it.
void FRSKY_TelemetryStart();
// The operator's telemetry reset: ground level, discharge count, and the
// lowest cell at its maximum.
void FRSKY_TelemetryReset();

// The hub stream: frames 0x5E id low high 0x5E with 0x5D escapes.
void FRSKY_HubByte(uint8_t byte);
void FRSKY_HubRestart();
// One hub value, as a hub frame or an S.Port id below 256 delivers it.
void FRSKY_HubValue(uint8_t id, uint16_t data);

// The S.Port stream: 0x7E starts a frame, 0x7D escapes; ad2gain scales the
// second analogue input.
void FRSKY_SportByte(uint8_t byte, int32_t ad2gain);
void FRSKY_SportRestart();
