#pragma once
// What the bus needs of each simulated chip, and what the chips use of the
// bus. Private to the radio simulation.
#include <cstdint>

#include "platform/radio_sim/radio_sim.h"

struct ChipSim {
    void (*power_on)();
    void (*begin)(); // chip select went low
    // One byte of the frame (index 0 is the command); the chip's answer.
    uint8_t (*byte)(uint8_t mosi, unsigned index);
    uint8_t (*read3wire)();
    void (*end)(); // chip select went high
};

extern const ChipSim cyrf6936_sim, a7105_sim, cc2500_sim, nrf24l01_sim;

// A chip sent a packet.
void SIM_Sent(unsigned chip, uint8_t channel, uint8_t power, const uint8_t *bytes, unsigned len);
// The next queued packet of the chip, if any.
bool SIM_Take(unsigned chip, SimPacket *packet);
