#pragma once
// Pages, menus and dialogs.
constexpr unsigned PAGE_COUNT = 31; // page numbers 0 ... 30

void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
void PAGE_ShowLowBattDialog();
// A warning with an OK button; ignored while another standard dialog is open.
void PAGE_ShowWarning(const char *title, const char *text);
// Opens the telemetry monitor for a sounding alarm (not over its own
// configuration page).
void PAGE_ShowTelemetryAlarm();
// A sub-screen, dialog or keyboard is up: nothing may change the page.
bool PAGE_IsModal();
// The translated name of a page; empty for numbers past the last page.
const char *PAGE_GetName(unsigned page);

// The standard dialogs the protocol framework opens.
void PAGE_ShowSafetyDialog();
// With update_only, only an open binding dialog is refreshed.
void PAGE_ShowBindingDialog(int update_only);
void PAGE_CloseBindingDialog();
// One name per module number, null for the modules that answered.
void PAGE_ShowModuleDialog(const char *const *missing);
int PAGE_DialogVisible();
