#include "pages/dialogs.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "config/model_file.h"
#include "controls/inputs.h"
#include "gui/dialog.h"
#include "gui/label.h"
#include "mixer/model.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/crc.h"
#include "platform/lcd.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "protocol/protocol.h"
#include "protocol/safety.h"
#include "services/timer.h"

namespace {

constexpr uint16_t DIALOG_X = 90, DIALOG_Y = 58, DIALOG_W = 300, DIALOG_H = 188;
constexpr size_t TEXT_LEN = 256, TITLE_LEN = 48;
constexpr int MAX_SAFETY_LINES = 5, MAX_WAITING = 4;
const char *const STANDARD_TEMPLATE = "heli_std.ini";

enum class Kind : uint8_t { Warning, Safety, Binding, StandardMixer, PermanentTimer };

struct Warning {
    char title[TITLE_LEN];
    char text[TEXT_LEN];
};

struct DialogState {
    Kind kind; // of the dialog shown
    char title[TITLE_LEN];
    char text[TEXT_LEN]; // the message shown
    uint32_t crc;        // of the message as last drawn
    GuiObject *redraw;   // a question's object to redraw on OK
    unsigned timer;
    SafetyMask under_test = SafetyMask().set(); // safety entries not excused
    SafetyMask listed;                          // the entries the safety dialog lists
    bool binding_waits;                         // asked for while another dialog was up
    Warning waiting[MAX_WAITING];
    int num_waiting;
} st;

GuiDialog *dialog() {
    return &gui_objs.dialog;
}

bool shown() {
    return objDIALOG == &dialog()->header && (dialog()->header.flags & GUI_USED);
}

bool shown_as(Kind kind) {
    return shown() && st.kind == kind;
}

const char *message(GuiObject *, void *) {
    return st.text;
}

// The dialog is widened (about the middle) for a message line that would
// not fit.
void open(Kind kind, const char *title, DialogType buttons, DialogCallback done) {
    st.kind = kind;
    strlcpy_whole(st.title, title, sizeof(st.title));
    st.crc = Crc(st.text, strlen(st.text));
    uint16_t tw, th;
    GUI_TextSize(st.text, GUI_StyleFont(&Display.font[DIALOGBODY_FONT]), &tw, &th);
    // The margin on both sides, and a pixel more each for the frame.
    int w = std::clamp(tw + 2 * (DIALOG_TEXT_MARGIN + 1), (int)DIALOG_W, LCD_WIDTH - 4);
    GUI_CreateDialog(dialog(), w == DIALOG_W ? DIALOG_X : (uint16_t)((LCD_WIDTH - w) / 2), DIALOG_Y,
                     (uint16_t)w, DIALOG_H, st.title, message, done, buttons, nullptr);
}

// A message rebuilt in st.text shows when it differs from the one drawn.
void redraw_if_changed() {
    uint32_t crc = Crc(st.text, strlen(st.text));
    if (crc == st.crc) return;
    st.crc = crc;
    _GUI_Redraw(&dialog()->header);
}

void nothing_more(uint8_t, void *) {}

void show_warning(const char *title, const char *text) {
    strlcpy_whole(st.text, text, sizeof(st.text));
    open(Kind::Warning, title, dtOk, nothing_more);
}

// ---- safety ----

void confirm_safety() {
    st.under_test.set();
    PROTOCOL_Init(1);
}

SafetyMask unsafe_now() {
    return PROTOCOL_CheckSafe() & st.under_test;
}

// Adds to a text as far as it goes. The format may be a translation
// (checked by PAGE_TrFormat).
void append(char *buf, size_t size, const char *fmt, ...) {
    size_t used = strlen(buf);
    va_list ap;
    va_start(ap, fmt);
    tfp_vsnprintf(buf + used, size - used, fmt, ap);
    va_end(ap);
}

void compose_safety(const SafetyMask &unsafe) {
    st.listed.reset();
    st.text[0] = '\0';
    int lines = 0;
    for (unsigned k = 0; k < unsafe.size() && lines < MAX_SAFETY_LINES; k++) {
        if (!unsafe[k]) continue;
        char name[32];
        INPUT_SourceName(name, sizeof(name), PROTOCOL_SafetySource(k));
        append(st.text, sizeof(st.text), "%s", name);
        append(st.text, sizeof(st.text), PAGE_TrFormat(_tr_noop(" is %d%%, safe value = %d%%\n")),
               PROTOCOL_SafetyPercent(k), PROTOCOL_SafeValue(k));
        st.listed[k] = true;
        lines++;
    }
}

// OK excuses the entries listed; once nothing unsafe is left the protocol
// starts.
void safety_done(uint8_t state, void *) {
    if (!state) return;
    st.under_test &= ~st.listed;
    if (unsafe_now().none()) confirm_safety();
}

// ---- binding ----

void compose_binding() {
    strlcpy_whole(st.text,
                  _tr("Binding is in progress...\nMake sure model is on!\n\nPressing OK will NOT "
                      "cancel binding procedure\nbut will allow full control of Tx."),
                  sizeof(st.text));
    int32_t left = PROTOCOL_Binding();
    if (left != -1)
        append(st.text, sizeof(st.text),
               PAGE_TrFormat(_tr_noop("\n\nBinding will end in %d seconds...")),
               (int)(left / 1000));
}

// ---- questions ----

void standard_mixer_done(uint8_t state, void *) {
    if (!state) return;
    PAGE_RemoveHeader();
    if (!CONFIG_ReadTemplate(STANDARD_TEMPLATE))
        PAGE_ShowWarning(_tr("Standard Mixer"),
                         _tr("The standard mixer template\ncould not be read."));
    if (st.redraw) _GUI_Redraw(st.redraw);
}

void permanent_timer_done(uint8_t state, void *) {
    if (!state) return;
    TIMER_SetValue(st.timer, 0);
    TIMER_Init();
    if (st.redraw) _GUI_Redraw(st.redraw);
}

} // namespace

void PAGE_ShowSafetyDialog() {
    // A request queued before OK started the protocol has nothing left to
    // ask; opening on it would ask again and restart the protocol.
    if (!PROTOCOL_WaitingForSafe()) return;
    SafetyMask unsafe = unsafe_now();
    if (shown_as(Kind::Safety)) {
        if (unsafe.none()) {
            DialogClose(dialog(), 0);
            confirm_safety();
            return;
        }
        compose_safety(unsafe);
        redraw_if_changed();
        return;
    }
    // Safe by now: no box to show.
    if (unsafe.none()) {
        confirm_safety();
        return;
    }
    if (objDIALOG) return; // comes back once that one is closed
    compose_safety(unsafe);
    open(Kind::Safety, _tr("Safety"), dtOk, safety_done);
}

void PAGE_ShowBindingDialog(int update_only) {
    bool showing = shown_as(Kind::Binding);
    if (update_only && !showing && !st.binding_waits) return;
    compose_binding();
    if (showing) {
        redraw_if_changed();
        return;
    }
    // Behind another dialog it opens with one of the updates that follow.
    st.binding_waits = objDIALOG != nullptr;
    if (st.binding_waits) return;
    open(Kind::Binding, Model.name[0] ? Model.name : _tr("Binding"), dtOk, nothing_more);
}

void PAGE_CloseBindingDialog() {
    st.binding_waits = false;
    if (shown_as(Kind::Binding)) DialogClose(dialog(), 0);
}

void PAGE_ShowWarning(const char *title, const char *text) {
    if (!objDIALOG && !st.num_waiting && PAGE_ShowsWarnings()) {
        show_warning(title, text);
        return;
    }
    // Another dialog is up, or no page that keeps one (start-up, Welcome):
    // this one waits (the oldest goes when too many wait, so that the
    // latest, often the most urgent, shows).
    if (st.num_waiting == MAX_WAITING) {
        memmove(&st.waiting[0], &st.waiting[1], sizeof(Warning) * (MAX_WAITING - 1));
        st.num_waiting--;
    }
    Warning &w = st.waiting[st.num_waiting++];
    strlcpy_whole(w.title, title, sizeof(w.title));
    strlcpy_whole(w.text, text, sizeof(w.text));
}

void PAGE_ShowLowBattDialog() {
    PAGE_ShowWarning(_tr("Low Battery"),
                     _tr("Critical battery level detected.\nSettings have been saved.\nAny future "
                         "configuration settings\nwill NOT be saved.\n\nChange batteries now!"));
}

void PAGE_ShowModuleDialog(const char *const *missing) {
    char text[TEXT_LEN];
    strlcpy_whole(text, _tr("Missing Modules:\n"), sizeof(text));
    for (unsigned m = 0; m < NUM_MODULES; m++)
        if (missing[m]) append(text, sizeof(text), "%s\n", missing[m]);
    PAGE_ShowWarning(_tr("Module Error"), text);
}

void PAGE_ShowInvalidStandardMixerDialog(GuiObject *redraw) {
    if (objDIALOG) return;
    st.redraw = redraw;
    strlcpy_whole(st.text, _tr("Model needs to be reset\nin order to switch to the standard mixer"),
                  sizeof(st.text));
    open(Kind::StandardMixer, _tr("Standard Mixer"), dtOkCancel, standard_mixer_done);
}

void PAGE_ShowResetPermTimerDialog(GuiObject *redraw, unsigned timer) {
    if (objDIALOG) return;
    st.redraw = redraw;
    st.timer = timer;
    st.text[0] = '\0';
    append(st.text, sizeof(st.text),
           PAGE_TrFormat(_tr_noop("Do you really want\nto reset the\n permanent timer %d?")),
           (int)timer + 1);
    open(Kind::PermanentTimer, _tr("Reset Permanent Timer?"), dtOkCancel, permanent_timer_done);
}

void PAGE_ResetDialogs() {
    st = {};
}

int PAGE_DialogVisible() {
    return shown() || st.num_waiting > 0;
}

void PAGE_ShowWaitingWarning() {
    if (objDIALOG || !st.num_waiting || !PAGE_ShowsWarnings()) return;
    Warning w = st.waiting[0];
    st.num_waiting--;
    memmove(&st.waiting[0], &st.waiting[1], sizeof(Warning) * (size_t)st.num_waiting);
    show_warning(w.title, w.text);
}
