#pragma once
// The telemetry answers of the nRF24L01 members' receivers, in this
// firmware's own layouts: the answer mark (NRFFAM_ANSWER_MARK), then
// little-endian fields; anything after them is ignored, a shorter answer or
// another mark changes nothing.
#include <cstdint>

// FrSky layout: the RSSI (one byte) into "TelemRSSI", then the receiver's
// voltage in hundredths of a volt (two bytes) into "TelemV1".
void NRFTELEM_Frsky(const uint8_t *data, uint8_t len);
constexpr uint8_t NRFTELEM_FRSKY_LEN = 4;

// DSM layout: the receiver's and the flight battery's voltage in hundredths
// of a volt and the count of lost frames (two bytes each) into "Volt1",
// "Volt2" and "Loss"; 0xFFFF: no value.
void NRFTELEM_Dsm(const uint8_t *data, uint8_t len);
constexpr uint8_t NRFTELEM_DSM_LEN = 7;
// The DSM layout's six bytes of fields alone, where another header leads.
void NRFTELEM_DsmFields(const uint8_t *fields);
constexpr uint8_t NRFTELEM_DSM_FIELDS = 6;
