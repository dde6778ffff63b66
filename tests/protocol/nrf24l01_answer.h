#pragma once
// What an nRF24L01 member's receiver puts on the air for the tests to queue.
#include "protocol/chips/xn297.h"
#include "support/bus_recorder.h"

// A receiver on the current XN297 address, for a payload: the bytes after
// the address, CRC included.
inline Bytes xn297_answer(const Bytes &payload, BusRecorder &bus) {
    XN297_WritePayload(payload.data(), (uint8_t)payload.size());
    const Frames &f = bus.frames[SIM_NRF24L01];
    return Bytes(f.back().begin() + 1 + 5, f.back().end());
}
