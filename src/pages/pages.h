#pragma once
// The pages: the table of all pages, the two menus and moving between
// them, the standard header, the OK and Cancel buttons with their long-press
// shortcuts, and the services the pages share.
#include <cstddef>
#include <cstdint>

#include "config/layout.h"
#include "controls/buttons.h"
#include "gui/gui.h"
#include "pages/dialogs.h"

constexpr unsigned PAGE_MAIN = 0, PAGE_MIXER = 1, PAGE_MODELSETUP = 2, PAGE_TELEMCONFIG = 4,
                   PAGE_TXCONFIG = 8, PAGE_TELEMMONITOR = 9, PAGE_RANGE = 10, PAGE_CHANMONITOR = 11,
                   PAGE_RTC = 16, PAGE_SPLASH = 17, PAGE_MODELMENU = 19;
// Menus: the main page's own, the model menu, the transmitter menu, and the
// model menu of the standard mixer (entered only, never cycled through).
constexpr int8_t SECTION_MAIN = 0, SECTION_MODEL = 1, SECTION_TX = 2,
                 SECTION_STDMODEL = (int8_t)0x81;

// The firmware's build, as the Welcome and USB pages show it.
constexpr const char *FIRMWARE_BUILD = "riv_ozad12-i5.0.0-2019-08-26";

// What the header icons, OK, Cancel and the long-press shortcuts call:
// an object (null for a shortcut) and the data given with the callback.
typedef void (*PageCommand)(GuiObject *obj, const void *data);

// Registers the page keys, then opens the Welcome page.
void PAGE_Init();
// Nothing for the open page or a number past the last page; otherwise the
// open page's exit, the screen cleared, the new page's init.
void PAGE_ChangeByID(unsigned page);
// Opens a menu's first page (the standard mixer's model menu for the model
// menu of a standard-mixer model) and remembers the menu.
void PAGE_SetSection(int8_t section);
// Left/Right through the open page's menu, wrapping at its ends.
void PAGE_Change(int direction);
// Left/Right through the ring of the main page and the model's quick pages.
void PAGE_ChangeQuick(int direction);
// On the main page with quick pages set: Left/Right step the ring.
bool PAGE_QuickPage(uint32_t buttons, uint8_t flags);
// The page framework's pass: the notices first, then the open page's event.
void PAGE_Event();
// Shows the warnings that wait for a dialog to close, then takes and shows
// the notices the lower layers raised, oldest first.
void PAGE_ShowNotices();
void PAGE_Exit();
// Clears the screen for the next one: objects, the whole of gui_objs, the
// long-press shortcuts, and any long press under way.
void PAGE_RemoveAllObjects();
// Exit icon (back to the main page), the title, previous and next icons.
void PAGE_ShowHeader(const char *title);
// The header of a model menu page: with the standard mixer an exit-only
// one back to its model menu, else the standard one.
void PAGE_ShowModelPageHeader(unsigned page);
// For sub-screens: the exit icon and Exit call back with data 0, a long
// Enter with data 1.
void PAGE_ShowHeader_ExitOnly(const char *title, PageCommand callback);
typedef const char *(*PageStringCallback)(GuiObject *obj, const void *data);
void PAGE_ShowHeader_SetLabel(PageStringCallback callback, const void *data);
void PAGE_RemoveHeader();
void PAGE_CreateCancelButton(uint16_t x, uint16_t y, PageCommand callback);
void PAGE_CreateOkButton(uint16_t x, uint16_t y, PageCommand callback);
// A page showing a sub-screen of its own is modal: Left and Right stay on it.
uint8_t PAGE_SetModal(uint8_t modal);
uint8_t PAGE_GetModal();
// A sub-screen, dialog or keyboard is up: nothing may change the page.
bool PAGE_IsModal();
// Whether a warning can be shown now: not before the pages run, nor on the
// Welcome page, whose objects go when it hands over to the main page.
bool PAGE_ShowsWarnings();
// A handler that gets the page keys in place of the menus.
void PAGE_SetActionCB(ButtonCallback callback);
// The translated name of a page; "None" for page 0 (as a quick page), empty
// past the last page.
const char *PAGE_GetName(unsigned page);
// The translated name of a page as its title shows it.
const char *PAGE_GetTitle(unsigned page);
unsigned PAGE_GetID();
unsigned PAGE_GetStartPage();
unsigned PAGE_GetNumPages();
// Whether a page may be a quick page or a menu target of the current model.
bool PAGE_IsValid(unsigned page);
// The translation of a format text when it has the same conversions in the
// same order, else the text itself: a translation file cannot make a
// format read arguments that are not there.
const char *PAGE_TrFormat(const char *format);
// False, with the reason in buf, when the protocol has no telemetry or has
// it off.
bool PAGE_TelemStateCheck(char *buf, size_t len);
// Ends a range test before anything is saved: the range test page is
// opened again.
void PAGE_Test();
// Opens the telemetry monitor for a sounding alarm (not over the telemetry
// configuration page).
void PAGE_ShowTelemetryAlarm();
