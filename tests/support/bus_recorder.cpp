/*
 * Routes frames and packets from the simulated chips to the recorder attached last, through one
 * file-level pointer. A dying recorder detaches the simulation but clears the pointer only if it
 * is still its own.
 */
#include "support/bus_recorder.h"

namespace {

BusRecorder *current;

void on_frame(unsigned chip, const uint8_t *bytes, unsigned len) {
    if (current) current->frames[chip].emplace_back(bytes, bytes + len);
}
void on_packet(const SimPacket &p) {
    if (current) current->packets.push_back(p);
}
const SimObserver observer = {on_frame, on_packet};

} // namespace

void BusRecorder::attach(bool answer) {
    current = this;
    RADIOSIM_Attach(answer, &observer);
}

void BusRecorder::clear() {
    for (Frames &f : frames) f.clear();
    packets.clear();
}

BusRecorder::~BusRecorder() {
    RADIOSIM_Detach();
    if (current == this) current = nullptr;
}
