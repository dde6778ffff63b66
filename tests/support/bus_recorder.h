#pragma once
// Records the command frames and packets that reach the simulated radio
// chips, with the bus echoing (as this target's does) or answering.
#include <cstdint>
#include <vector>

#include "platform/radio_sim/radio_sim.h"

typedef std::vector<uint8_t> Bytes;
typedef std::vector<Bytes> Frames;

struct BusRecorder {
    Frames frames[SIM_NUM_CHIPS];
    std::vector<SimPacket> packets;

    // Attaches the simulation with this recorder as the observer.
    void attach(bool answer);
    void clear();
    ~BusRecorder();
};
