#pragma once
// The standard (simplified) helicopter mixer: a fixed pattern of ordinary
// mixers that the standard pages edit.

// The translated "Advanced" (0) or "Standard" (any other mode).
const char *STDMIXER_ModeName(unsigned mode);
// Sets up the channel roles of a standard-mixer model; nothing otherwise.
void STDMIXER_Preset();
// Puts the standard pattern into the channel order of the model's protocol.
void STDMIXER_SetChannelOrderByProtocol();
