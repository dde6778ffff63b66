/*
 * Sends each radio call through one atomic pointer to a table of functions. It starts at the echo
 * bus, so calls work before a host attaches anything. The pointer is loaded anew for each call, so
 * a new bus takes over even in the middle of a frame.
 */
#include "platform/radio.h"

#include <atomic>

namespace {

uint8_t echo(uint8_t byte) {
    return byte;
}
uint8_t no_answer() {
    return 0;
}
void no_select(unsigned) {}

const RadioBus echo_bus = {no_select, no_select, echo, no_answer, true};
std::atomic<const RadioBus *> attached{&echo_bus};

} // namespace

void RADIO_Attach(const RadioBus *bus) {
    // Only the pointer is kept, so the bus must outlive its attachment.
    attached = bus ? bus : &echo_bus;
}

void RADIO_Select(unsigned module) {
    attached.load()->select(module);
}

void RADIO_Deselect(unsigned module) {
    attached.load()->deselect(module);
}

uint8_t PROTOSPI_xfer(uint8_t byte) {
    return attached.load()->xfer(byte);
}

uint8_t PROTOSPI_read3wire() {
    return attached.load()->read3wire();
}

int RADIO_Echoes() {
    return attached.load()->echoes;
}

int RADIO_ResetAnswer(int chip_answered) {
    return RADIO_Echoes() || chip_answered;
}

// This target has no module switch and no pin map.
int SPI_ConfigSwitch(unsigned, unsigned) {
    return 1;
}

int SPI_ProtoGetPinConfig(int, int) {
    return 0;
}
