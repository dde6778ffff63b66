#pragma once
// A cleared model, centred sticks and a fresh mixer for mixer tests and
// benchmarks, with helpers to put mixers into the model.
#include <cstring>
#include <initializer_list>

#include "config/tx.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "platform/sound.h"
#include "support/virtual_target.h"

inline MixerEntry make_mixer(unsigned src, unsigned dest, uint8_t mux = MUX_REPLACE,
                             int scalar = 100, int offset = 0, unsigned sw = 0) {
    MixerEntry m{};
    m.src = (uint8_t)src;
    m.dest = (uint8_t)dest;
    m.mux = mux & 0x0F;
    m.scalar = (int8_t)scalar;
    m.offset = (int8_t)offset;
    m.sw = (uint8_t)sw;
    return m;
}

// The mixers exactly as given, in slot order, their channels marked as
// mixed channels.
inline void set_model_mixers(std::initializer_list<MixerEntry> mixers) {
    memset(Model.mixers, 0, sizeof(Model.mixers));
    int i = 0;
    for (const auto &m : mixers) {
        Model.mixers[i++] = m;
        if (!Model.templates[m.dest]) Model.templates[m.dest] = MIXERTEMPLATE_COMPLEX;
    }
}

// Host key c as the window's key handler gets it, pressed and released.
inline void tap_host_key(char c, int times = 1) {
    const char text[2] = {c, 0};
    for (int i = 0; i < times; i++) {
        EMU_HostKey(true, text, c, false);
        EMU_HostKey(false, text, c, false);
    }
}

inline void reset_mixer_test() {
    TEST_InstallVirtualTarget(0x10000);
    CHAN_ResetControls();
    Transmitter = TransmitterRecord{};
    Transmitter.mode = 1;
    Transmitter.volume = 10;
    SOUND_Init();
    MIXER_ClearModel();
    MIXER_Init();
    ppmSync = 0;
    memset(ppmChannels, 0, sizeof(ppmChannels));
    CHAN_SetStickMode(Transmitter.mode);
    set_stick_positions();
}
