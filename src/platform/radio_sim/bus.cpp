/*
 * Connects the radio layer to the simulated chips. RADIOSIM_Attach powers the chips up and
 * installs one of two function tables; select then picks a chip, each byte goes to it with a
 * running index, and deselect ends the frame and shows it to the observer. The chips call back
 * through SIM_Sent with what they transmit and through SIM_Take for packets the host queued. All
 * of this shares the one static bus.
 */
#include <cstring>

#include "platform/radio.h"
#include "platform/radio_sim/chips.h"

const char *const SIM_CHIP_NAMES[SIM_NUM_CHIPS] = {"cyrf6936", "a7105", "cc2500", "nrf24l01"};

namespace {

constexpr unsigned NONE = SIM_NUM_CHIPS, MAX_FRAME = 256;

// A chip's number indexes this table, its name and its queue, so the order here must match
// SIM_CHIP_NAMES and the chip ids.
const ChipSim *const chips[SIM_NUM_CHIPS] = {&cyrf6936_sim, &a7105_sim, &cc2500_sim, &nrf24l01_sim};

struct Queue {
    SimPacket items[SIM_QUEUE_LEN];
    unsigned head, count;
};

struct Bus {
    bool answering;
    const SimObserver *observer;
    bool records_frames; // the observer takes frames: they are kept as they are clocked
    unsigned selected = NONE;
    const ChipSim *chip; // the selected one
    unsigned index;
    uint8_t frame[MAX_FRAME];
    unsigned frame_len;
    Queue queues[SIM_NUM_CHIPS];
};
Bus bus;

void select(unsigned module) {
    if (module >= SIM_NUM_CHIPS) return;
    bus.selected = module;
    bus.chip = chips[module];
    bus.index = 0;
    bus.frame_len = 0;
    bus.chip->begin();
}

void deselect(unsigned module) {
    // Deselecting a chip other than the selected one leaves the current frame open.
    if (module >= SIM_NUM_CHIPS || module != bus.selected) return;
    // The chip finishes first, so a packet it sends at the end of the frame reaches the observer
    // before the frame does.
    bus.chip->end();
    if (bus.records_frames) bus.observer->frame(module, bus.frame, bus.frame_len);
    bus.selected = NONE;
}

// The selected chip's answer to a byte. Every byte of every packet passes
// here, so the watching and the answering bus each have their own
// function rather than one that asks which it is.
[[gnu::always_inline]] inline uint8_t clock_into_chip(uint8_t byte) {
    // Bytes past MAX_FRAME are left out of the record but still reach the chip.
    if (bus.records_frames && bus.frame_len < MAX_FRAME) bus.frame[bus.frame_len++] = byte;
    return bus.chip->byte(byte, bus.index++);
}

// This target's bus: the chip models follow, the driver reads its own bytes.
uint8_t watching_xfer(uint8_t byte) {
    if (bus.selected != NONE) clock_into_chip(byte);
    return byte;
}

uint8_t answering_xfer(uint8_t byte) {
    return bus.selected == NONE ? 0xFF : clock_into_chip(byte);
}

uint8_t watching_read3wire() {
    // The answer is dropped, but the read must still happen because it can move the chip's FIFO
    // position.
    if (bus.selected != NONE) bus.chip->read3wire();
    return 0;
}

uint8_t answering_read3wire() {
    return bus.selected == NONE ? 0 : bus.chip->read3wire();
}

const RadioBus watching_bus = {select, deselect, watching_xfer, watching_read3wire, true};
const RadioBus answering_bus = {select, deselect, answering_xfer, answering_read3wire, false};

} // namespace

void RADIOSIM_Attach(bool answer, const SimObserver *observer) {
    bus = Bus{};
    bus.answering = answer;
    bus.observer = observer;
    bus.records_frames = observer && observer->frame;
    for (const ChipSim *chip : chips) chip->power_on();
    // Attached last, so the state is cleared and the chips are powered up before a transfer
    // arrives through this bus.
    RADIO_Attach(answer ? &answering_bus : &watching_bus);
}

void RADIOSIM_Answer(bool answer) {
    // Only the function table changes; the queues, the selection and the chips' registers carry
    // over.
    bus.answering = answer;
    RADIO_Attach(answer ? &answering_bus : &watching_bus);
}

void RADIOSIM_Detach() {
    RADIO_Attach(nullptr);
    bus = Bus{};
}

bool RADIOSIM_Answering() {
    return bus.answering;
}

bool RADIOSIM_Queue(unsigned chip, const uint8_t *bytes, unsigned len) {
    // The chip models copy a packet by its length into buffers of SIM_MAX_PACKET bytes, so the
    // limit must hold here.
    if (chip >= SIM_NUM_CHIPS || len > SIM_MAX_PACKET) return false;
    Queue &q = bus.queues[chip];
    if (q.count == SIM_QUEUE_LEN) return false;
    SimPacket &p = q.items[(q.head + q.count++) % SIM_QUEUE_LEN];
    p = SimPacket{};
    p.chip = chip;
    p.len = (uint8_t)len;
    memcpy(p.bytes, bytes, len);
    return true;
}

unsigned RADIOSIM_Queued(unsigned chip) {
    return chip < SIM_NUM_CHIPS ? bus.queues[chip].count : 0;
}

int RADIOSIM_ChipByName(const char *name) {
    for (unsigned i = 0; i < SIM_NUM_CHIPS; i++)
        if (strcmp(name, SIM_CHIP_NAMES[i]) == 0) return (int)i;
    return -1;
}

void SIM_Sent(unsigned chip, uint8_t channel, uint8_t power, const uint8_t *bytes, unsigned len) {
    if (!bus.observer || !bus.observer->packet) return;
    SimPacket p{};
    p.chip = chip;
    p.channel = channel;
    p.power = power;
    p.len = (uint8_t)(len < SIM_MAX_PACKET ? len : SIM_MAX_PACKET);
    memcpy(p.bytes, bytes, p.len);
    bus.observer->packet(p);
}

bool SIM_Take(unsigned chip, SimPacket *packet) {
    Queue &q = bus.queues[chip];
    // Packets stay queued while the bus only watches, and can be taken once RADIOSIM_Answer turns
    // answering on.
    if (!q.count || !bus.answering) return false;
    *packet = q.items[q.head];
    q.head = (q.head + 1) % SIM_QUEUE_LEN;
    q.count--;
    return true;
}
