#pragma once
// The standard (simplified) helicopter mixer: a fixed pattern of ordinary
// mixers that the standard pages edit. Nothing here is a second engine: the
// pattern's mixers run like any others; this module recognises the pattern,
// keeps it in the protocol's channel order and rewrites its switch mixers.
#include <cstdint>

#include "mixer/model.h"

// Switch roles: which switch each group of role mixers follows.
constexpr unsigned SWITCHFUNC_FLYMODE = 0, SWITCHFUNC_HOLD = 1, SWITCHFUNC_GYROSENSE = 2,
                   SWITCHFUNC_DREXP_AIL = 3, SWITCHFUNC_DREXP_ELE = 4, SWITCHFUNC_DREXP_RUD = 5,
                   SWITCHFUNC_LAST = 6;

// The channel index of each role (0...15 outputs, 16...25 virtual channels)
// and the source byte of each switch role. RAM only, never stored.
struct MappedSimpleChannels {
    uint8_t aile;
    uint8_t elev;
    uint8_t throttle;
    uint8_t rudd;
    uint8_t pitch;
    uint8_t gear;
    uint8_t aux2;
    uint8_t switches[SWITCHFUNC_LAST];
};
extern MappedSimpleChannels mapped_std_channels;

// The translated "Advanced" (0) or "Standard" (any other mode).
const char *STDMIXER_ModeName(unsigned mode);
// Sets up the channel roles of a standard-mixer model and normalises its
// switch mixers; nothing for a model on the advanced mixer.
void STDMIXER_Preset();
// Whether the model's mixers follow the standard pattern; first sets the
// roles for the current protocol and reads the switch roles back from the
// mixers, as a model switched to the standard mixer needs them.
int STDMIXER_ValidateTraditionModel();
// Puts the standard pattern into the channel order of the model's protocol.
void STDMIXER_SetChannelOrderByProtocol();
// Reads the switch roles back from the model's mixers.
void STDMIXER_InitSwitches();
// Rewrites the switch mixers of every role from the switch roles.
void STDMIXER_SaveSwitches();
// The power-up state of the roles (all zero); start-up and tests call it.
void STDMIXER_Reset();
