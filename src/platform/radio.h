#pragma once
// The protocol SPI bus and the module pins.
//
// The chip drivers reach their chips only through these: the chip-select
// edges, the one-byte full-duplex transfer and the A7105's three-wire read.
// No chip is connected on this target, so the bus echoes: a transfer
// returns the byte sent, a three-wire read gives 0 and a chip reset reports
// the chip present. A host may attach a bus of its own (one that records
// the command frames, or answers as the chips would); the firmware cannot
// tell which is attached beyond whether anything answers at all.
#include <cstdint>

struct RadioBus {
    void (*select)(unsigned module);   // chip select low: a command frame begins
    void (*deselect)(unsigned module); // chip select high: it ends
    uint8_t (*xfer)(uint8_t byte);
    uint8_t (*read3wire)();
    bool echoes; // no chip answers: reads echo, resets report the chip present
};

// Attaches a bus; null goes back to the echo bus.
void RADIO_Attach(const RadioBus *bus);
void RADIO_Select(unsigned module);
void RADIO_Deselect(unsigned module);
uint8_t PROTOSPI_xfer(uint8_t byte);
uint8_t PROTOSPI_read3wire();
// 1 while no chip is there to answer (the echo bus).
int RADIO_Echoes();
// What a chip reset reports: the chip's own answer, or present when no chip
// can answer.
int RADIO_ResetAnswer(int chip_answered);

int SPI_ConfigSwitch(unsigned mask, unsigned value);
int SPI_ProtoGetPinConfig(int module, int state);
