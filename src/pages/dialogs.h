#pragma once
// The standard dialogs: warnings, the two questions, and the protocol's
// safety and binding boxes. They share the one dialog object of gui_objs,
// so one shows at a time; a warning that comes while any dialog is up waits
// for it to close (it is never dropped).
#include "gui/gui.h"

// Lists the controls that are not in their safe place until they are, or
// until OK excuses them; then the protocol starts.
void PAGE_ShowSafetyDialog();
// With update_only, only an open binding dialog is refreshed.
void PAGE_ShowBindingDialog(int update_only);
void PAGE_CloseBindingDialog();
// The text is cut to 255 bytes, at a whole character.
void PAGE_ShowWarning(const char *title, const char *text);
void PAGE_ShowLowBattDialog();
// One name per module number, null for the modules that answered.
void PAGE_ShowModuleDialog(const char *const *missing);
// OK resets the model's mixers to the standard helicopter template and
// marks redraw (if given) dirty.
void PAGE_ShowInvalidStandardMixerDialog(GuiObject *redraw);
// OK sets permanent timer number timer (0 for the first) back to zero.
void PAGE_ShowResetPermTimerDialog(GuiObject *redraw, unsigned timer);
// No warning waiting, every safety entry under test: the start-up state
// (the dialog object itself goes with the screen's objects).
void PAGE_ResetDialogs();
// A standard dialog is shown or a warning waits to be.
int PAGE_DialogVisible();
// Shows the next waiting warning once no dialog is up (every page event).
void PAGE_ShowWaitingWarning();
