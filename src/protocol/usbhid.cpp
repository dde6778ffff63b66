// "USBHID": the output channels as a USB joystick report.
#include <algorithm>

#include "mixer/mixer.h"
#include "platform/clock.h"
#include "platform/stubs.h"
#include "protocol/protocol.h"

namespace {

constexpr unsigned REPORT_LEN = 9, AXES = 8, BUTTONS = 4;
constexpr uint16_t FIRST_DELAY = 1000, PERIOD = 50000;

int8_t packet[REPORT_LEN];
uint8_t num_channels;

// Needs num_channels from initialize(). Axes the model does not use read 0; for the others 10000
// becomes 100, and the clamp holds larger values within -127 to 127, so the cast cannot wrap.
void build_report() {
    for (unsigned i = 0; i < AXES; i++)
        packet[i] =
            i < num_channels ? (int8_t)std::clamp<int32_t>(Channels[i] / 100, -127, 127) : 0;
    uint8_t buttons = 0;
    for (unsigned i = 0; i < BUTTONS; i++)
        if (i < num_channels && Channels[AXES + i] / 100 > 0) buttons |= (uint8_t)(1 << i);
    packet[AXES] = (int8_t)buttons;
}

uint16_t usbhid_cb() {
    // While the last report is still under way this period is skipped, not queued; the next try
    // comes 50 ms later with fresh channel values.
    if (PrevXferComplete) {
        build_report();
        HID_Write(packet, REPORT_LEN);
    }
    return PERIOD;
}

void initialize() {
    CLOCK_StopTimer();
    num_channels = (uint8_t)PROTOCOL_ModelChannels();
    // Set before the timer starts, since with 0 left over here usbhid_cb() would send nothing.
    PrevXferComplete = 1;
    HID_Enable();
    CLOCK_StartTimer(FIRST_DELAY, usbhid_cb);
}

} // namespace

intptr_t USBHID_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND: initialize(); return 0;
    case PCMD_DEINIT: HID_Disable(); return 0;
    case PCMD_AUTOBIND: return 1;
    case PCMD_MAX_CHANNELS: return 12;
    case PCMD_DEFAULT_CHANNELS: return 6;
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
