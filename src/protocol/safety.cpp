/*
 * Compares the configured controls with their safe positions and turns the protocol's state bits
 * into dialog requests. PROTOCOL_Init uses PROTOCOL_CheckSafe to decide whether a loaded protocol
 * may start; PROTOCOL_CheckDialogs then reports waiting, binding and the end of binding, and makes
 * the start that a module report had put off.
 */
#include "protocol/safety.h"

#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "platform/notice.h"
#include "protocol/protocol.h"
#include "services/music.h"

namespace {

constexpr int THROTTLE_ENTRY_DEFAULT = 33; // output channel 3 in the safety numbering
constexpr int MIN_SAFE = -98, MAX_SAFE = 98, ZERO_SAFE = 1;

} // namespace

void PROTOCOL_CheckDialogs() {
    if (proto_state & PS_MODULE_DIALOG) {
        if (NOTICE_ScreenBusy()) return;
        // The bit must be cleared first, since PROTOCOL_Init(0) returns at once while it is set.
        proto_state &= (uint8_t)~PS_MODULE_DIALOG;
        PROTOCOL_Init(0);
    } else if (PROTOCOL_WaitingForSafe()) {
        NOTICE_Request(NoticeKind::Safety);
    } else if (PROTOCOL_Binding()) {
        // The argument is 0 on the first pass of a binding and 1 on later ones.
        NOTICE_Request(NoticeKind::Binding, proto_state & PS_BIND_DIALOG ? 1 : 0);
        proto_state |= PS_BIND_DIALOG;
    } else if (proto_state & PS_BIND_DIALOG) {
        NOTICE_Request(NoticeKind::BindingDone);
        MUSIC_Play(MUSIC_DONE_BINDING);
        proto_state &= (uint8_t)~PS_BIND_DIALOG;
    }
}

int PROTOCOL_WaitingForSafe() {
    return (proto_state & PS_LOADED) && !(proto_state & PS_STARTED);
}

unsigned PROTOCOL_SafetySource(unsigned k) {
    // Under AETRG the throttle maps to 33, which makes the source 34.
    if (k == 0) return (unsigned)PROTOCOL_MapChannel(INP_THROTTLE, THROTTLE_ENTRY_DEFAULT) + 1;
    return k;
}

int PROTOCOL_SafetyPercent(unsigned k) {
    unsigned source = PROTOCOL_SafetySource(k);
    // Inputs as read; channels with their safety override; PPM inputs as
    // received (they have no channel stage).
    int32_t value =
        source <= NUM_INPUTS ? MIXER_GetInputs()[source] : MIXER_GetSourceVal(source, APPLY_SAFETY);
    // The division cuts toward zero: -9899 becomes -98, which mode 1 rejects, and -9900 becomes
    // -99, which passes.
    return value / 100;
}

int PROTOCOL_SafeValue(unsigned k) {
    static constexpr int safe[] = {0, -100, 0, 100};
    uint8_t mode = k < NUM_SAFETY ? Model.safety[k] : 0;
    return mode < 4 ? safe[mode] : 0;
}

SafetyMask PROTOCOL_CheckSafe() {
    SafetyMask unsafe;
    for (unsigned k = 0; k < NUM_SAFETY; k++) {
        uint8_t mode = Model.safety[k];
        if (!mode) continue;
        int percent = PROTOCOL_SafetyPercent(k);
        switch (mode) {
        case 1: unsafe[k] = percent >= MIN_SAFE; break;
        case 2: unsafe[k] = percent < -ZERO_SAFE || percent > ZERO_SAFE; break;
        case 3: unsafe[k] = percent <= MAX_SAFE; break;
        default: break;
        }
    }
    return unsafe;
}
