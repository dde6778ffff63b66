/*
 * Edits the model's timers and, on a second page, the count of a permanent timer. On the first
 * page the widgets carry the timer's index in the data pointer, and the selectors' text callbacks
 * both step a setting and return its text; TIMERPAGE_Show fits the visible rows to the timer's
 * kind. "Set to" leaves the timer in chosen_timer, and PAGE_SetTimerInit copies it to tp. There
 * Add and Set only work out tp.result, which the exit button then writes to the timer and the
 * model.
 */
#include "pages/timer_page.h"

#include <iterator>

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "controls/value_step.h"
#include "mixer/mixer_standard.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/timer.h"

namespace {

// cols and set lie in one union, so the two pages' objects share memory and only one page's may be
// in use at a time.
TimerColumnObjects (&cols)[NUM_TIMERS] = gui_objs.u.timer.timer;
SetTimerObjects &set = gui_objs.u.timer.set;
TimerPageState &tp = pagemem.timer;

constexpr unsigned PAGE_SETTIMER = 18, PAGE_TIMERS = 3;
// The X arrays are indexed by column, left then right, and TOP_Y by upper or lower place, which
// gives room for four timers.
constexpr uint16_t LABEL_X[2] = {30, 270}, SELECT_X[2] = {130, 343}, TOP_Y[2] = {48, 148};
constexpr uint16_t ROW_H = 20, LABEL_H = 18;
constexpr unsigned ROW_KIND = 0, ROW_SRC = 1, ROW_RESET = 2, ROW_START = 3;
constexpr int MAX_START = 5940;
constexpr int32_t MAX_PERMANENT = 360000000; // 100 hours

// The timer a "Set to" button chose, for the page it opens.
uint8_t chosen_timer;

unsigned timer_of(const void *data) {
    return (unsigned)reinterpret_cast<intptr_t>(data);
}
void *as_data(unsigned timer) {
    return reinterpret_cast<void *>(intptr_t(timer));
}

TimerDef &def(unsigned timer) {
    return Model.timers[timer];
}

bool proportional(unsigned kind) {
    return kind == TIMERKIND_STOPWATCH_PROP || kind == TIMERKIND_COUNTDOWN_PROP;
}
bool countdown(unsigned kind) {
    return kind == TIMERKIND_COUNTDOWN || kind == TIMERKIND_COUNTDOWN_PROP;
}
bool standard_heli() {
    return Model.mixermode == MIXERMODE_STANDARD && Model.type == MODELTYPE_HELI;
}

const char *label_text(GuiObject *obj, const void *data) {
    unsigned timer = timer_of(data);
    // The data pointer already carries the timer, so the row comes from the label's place in its
    // array. This needs obj to be the address of the GuiLabel itself.
    unsigned row = (unsigned)(reinterpret_cast<GuiLabel *>(obj) - cols[timer].label);
    unsigned kind = def(timer).kind;
    switch (row) {
    case ROW_KIND: return TIMER_Name(tempstring, TEMPSTRING_SIZE, timer);
    case ROW_SRC: return proportional(kind) ? _tr("Control") : _tr("Switch");
    case ROW_RESET: return kind == TIMERKIND_PERMANENT ? _tr("Reset") : _tr("Reset sw");
    default: return _tr("Start");
    }
}

const char *kind_text(GuiObject *, int dir, void *data) {
    unsigned timer = timer_of(data);
    bool changed = false;
    def(timer).kind = (TimerKind)GUI_TextSelectHelper((int)def(timer).kind, 0, NUM_TIMER_KINDS - 1,
                                                      dir, 1, 1, &changed);
    if (changed) {
        // The count restarts under the new kind, and the column is laid out again because the kind
        // decides which rows are visible.
        TIMER_Reset(timer);
        TIMERPAGE_Show(timer);
    }
    return _tr(TIMER_KindName(def(timer).kind));
}

void kind_press(GuiObject *obj, void *data) {
    unsigned timer = timer_of(data);
    // Cycles through the kinds, wrapping from the last to the first. A press returns no text, so
    // the box has to be redrawn explicitly below.
    def(timer).kind = (TimerKind)((def(timer).kind + 1) % NUM_TIMER_KINDS);
    TIMER_Reset(timer);
    TIMERPAGE_Show(timer);
    _GUI_Redraw(obj);
}

const char *source_text(uint8_t src) {
    return INPUT_SourceName(tempstring, TEMPSTRING_SIZE, src);
}

// With the standard mixer on a helicopter a timer runs on the throttle
// channel or not at all.
uint8_t step_source(uint8_t src, int dir, bool *changed) {
    if (!standard_heli()) return INPUT_SelectSource(src, dir, changed);
    uint8_t throttle = (uint8_t)(SRC_CH1 + mapped_std_channels.throttle);
    // Up picks the throttle and down picks none; a dir of 0 keeps whatever is stored, even another
    // source. Stepping up with the throttle already chosen reports no change.
    uint8_t next = dir > 0 ? throttle : dir < 0 ? 0 : src;
    *changed = next != src;
    return next;
}

// A new source or reset source starts the timer afresh.
const char *stepped(uint8_t &src, uint8_t next, bool changed, unsigned timer) {
    src = next;
    if (changed) TIMER_Reset(timer);
    return source_text(src);
}

const char *src_text(GuiObject *, int dir, void *data) {
    uint8_t &src = def(timer_of(data)).src;
    bool changed = false;
    return stepped(src, step_source(src, dir, &changed), changed, timer_of(data));
}

const char *resetsrc_text(GuiObject *, int dir, void *data) {
    uint8_t &src = def(timer_of(data)).resetsrc;
    bool changed = false;
    return stepped(src, INPUT_SelectSource(src, dir, &changed), changed, timer_of(data));
}

void invert(uint8_t &src, GuiObject *obj, unsigned timer) {
    // Source 0 is no source: there is nothing to invert, and the timer is not reset.
    if (!src) return;
    src = INPUT_SetInverted(src, !INPUT_IsInverted(src));
    TIMER_Reset(timer);
    _GUI_Redraw(obj);
}
void src_press(GuiObject *obj, void *data) {
    // On a helicopter with the standard mixer, presses and moved controls are ignored, as
    // step_source offers just the throttle or none there.
    if (!standard_heli()) invert(def(timer_of(data)).src, obj, timer_of(data));
}
void resetsrc_press(GuiObject *obj, void *data) {
    invert(def(timer_of(data)).resetsrc, obj, timer_of(data));
}

// A control moved while the selector is selected becomes its source.
void take_input(uint8_t &src, GuiObject *obj, int source, unsigned timer) {
    bool changed = false;
    src = INPUT_SelectInput(src, (unsigned)source, &changed);
    // An input that leaves the source as it was must not reset a running timer.
    if (!changed) return;
    TIMER_Reset(timer);
    _GUI_Redraw(obj);
}
void src_input(GuiObject *obj, int source, int, void *data) {
    if (!standard_heli()) take_input(def(timer_of(data)).src, obj, source, timer_of(data));
}
void resetsrc_input(GuiObject *obj, int source, int, void *data) {
    take_input(def(timer_of(data)).resetsrc, obj, source, timer_of(data));
}

const char *start_text(GuiObject *, int dir, void *data) {
    TimerDef &t = def(timer_of(data));
    // Held in seconds, up to 99 minutes, and stepped by 5 or 30. The text is made from
    // milliseconds, so 90 is passed on as 90000.
    t.start_time = (uint16_t)GUI_TextSelectHelper(t.start_time, 0, MAX_START, dir, 5, 30, nullptr);
    return TIMER_SetString(tempstring, TEMPSTRING_SIZE, t.start_time * 1000);
}

const char *permanent_text(GuiObject *, const void *data) {
    return TIMER_SetString(tempstring, TEMPSTRING_SIZE, def(timer_of(data)).val);
}

void reset_press(GuiObject *obj, const void *data) {
    PAGE_ShowResetPermTimerDialog(obj, timer_of(data));
}

const char *set_to_text(GuiObject *, const void *) {
    return _tr("Set to");
}

void set_to_press(GuiObject *, const void *data) {
    chosen_timer = (uint8_t)timer_of(data);
    PAGE_ChangeByID(PAGE_SETTIMER);
}

void show(GuiObject *obj, bool shown) {
    // The two flags change together, so that a hidden widget cannot be selected.
    GUI_SetHidden(obj, !shown);
    GUI_SetSelectable(obj, shown);
}

// ---- Set permanent timer ----

int32_t entered() {
    // In milliseconds. The largest entry, 99:59:59, gives 356400000 + 3540000 + 59000 = 359999000,
    // which fits an int32_t and stays below MAX_PERMANENT.
    return tp.hms[0] * 3600000 + tp.hms[1] * 60000 + tp.hms[2] * 1000;
}

const char *ms_text(GuiObject *, const void *data) {
    return TIMER_SetString(tempstring, TEMPSTRING_SIZE, *static_cast<const int32_t *>(data));
}
const char *actual_text(GuiObject *, const void *) {
    return TIMER_SetString(tempstring, TEMPSTRING_SIZE, TIMER_GetValue(tp.timer));
}
const char *entered_text(GuiObject *, const void *) {
    return TIMER_SetString(tempstring, TEMPSTRING_SIZE, entered());
}

const char *hms_text(GuiObject *, int dir, void *data) {
    // The data is a field's index here, not a timer: 0 for hours up to 99, 1 and 2 for minutes and
    // seconds up to 59.
    unsigned i = timer_of(data);
    bool changed = false;
    tp.hms[i] = (uint8_t)GUI_TextSelectHelper(tp.hms[i], 0, i == 0 ? 99 : 59, dir, 1, 10, &changed);
    if (changed) _GUI_Redraw(&set.entered.header);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", tp.hms[i]);
    return tempstring;
}

// Past 100 hours the count starts again from zero.
void set_result(int64_t value) {
    // Exactly 360000000 is still kept; one millisecond more gives 0. The value arrives as int64_t,
    // so a sum with a large count cannot overflow before this test.
    tp.result = value > MAX_PERMANENT ? 0 : (int32_t)value;
    _GUI_Redraw(&set.result.header);
}
void add_press(GuiObject *, const void *) {
    // Adds to the timer's count at the moment of the press, not to the last result, so pressing
    // twice does not add the entry twice.
    set_result((int64_t)entered() + TIMER_GetValue(tp.timer));
}
void set_press(GuiObject *, const void *) {
    set_result(entered());
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void leave_set_timer(GuiObject *, const void *) {
    // The timer service and the model each hold the count, so both are written before the page
    // changes.
    TIMER_SetValue(tp.timer, tp.result);
    def(tp.timer).val = tp.result;
    PAGE_ChangeByID(PAGE_TIMERS);
}

} // namespace

void TIMERPAGE_Show(unsigned timer) {
    if (timer >= NUM_TIMERS) return;
    TimerColumnObjects &c = cols[timer];
    unsigned kind = def(timer).kind;
    bool permanent = kind == TIMERKIND_PERMANENT;
    bool reset_sw = !permanent && Model.mixermode != MIXERMODE_STANDARD;
    // reset and resetsrc share one place on the screen, as do set_to and start. The conditions of
    // each pair exclude each other: a permanent timer gets no reset switch, and no kind is both
    // permanent and a countdown. A change here must keep that, or two widgets overlap.
    show(&c.reset.header, permanent);
    show(&c.set_to.header, permanent);
    show(&c.resetsrc.header, reset_sw);
    show(&c.start.header, countdown(kind));
    GUI_SetHidden(&c.label[ROW_RESET].header, !(permanent || reset_sw));
    GUI_SetHidden(&c.label[ROW_START].header, !countdown(kind));
    _GUI_Redraw(&c.label[ROW_SRC].header);
    _GUI_Redraw(&c.label[ROW_RESET].header);
}

void PAGE_TimerInit(int) {
    PAGE_ShowModelPageHeader(PAGE_TIMERS);
    // Sized labels, so that a hidden one is erased.
    LabelStyle left = Display.font[DEFAULT_FONT];
    left.style = LABEL_LEFT;
    for (unsigned t = 0; t < NUM_TIMERS; t++) {
        TimerColumnObjects &c = cols[t];
        // Timers fill the left column first: 0 and 1 are upper and lower left, 2 and 3 upper and
        // lower right. Timer 2 thus starts at y 48 with its labels at x 270.
        unsigned side = t / 2;
        uint16_t y = TOP_Y[t % 2], lx = LABEL_X[side], sx = SELECT_X[side];
        void *data = as_data(t);
        for (unsigned r = 0; r < TIMER_PAGE_ROWS; r++)
            GUI_CreateLabelBox(&c.label[r], lx, (uint16_t)(y + ROW_H * r), (uint16_t)(sx - lx - 4),
                               LABEL_H, &left, label_text, nullptr, data);
        GUI_CreateTextSelect(&c.kind, sx, y, TEXTSELECT_96, kind_press, kind_text, data);
        GUI_CreateTextSource(&c.src, sx, (uint16_t)(y + ROW_H), TEXTSELECT_96, src_press, src_text,
                             src_input, data);
        uint16_t reset_y = (uint16_t)(y + ROW_H * ROW_RESET), start_y = (uint16_t)(y + ROW_H * 3);
        GUI_CreateTextSource(&c.resetsrc, sx, reset_y, TEXTSELECT_96, resetsrc_press, resetsrc_text,
                             resetsrc_input, data);
        GUI_CreateButton(&c.reset, sx, reset_y, BUTTON_96, permanent_text, reset_press, data);
        GUI_CreateTextSelect(&c.start, sx, start_y, TEXTSELECT_96, nullptr, start_text, data);
        GUI_CreateButton(&c.set_to, sx, start_y, BUTTON_96, set_to_text, set_to_press, data);
        // Comes last because it hides and shows the widgets created above.
        TIMERPAGE_Show(t);
    }
}

// A permanent timer's count keeps moving while the page is open.
void PAGE_TimerEvent() {
    for (unsigned t = 0; t < NUM_TIMERS; t++)
        if (def(t).kind == TIMERKIND_PERMANENT) _GUI_Redraw(&cols[t].reset.header);
}

void PAGE_SetTimerInit(int) {
    tp = {};
    // The timer comes from chosen_timer, with 0 standing in for an index out of range; the
    // function's argument is not used.
    tp.timer = chosen_timer < NUM_TIMERS ? chosen_timer : 0;
    // Leaving without pressing Add or Set stores the count read here.
    tp.result = TIMER_GetValue(tp.timer);
    PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(PAGE_SETTIMER), leave_set_timer);
    const LabelStyle *style = &Display.font[DEFAULT_FONT];
    const LabelStyle *big = &Display.font[BIGBOX_FONT];
    constexpr const char *captions[] = {_tr_noop("actual value"), _tr_noop("value to add or set"),
                                        _tr_noop("resulting value")};
    constexpr uint16_t value_y[] = {56, 132, 234};
    // The array is local, but the pointers handed over are to string literals, which outlive this
    // function. fixed_text translates them when the label is drawn.
    for (unsigned i = 0; i < std::size(captions); i++)
        GUI_CreateLabelBox(&set.caption[i], 110, (uint16_t)(value_y[i] - 16), 0, 0, style,
                           fixed_text, nullptr, captions[i]);
    GUI_CreateLabelBox(&set.actual, 110, 56, 128, 30, big, actual_text, nullptr, nullptr);
    GUI_CreateLabelBox(&set.entered, 110, 132, 128, 30, big, entered_text, nullptr, nullptr);
    // The label is given the address of tp.result, so set_result only has to store a new value and
    // ask for a redraw.
    GUI_CreateLabelBox(&set.result, 110, 234, 128, 30, big, ms_text, nullptr, &tp.result);
    constexpr const char *units[] = {_tr_noop("Hour"), _tr_noop("Minute"), _tr_noop("Second")};
    for (unsigned i = 0; i < 3; i++) {
        uint16_t y = (uint16_t)(132 + 20 * i);
        GUI_CreateLabelBox(&set.unit[i], 256, y, 0, 0, style, fixed_text, nullptr, units[i]);
        GUI_CreateTextSelect(&set.hms[i], 320, y, TEXTSELECT_64, nullptr, hms_text, as_data(i));
    }
    GUI_CreateButton(&set.add, 110, 172, BUTTON_64, fixed_text, add_press, _tr_noop("Add"));
    GUI_CreateButton(&set.set, 174, 172, BUTTON_64, fixed_text, set_press, _tr_noop("Set"));
}
