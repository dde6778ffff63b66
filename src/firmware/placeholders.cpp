// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "mixer/trim.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "services/timer.h"

// mixer/mixer_standard, mixer/remap_channels
void STDMIXER_Preset() {}
void STDMIXER_SetChannelOrderByProtocol() {}
void RemapChannelsForProtocol(const uint8_t *) {}

// pages/pages
void PAGE_Init() {}
void PAGE_Event() {}
void PAGE_Test() {}
void PAGE_ShowLowBattDialog() {}
// File problems reach standard error already; the dialog comes with the dialogs.
void PAGE_ShowWarning(const char *, const char *) {}
// The protocol's dialogs show nothing yet. The safety check still confirms
// itself once the controls are safe, as the dialog does, so that the
// protocol starts.
void PAGE_ShowSafetyDialog() {
    if (PROTOCOL_CheckSafe().none()) PROTOCOL_Init(1);
}
void PAGE_ShowBindingDialog(int) {}
void PAGE_CloseBindingDialog() {}
void PAGE_ShowModuleDialog(const char *const *) {}
int PAGE_DialogVisible() {
    return 0;
}
void PAGE_ShowTelemetryAlarm() {}
bool PAGE_IsModal() {
    return false;
}
