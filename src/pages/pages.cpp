/*
 * Moves the user between pages and supplies the parts that pages share. A page change runs the old
 * page's exit, clears the screen and runs the new page's init, all found by page number in one
 * table. Header icons, page keys and long-press shortcuts end in the same few functions, which
 * choose the next page from the menu table or the model's quick pages. A single static record
 * holds the open page, the menu in use, the modal mark and the shortcuts. PAGE_Init must come
 * first, since it registers the keys; after that PAGE_Event shows pending notices before it runs
 * the page's own event.
 */
#include "pages/pages.h"

#include <cstring>
#include <iterator>

#include "config/display.h"
#include "config/hardware.h"
#include "config/language.h"
#include "config/layout.h"
#include "controls/inputs.h"
#include "gui/label.h"
#include "mixer/model.h"
#include "pages/datalog_page.h"
#include "pages/main_layout_page.h"
#include "pages/main_page.h"
#include "pages/mixer_page.h"
#include "pages/model_page.h"
#include "pages/monitor_pages.h"
#include "pages/page_objects.h"
#include "pages/range_page.h"
#include "pages/rtc_page.h"
#include "pages/scanner_page.h"
#include "pages/splash_page.h"
#include "pages/standard/std_pages.h"
#include "pages/telem_config_page.h"
#include "pages/telem_pages.h"
#include "pages/timer_page.h"
#include "pages/trim_page.h"
#include "pages/tx_config_page.h"
#include "pages/usb_page.h"
#include "platform/notice.h"
#include "platform/printf.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

// Init is called without a test, so every page number needs a row that has one. Event and exit may
// be null and are tested before the call.
struct PageEntry {
    void (*init)(int);
    void (*event)();
    void (*exit)();
};

// By page number (the layout model names the pages).
constexpr PageEntry pages[PAGE_COUNT] = {
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit},
    {PAGE_MixerInit, PAGE_MixerEvent, PAGE_MixerExit},
    {PAGE_ModelInit, PAGE_ModelEvent, nullptr},
    {PAGE_TimerInit, PAGE_TimerEvent, nullptr},
    {PAGE_TelemconfigInit, nullptr, nullptr},
    {PAGE_TrimInit, nullptr, nullptr},
    {PAGE_DatalogInit, PAGE_DatalogEvent, nullptr},
    {PAGE_MainLayoutInit, nullptr, PAGE_MainLayoutExit},
    {PAGE_TxConfigureInit, PAGE_TxConfigureEvent, PAGE_TxConfigureExit},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr},
    {PAGE_RangeInit, nullptr, PAGE_RangeExit},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGE_InputtestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGE_ButtontestInit, PAGE_ChantestEvent, PAGE_ChantestExit},
    {PAGE_ScannerInit, PAGE_ScannerEvent, PAGE_ScannerExit},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit},
    {PAGE_RTCInit, PAGE_RTCEvent, nullptr},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit},
    {PAGE_SetTimerInit, nullptr, nullptr},
    {PAGE_ModelMenuInit, nullptr, PAGE_ModelMenuExit},
    {PAGE_ReverseInit, nullptr, nullptr},
    {PAGE_DrExpInit, PAGE_DrExpCurvesEvent, nullptr},
    {PAGE_SubtrimInit, nullptr, nullptr},
    {PAGE_TravelAdjInit, nullptr, nullptr},
    {PAGE_ThroCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGE_PitCurvesInit, PAGE_CurvesEvent, nullptr},
    {PAGE_ThroHoldInit, nullptr, nullptr},
    {PAGE_GyroSenseInit, nullptr, nullptr},
    {PAGE_SwashInit, nullptr, nullptr},
    {PAGE_FailSafeInit, nullptr, nullptr},
    {PAGE_SwitchAssignInit, nullptr, nullptr},
};

// Rows of one section must stay next to each other, because PAGE_Change looks only at the
// neighbouring row to decide whether the menu goes on or wraps.
struct GroupEntry {
    int8_t section;
    uint8_t page;
};

// The menus in their order; the last row ends the table.
constexpr GroupEntry groups[] = {
    {SECTION_MAIN, PAGE_MAIN},
    {SECTION_MODEL, 1},
    {SECTION_MODEL, 2},
    {SECTION_MODEL, 3},
    {SECTION_MODEL, 4},
    {SECTION_MODEL, 5},
    {SECTION_MODEL, 6},
    {SECTION_MODEL, 7},
    {SECTION_TX, 8},
    {SECTION_TX, 9},
    {SECTION_TX, 11},
    {SECTION_TX, 12},
    {SECTION_TX, 13},
    {SECTION_TX, 14},
    {SECTION_TX, 10},
    {SECTION_TX, 15},
    {SECTION_STDMODEL, PAGE_MODELMENU},
    {-1, PAGE_SPLASH},
};
// Leaves out the end row, so a search for PAGE_SPLASH finds nothing and gives -1.
constexpr int NUM_GROUP_ROWS = (int)std::size(groups) - 1;

constexpr uint32_t KEY_LEFT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_UP = INPUT_KeyBit(BUT_UP), KEY_ENTER = INPUT_KeyBit(BUT_ENTER),
                   KEY_EXIT = INPUT_KeyBit(BUT_EXIT);

constexpr ImageMap EXIT_ICON = {"media/exit.bmp", 32, 31, 0, 0},
                   PREV_ICON = {"media/prevpage.bmp", 32, 31, 0, 0},
                   NEXT_ICON = {"media/nextpage.bmp", 32, 31, 0, 0};
constexpr uint16_t TITLE_X = 40, TITLE_Y = 10, PREV_X = 416, NEXT_X = 448;

struct Shortcut {
    PageCommand cmd;
    const void *data;
};

// A page change empties the two shortcuts but leaves modal and action_cb alone, so whoever sets
// those must also take them back.
struct PageState {
    uint8_t cur_page;
    int8_t cur_section;
    uint8_t modal;
    ButtonCallback action_cb;
    Shortcut enter, exit; // long presses of Enter and Exit
    ButtonAction button_action;
    bool started; // PAGE_Init has run
} state;

// Carries a small number in the pointer itself. The callbacks cast it back or test it for null; it
// must not be dereferenced.
const void *as_data(intptr_t value) {
    return reinterpret_cast<const void *>(value);
}

bool standard_mixer() {
    return Model.mixermode == MIXERMODE_STANDARD;
}

// The open page's row in the menus, or -1.
int group_row(unsigned page) {
    for (int i = 0; i < NUM_GROUP_ROWS; i++)
        if (groups[i].page == page) return i;
    return -1;
}

int first_row_of(int8_t section) {
    for (int i = 0; i < NUM_GROUP_ROWS; i++)
        if (groups[i].section == section) return i;
    return -1;
}

// Does not stop at the first match, so the last one wins: SECTION_TX gives the row of page 15.
int last_row_of(int8_t section) {
    int last = -1;
    for (int i = 0; i < NUM_GROUP_ROWS; i++)
        if (groups[i].section == section) last = i;
    return last;
}

// A slot holding 0 counts as empty; the main page needs no slot, being part of the ring anyway.
bool any_quick_page() {
    for (uint8_t page : Model.layout.quickpage)
        if (page) return true;
    return false;
}

// The header icons: back to the main page, or a step through the menu (or
// the quick pages on the main page).
void changepage_cb(GuiObject *, const void *data) {
    intptr_t direction = reinterpret_cast<intptr_t>(data);
    if (direction == 0)
        PAGE_SetSection(SECTION_MAIN);
    else if (state.cur_section != SECTION_MAIN)
        PAGE_Change((int)direction);
    else
        PAGE_ChangeQuick((int)direction);
}

// Gets the same data as the button's command: 0 arrives as null and reads Cancel, 1 reads Ok.
const char *okcancelstr_cb(GuiObject *, const void *data) {
    return data ? _tr("Ok") : _tr("Cancel");
}

// The screen goes before the command runs, so that it may build another.
bool run_shortcut(const Shortcut &shortcut) {
    if (!shortcut.cmd) return false;
    // The copy is needed because the reference points at state.enter or state.exit, which
    // PAGE_RemoveAllObjects empties; the call would then go through a null pointer.
    Shortcut s = shortcut;
    PAGE_RemoveAllObjects();
    s.cmd(nullptr, s.data);
    return true;
}

// The telemetry monitor's actions come on top of the usual handling, so the same key event still
// goes on below. Next, a set action_cb takes the event whole. Only without one do long presses run
// the shortcuts and short presses step through the pages.
unsigned page_change_cb(uint32_t buttons, uint8_t flags, void *data) {
    if (state.cur_page == PAGE_TELEMMONITOR) {
        if ((buttons & (KEY_ENTER | KEY_EXIT)) && (flags & BTN_PRESS)) TELEMETRY_MuteAlarm();
        if ((buttons & KEY_UP) && (flags & BTN_LONGPRESS)) {
            BUTTON_InterruptLongPress();
            TELEMETRY_ResetValues();
        }
    }
    if (state.action_cb) return state.action_cb(buttons, flags, data);
    if (flags & BTN_LONGPRESS) {
        if (buttons & KEY_ENTER) return run_shortcut(state.enter);
        if (buttons & KEY_EXIT) return run_shortcut(state.exit);
        return 0;
    }
    if (!(flags & BTN_PRESS)) return 0;
    // Asked before the menus: with a quick page set and the main section in use, Left and Right
    // belong to the ring and must not reach PAGE_Change.
    if (PAGE_QuickPage(buttons, flags)) return 1;
    if (buttons & KEY_RIGHT) {
        PAGE_Change(1);
        return 1;
    }
    if (buttons & KEY_LEFT) {
        PAGE_Change(-1);
        return 1;
    }
    return 0;
}

// The next conversion of a format after p (its letter, or '%' for "%%"),
// 0 at the end.
char next_conversion(const char *&p) {
    while (*p && *p != '%') p++;
    if (!*p) return 0;
    // The loop below tests for the end before strchr, because strchr also finds the terminating 0
    // and the scan would run past the text. "%-5.2f" gives 'f'; a lone '%' at the end gives 0.
    p++;
    while (*p && strchr("-+ #0123456789.lh", *p)) p++;
    return *p ? *p++ : 0;
}

void show_module_report(uint32_t missing) {
    // Modules that are not missing keep a null entry: a mask of 1 fills only names[0].
    const char *names[NUM_MODULES] = {};
    for (unsigned m = 0; m < NUM_MODULES; m++)
        if (missing & (1u << m)) names[m] = MODULE_NAME[m];
    PAGE_ShowModuleDialog(names);
}

// The meaning of n.value depends on the kind: a signed number for Binding, a bit mask of modules
// for Modules.
void show(const Notice &n) {
    switch (n.kind) {
    case NoticeKind::Warning: PAGE_ShowWarning(n.title, n.text); break;
    case NoticeKind::TelemetryAlarm:
        // Never over a sub-screen or dialog the user is working in.
        if (!PAGE_IsModal()) PAGE_ShowTelemetryAlarm();
        break;
    case NoticeKind::Safety: PAGE_ShowSafetyDialog(); break;
    case NoticeKind::Binding: PAGE_ShowBindingDialog((int)n.value); break;
    case NoticeKind::BindingDone: PAGE_CloseBindingDialog(); break;
    case NoticeKind::Modules: show_module_report(n.value); break;
    }
}

void create_title(const char *title) {
    GUI_CreateLabelBox(&gui_objs.title, TITLE_X, TITLE_Y, 0, 0, &Display.font[TITLE_FONT], nullptr,
                       nullptr, title);
}

} // namespace

void PAGE_Init() {
    state.cur_page = PAGE_COUNT - 1; // its exit, the first one called, is empty
    state.cur_section = SECTION_MAIN;
    state.modal = 0;
    state.action_cb = nullptr;
    state.started = true;
    GUI_RemoveAllObjects();
    PAGE_ResetDialogs();
    TGLICO_Reset();
    STDPAGES_Reset();
    state.enter = state.exit = {};
    BUTTON_RegisterCallback(&state.button_action,
                            KEY_LEFT | KEY_RIGHT | KEY_UP | KEY_ENTER | KEY_EXIT,
                            BTN_PRESS | BTN_LONGPRESS, page_change_cb, nullptr);
    // Comes last, since the Welcome page's init already works with the state set above. The change
    // is not ignored, because cur_page holds another page by now.
    PAGE_ChangeByID(PAGE_SPLASH);
}

// Exit runs while cur_page and the widgets are still the old page's; cur_page changes before init,
// so PAGE_GetID and PAGE_ShowHeader see the new one. The section stays as it was: a quick page
// opened from the main page keeps SECTION_MAIN, and Left and Right go on stepping the ring.
void PAGE_ChangeByID(unsigned page) {
    if (page == state.cur_page || page >= PAGE_COUNT) return;
    PAGE_Exit();
    state.cur_page = (uint8_t)page;
    PAGE_RemoveAllObjects();
    pages[page].init(0);
}

void PAGE_SetSection(int8_t section) {
    if (section == SECTION_MODEL && standard_mixer()) section = SECTION_STDMODEL;
    int row = first_row_of(section);
    if (row < 0 || groups[row].page == state.cur_page) return;
    state.cur_section = section;
    PAGE_ChangeByID(groups[row].page);
}

// From page 15, Right meets a row of another section and wraps to the first transmitter row, page
// 8; Left from page 8 wraps back to page 15. The main section has one row, so there both
// directions lead to the open page and nothing happens.
void PAGE_Change(int direction) {
    if (PAGE_IsModal()) return;
    unsigned page = state.cur_page;
    int row = group_row(page);
    if (page > PAGE_SPLASH || row < 0 || groups[row].section < 0) return;
    int8_t section = groups[row].section;
    // With the standard mixer these pages are reached from its own model menu, so Left and Right
    // do not walk through them.
    if (section == SECTION_MODEL && standard_mixer()) return;
    int next;
    if (direction > 0)
        next = row + 1 < NUM_GROUP_ROWS && groups[row + 1].section == section
                   ? row + 1
                   : first_row_of(section);
    else
        next = row > 0 && groups[row - 1].section == section ? row - 1 : last_row_of(section);
    PAGE_ChangeByID(groups[next].page);
}

void PAGE_ChangeQuick(int direction) {
    if (PAGE_IsModal()) return;
    const uint8_t *quick = Model.layout.quickpage;
    // Position 0 is the main page and position p is slot p - 1. A page found in no slot counts as
    // position 0, such as a telemetry monitor opened by an alarm.
    int p = 0;
    for (int k = 0; k < NUM_QUICKPAGES; k++)
        if (quick[k] && quick[k] == state.cur_page) {
            p = k + 1;
            break;
        }
    constexpr int RING = NUM_QUICKPAGES + 1;
    // Adding RING - 1 steps back by one without going negative. With four slots and only the
    // second set, Right from the main page tries 1 and stops at 2; Left tries 4 and 3, then stops
    // at 2. Position 0 ends the loop even when no slot is usable.
    do p = (p + (direction > 0 ? 1 : RING - 1)) % RING;
    while (p != 0 && !(quick[p - 1] && PAGE_IsValid(quick[p - 1])));
    PAGE_ChangeByID(p ? quick[p - 1] : PAGE_MAIN);
}

bool PAGE_QuickPage(uint32_t buttons, uint8_t) {
    if (state.cur_section != SECTION_MAIN || !any_quick_page()) return false;
    if (buttons & KEY_RIGHT) {
        PAGE_ChangeQuick(1);
        return true;
    }
    if (buttons & KEY_LEFT) {
        PAGE_ChangeQuick(-1);
        return true;
    }
    return false;
}

void PAGE_Event() {
    PAGE_ShowNotices();
    // Looked up after the notices, because a telemetry alarm among them may have changed the page.
    if (auto event = pages[state.cur_page].event) event();
    // Set once more, as the page's event may have opened or closed a dialog.
    NOTICE_SetScreenBusy(PAGE_DialogVisible());
}

void PAGE_ShowNotices() {
    // Warnings that waited for a dialog come before newer ones.
    PAGE_ShowWaitingWarning();
    Notice n;
    while (NOTICE_Take(&n)) show(n);
    NOTICE_SetScreenBusy(PAGE_DialogVisible());
}

void PAGE_Exit() {
    if (auto exit = pages[state.cur_page].exit) exit();
}

// The shortcuts go even when the screen is already empty, so headers and OK or Cancel buttons must
// be created after this call.
void PAGE_RemoveAllObjects() {
    state.enter = state.exit = {};
    if (GUI_IsEmpty()) return;
    GUI_RemoveAllObjects();
    // Zeroed only once the toolkit has let go of the widgets. The cleared flags also tell the
    // header functions that no title or icon exists.
    memset(&gui_objs, 0, sizeof(gui_objs));
    // Otherwise a key still held from the old screen could run a shortcut of the new one.
    BUTTON_InterruptLongPress();
}

void PAGE_ShowHeader(const char *title) {
    GUI_CreateIcon(&gui_objs.exit, 0, 0, &EXIT_ICON, changepage_cb, as_data(0));
    if (title) create_title(title);
    GUI_CreateIcon(&gui_objs.previous, PREV_X, 0, &PREV_ICON, changepage_cb, as_data(-1));
    GUI_SetSelectable(&gui_objs.previous.header, false);
    GUI_CreateIcon(&gui_objs.next, NEXT_X, 0, &NEXT_ICON, changepage_cb, as_data(1));
    GUI_SetSelectable(&gui_objs.next.header, false);
    // A long Exit goes back to the main page; on the main page itself it
    // would only clear the screen.
    if (state.cur_page != PAGE_MAIN) state.exit = {changepage_cb, as_data(0)};
}

void PAGE_ShowModelPageHeader(unsigned page) {
    if (standard_mixer())
        STDMIX_ShowHeader(page, -1);
    else
        PAGE_ShowHeader(PAGE_GetTitle(page));
}

// The callback is reached in two ways: from the icon with the screen still up, or from a long
// press with a null object and the screen already cleared. It has to cope with both.
void PAGE_ShowHeader_ExitOnly(const char *title, PageCommand callback) {
    state.enter = {callback, as_data(1)};
    state.exit = {callback, as_data(0)};
    GUI_CreateIcon(&gui_objs.exit, 0, 0, &EXIT_ICON, callback, as_data(0));
    if (title) create_title(title);
}

// The title has a single record, so a label in use is removed before the record is filled again.
void PAGE_ShowHeader_SetLabel(PageStringCallback callback, const void *data) {
    if (gui_objs.title.header.flags & GUI_USED) GUI_RemoveObj(&gui_objs.title.header);
    GUI_CreateLabelBox(&gui_objs.title, TITLE_X, TITLE_Y, 0, 0, &Display.font[TITLE_FONT], callback,
                       nullptr, data);
}

// Removes only the widgets; the long-press shortcuts stay set.
void PAGE_RemoveHeader() {
    for (GuiObject *obj : {&gui_objs.exit.header, &gui_objs.title.header, &gui_objs.previous.header,
                           &gui_objs.next.header})
        if (obj->flags & GUI_USED) GUI_RemoveObj(obj);
}

// Cancel takes the record of the previous-page icon, and OK that of the next-page icon, so a
// screen can have either the arrows or these buttons.
void PAGE_CreateCancelButton(uint16_t x, uint16_t y, PageCommand callback) {
    state.exit = {callback, as_data(0)};
    GUI_CreateButton(&gui_objs.previous, x, y, BUTTON_96x24, okcancelstr_cb, callback, as_data(0));
}

void PAGE_CreateOkButton(uint16_t x, uint16_t y, PageCommand callback) {
    state.enter = {callback, as_data(1)};
    GUI_CreateButton(&gui_objs.next, x, y, BUTTON_48x24, okcancelstr_cb, callback, as_data(1));
}

// Gives back the old mark so that a caller can restore it when its sub-screen closes.
uint8_t PAGE_SetModal(uint8_t modal) {
    uint8_t old = state.modal;
    state.modal = modal;
    return old;
}

uint8_t PAGE_GetModal() {
    return state.modal;
}

bool PAGE_ShowsWarnings() {
    return state.started && state.cur_page != PAGE_SPLASH;
}

bool PAGE_IsModal() {
    return state.modal || GUI_IsModal();
}

// Null gives the keys back to the menus.
void PAGE_SetActionCB(ButtonCallback callback) {
    state.action_cb = callback;
}

const char *PAGE_GetName(unsigned page) {
    return LAYOUT_QuickPageName(page);
}

const char *PAGE_GetTitle(unsigned page) {
    return page < PAGE_COUNT ? _tr(LAYOUT_PageName(page)) : "";
}

unsigned PAGE_GetID() {
    return state.cur_page;
}

unsigned PAGE_GetStartPage() {
    return PAGE_MAIN;
}

unsigned PAGE_GetNumPages() {
    return PAGE_COUNT;
}

// With the standard mixer, every page but the mixer and Welcome pages passes. Otherwise pages from
// 19 up are refused: page 20 is valid for a standard-mixer model only.
bool PAGE_IsValid(unsigned page) {
    if (page >= PAGE_COUNT || page == PAGE_SPLASH) return false;
    if (standard_mixer()) return page != PAGE_MIXER;
    return page < PAGE_MODELMENU;
}

// Walks both texts in step. "%d of %s" against a translation with "%s" first compares 'd' with 's'
// and falls back to the original. A missing or extra conversion meets 0 on one side and does the
// same; "%%" counts too.
const char *PAGE_TrFormat(const char *format) {
    const char *translated = _tr(format);
    for (const char *a = format, *b = translated;;) {
        char ca = next_conversion(a), cb = next_conversion(b);
        if (ca != cb) return format;
        if (!ca) return translated;
    }
}

// Writes buf only when it returns false; any state other than the two named counts as usable.
bool PAGE_TelemStateCheck(char *buf, size_t len) {
    const char *why;
    switch (PROTOCOL_GetTelemetryState()) {
    case PROTO_TELEM_UNSUPPORTED: why = _tr("is not supported"); break;
    case PROTO_TELEM_OFF: why = _tr("is turned off"); break;
    default: return true;
    }
    tfp_snprintf(buf, len, "%s%s%s", _tr("Telemetry"), " ", why);
    return false;
}

// Does the steps of a page change itself, because PAGE_ChangeByID ignores the page that is already
// open.
void PAGE_Test() {
    if (state.cur_page != PAGE_RANGE) return;
    PAGE_Exit();
    PAGE_RemoveAllObjects();
    pages[PAGE_RANGE].init(0);
}

// Does nothing when the monitor is already open, so a repeated alarm does not rebuild the screen.
void PAGE_ShowTelemetryAlarm() {
    if (state.cur_page != PAGE_TELEMCONFIG) PAGE_ChangeByID(PAGE_TELEMMONITOR);
}
