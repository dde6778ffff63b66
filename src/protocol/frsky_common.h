#pragma once
// What the FrSky protocols on the CC2500 share: the transmitter id, the
// register set-up they have in common, and the D8 channel scale.
#include <cstdint>
// Registers 0x19...0x2E, 0x03 and 0x09 after the modem set-up; 0x1B is
// the one that differs.
void FRSKY_WriteCommonRegisters(uint8_t agcctrl2);

// The modem set-up of the two D8 protocols, register 0x0C = fine and 0x0F
// = freq0, then the common registers; the one-way protocol has its own
// values for a few.
void FRSKY_WriteD8Registers(bool one_way, uint8_t fine, uint8_t freq0, uint8_t agcctrl2);

// The hash of the serial number and the model's fixed id.
uint32_t FRSKY_TxId();

// A channel of the D8 receivers, 12 bits around 2250; channels the model
// does not have send the centre. With rssi_last the model's last channel
// carries the received signal strength instead.
uint16_t FRSKY_D8Value(unsigned ch, bool rssi_last);
