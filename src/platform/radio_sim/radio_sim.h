#pragma once
// The radio chips on the host's side of the bus: a shadow of each chip's
// registers and FIFOs that decodes every command frame the drivers send, so
// that the packets sent (and the frames themselves) can be reported; and,
// when asked, chip models that answer reads as the chips would: status and
// interrupt bits after a send, FIFO lengths, and received packets from a
// queue. Front ends and tests attach it; the firmware sees only its bus.
#include <cstdint>

enum SimChip : unsigned { SIM_CYRF6936, SIM_A7105, SIM_CC2500, SIM_NRF24L01, SIM_NUM_CHIPS };
extern const char *const SIM_CHIP_NAMES[SIM_NUM_CHIPS];

constexpr unsigned SIM_MAX_PACKET = 64;
constexpr unsigned SIM_QUEUE_LEN = 64;

struct SimPacket {
    unsigned chip;
    uint8_t channel; // the RF channel register at the send
    uint8_t power;   // the chip's power setting at the send
    uint8_t len;
    uint8_t bytes[SIM_MAX_PACKET];
};

struct SimObserver {
    // Each command frame as sent (the bytes clocked out); may be null.
    void (*frame)(unsigned chip, const uint8_t *bytes, unsigned len);
    // Each packet sent; may be null.
    void (*packet)(const SimPacket &packet);
};

// Attaches the chips to the radio bus, all at their power-on state. With
// answer false the bus still echoes as this target's does (the shadow only
// watches); with answer true the chip models answer.
void RADIOSIM_Attach(bool answer, const SimObserver *observer);
// Switches between watching and answering, keeping every chip's state.
void RADIOSIM_Answer(bool answer);
// The echo bus again.
void RADIOSIM_Detach();
bool RADIOSIM_Answering();
// A packet for the chip's next receive window; false when the queue is full
// or the packet longer than any chip receives. Packets wait in the queue
// while the bus only watches: nothing answers then.
bool RADIOSIM_Queue(unsigned chip, const uint8_t *bytes, unsigned len);
unsigned RADIOSIM_Queued(unsigned chip);
// The chip number of a name ("cyrf6936" ...), or -1.
int RADIOSIM_ChipByName(const char *name);
