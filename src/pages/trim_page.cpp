/*
 * Shows the model's trims as a scrolling list and opens an edit screen for one of them. In the
 * list the step is changed directly in Model; the edit screen works on a copy in tp.edit, which
 * edit_done stores or drops before it builds the list again. One byte holds either a step size or
 * a switch type, and both selectors go through stepped, which turns that byte into a position in a
 * single order and back.
 */
#include "pages/trim_page.h"

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "controls/value_step.h"
#include "mixer/trim.h"
#include "pages/monitor_pages.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

TrimListObjects &list = gui_objs.u.trim.list;
TrimEditObjects &edit = gui_objs.u.trim.edit;
TrimPageState &tp = pagemem.trim;

constexpr unsigned PAGE_TRIMS = 5;
constexpr uint16_t LIST_X = 84, LIST_Y = 80, LIST_W = 312, LIST_H = 184, ROW_H = 24;
constexpr uint16_t INPUT_X = 84, NEG_X = 148, POS_X = 212, STEP_X = 282, HEADING_Y = 60;
constexpr uint16_t EDIT_LABEL_X = 100, EDIT_SELECT_X = 216, EDIT_ROW_Y = 56, EDIT_ROW_H = 24;
constexpr unsigned SWITCH_STEPS = 4; // the steps that make a trim a switch come first
constexpr int LAST_STEP_POS = SWITCH_STEPS + TRIM_MAX_STEP - 1;

// Selector order: the switch steps first, then 0.1 ... 100.
int step_position(uint8_t step) {
    // The two ranges join without a gap: TRIM_ONOFF is position 0, the last switch step 3, step 1
    // is 4 and TRIM_MAX_STEP is LAST_STEP_POS. step_at is the inverse over these positions, so the
    // two must change together.
    return step >= TRIM_ONOFF ? step - TRIM_ONOFF : step + (int)SWITCH_STEPS - 1;
}
uint8_t step_at(int position) {
    return (uint8_t)(position < (int)SWITCH_STEPS ? TRIM_ONOFF + position
                                                  : position - (int)SWITCH_STEPS + 1);
}
uint8_t stepped(uint8_t step, int dir, bool *changed) {
    int p = step_position(step);
    if (p < 0 || p > LAST_STEP_POS) p = SWITCH_STEPS; // a step the file made up: 0.1
    // The position is stepped, not the byte, so one step down from 0.1 (position 4) reaches 3 Pos
    // (position 3).
    return step_at(GUI_TextSelectHelper(p, 0, LAST_STEP_POS, dir, 1, 5, changed));
}

bool is_switch(uint8_t step) {
    return step >= TRIM_ONOFF;
}
// Toggle and Momentary use the increment key alone.
bool one_key(uint8_t step) {
    return step == TRIM_TOGGLE || step == TRIM_MOMENTARY;
}

unsigned index_of(const void *data) {
    return (unsigned)reinterpret_cast<intptr_t>(data);
}
void *as_data(unsigned i) {
    return reinterpret_cast<void *>(intptr_t(i));
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

// ---- the list ----

const char *input_text(GuiObject *, const void *data) {
    return INPUT_SourceName(tempstring, TEMPSTRING_SIZE, Model.trims[index_of(data)].src);
}
const char *neg_text(GuiObject *, const void *data) {
    const TrimDef &t = Model.trims[index_of(data)];
    // A one-key trim shows key 0 here while t.neg keeps its value, so the key reappears when the
    // step changes back.
    return INPUT_ButtonName(one_key(t.step) ? 0 : t.neg);
}
const char *pos_text(GuiObject *, const void *data) {
    return INPUT_ButtonName(Model.trims[index_of(data)].pos);
}

// Stepping into or out of a one-key step changes what the row's decrement
// label shows; the label does not know, so every row's is redrawn.
void redraw_decrement_labels() {
    // A slot without a row on the screen has no label to redraw, hence the GUI_USED test.
    for (GuiLabel &label : list.neg)
        if (label.header.flags & GUI_USED) _GUI_Redraw(&label.header);
}

const char *step_text(GuiObject *, int dir, void *data) {
    TrimDef &t = Model.trims[index_of(data)];
    bool changed = false;
    // Must be read before the step is overwritten. Going from 0.1 to 0.2 it is false before and
    // after, so no label is redrawn.
    bool was_one_key = one_key(t.step);
    t.step = stepped(t.step, dir, &changed);
    if (changed && one_key(t.step) != was_one_key) redraw_decrement_labels();
    return TRIMPAGE_StepText(tempstring, TEMPSTRING_SIZE, t.step);
}

void open_edit(GuiObject *, const void *data);

int list_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= (int)TRIM_LIST_ROWS) return 0;
    const LabelStyle *style = &Display.font[DEFAULT_FONT];
    // absrow is the trim in the model and relrow the slot on the screen: widgets belong to slots,
    // while their data names the trim.
    void *data = as_data((unsigned)absrow);
    uint16_t ry = (uint16_t)y;
    GUI_CreateButton(&list.input[relrow], INPUT_X, ry, BUTTON_64, input_text, open_edit, data);
    GUI_CreateLabelBox(&list.neg[relrow], NEG_X, (uint16_t)(ry + 2), 64, 18, style, neg_text,
                       nullptr, data);
    GUI_CreateLabelBox(&list.pos[relrow], POS_X, (uint16_t)(ry + 2), 64, 18, style, pos_text,
                       nullptr, data);
    GUI_CreateTextSelect(&list.step[relrow], STEP_X, (uint16_t)(ry + 2), TEXTSELECT_64, nullptr,
                         step_text, data);
    // Matches the two columns that list_object tells apart, the input button and the step.
    return 2;
}

GuiObject *list_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= (int)TRIM_LIST_ROWS) return nullptr;
    return col == 0 ? &list.input[relrow].header : &list.step[relrow].header;
}

// ---- the edit screen ----

constexpr unsigned ROW_INPUT = 0, ROW_STEP = 1, ROW_NEG = 2, ROW_POS = 3, ROW_SWITCH = 4;

void update_enables() {
    // Disabling a selector leaves its field in tp.edit as it is, so a key or switch chosen earlier
    // is still there when the step changes back.
    GUI_TextSelectEnable(&edit.value[ROW_NEG], !one_key(tp.edit.step));
    GUI_TextSelectEnable(&edit.value[ROW_SWITCH], !is_switch(tp.edit.step));
}

// The next key the hardware has, or none (0).
uint8_t step_key(uint8_t key, int dir) {
    if (dir == 0) return key;
    int k = key;
    // Walks over missing keys to the next present one or to either end. With keys 3 and 4 missing
    // and 5 present, a step up from 2 gives 5; if no key up to NUM_KEYS is present, the old one is
    // kept.
    do k = GUI_TextSelectHelper(k, 0, NUM_KEYS, dir > 0 ? 1 : -1, 1, 1, nullptr);
    while (k != 0 && k != NUM_KEYS && !PAGE_KeyPresent((unsigned)k));
    return PAGE_KeyPresent((unsigned)k) || k == 0 ? (uint8_t)k : key;
}

uint8_t &edited_source(unsigned row) {
    // Meant for the two source rows alone, as a row other than ROW_INPUT gives the switch.
    return row == ROW_INPUT ? tp.edit.src : tp.edit.sw;
}

const char *edit_text(GuiObject *, int dir, void *data) {
    unsigned row = index_of(data);
    bool changed = false;
    switch (row) {
    case ROW_STEP:
        tp.edit.step = stepped(tp.edit.step, dir, &changed);
        if (changed) update_enables();
        return TRIMPAGE_StepText(tempstring, TEMPSTRING_SIZE, tp.edit.step);
    case ROW_NEG: tp.edit.neg = step_key(tp.edit.neg, dir); return INPUT_ButtonName(tp.edit.neg);
    case ROW_POS: tp.edit.pos = step_key(tp.edit.pos, dir); return INPUT_ButtonName(tp.edit.pos);
    default: {
        uint8_t &src = edited_source(row);
        src = INPUT_SelectSource(src, dir, &changed);
        return INPUT_SourceName(tempstring, TEMPSTRING_SIZE, src);
    }
    }
}

void edit_input(GuiObject *obj, int source, int, void *data) {
    bool changed = false;
    uint8_t &src = edited_source(index_of(data));
    src = INPUT_SelectInput(src, (unsigned)source, &changed);
    if (changed) _GUI_Redraw(obj);
}

void edit_done(GuiObject *, const void *data) {
    // Non-null data stores the copy, null drops it. The buttons are registered after the store,
    // when the model holds the new keys.
    if (data) {
        Model.trims[tp.index] = tp.edit;
        MIXER_RegisterTrimButtons();
    }
    // Modal mode ends and the edit widgets go before the list is built afresh from the model.
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_TrimInit(0);
}

const char *title_text(GuiObject *, const void *) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %d", _tr("Trim"), tp.index + 1);
    return tempstring;
}

void open_edit(GuiObject *, const void *data) {
    tp.index = (uint8_t)index_of(data);
    tp.edit = Model.trims[tp.index];
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    GUI_CreateLabelBox(&edit.title, 8, 10, 0, 0, &Display.font[TITLE_FONT], title_text, nullptr,
                       nullptr);
    PAGE_CreateCancelButton(320, 4, edit_done);
    PAGE_CreateOkButton(424, 4, edit_done);
    // Must follow the order of ROW_INPUT to ROW_SWITCH, since r picks the label here and is also
    // the row the callbacks receive.
    constexpr const char *labels[TRIM_EDIT_ROWS] = {_tr_noop("Input"), _tr_noop("Trim Step"),
                                                    _tr_noop("Trim -"), _tr_noop("Trim +"),
                                                    _tr_noop("Switch")};
    for (unsigned r = 0; r < TRIM_EDIT_ROWS; r++) {
        uint16_t y = (uint16_t)(EDIT_ROW_Y + EDIT_ROW_H * r);
        GUI_CreateLabelBox(&edit.label[r], EDIT_LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                           fixed_text, nullptr, labels[r]);
        // A source can also be chosen by moving a control, so these two rows get edit_input; the
        // others can only be stepped.
        if (r == ROW_INPUT || r == ROW_SWITCH)
            GUI_CreateTextSource(&edit.value[r], EDIT_SELECT_X, y, TEXTSELECT_96, nullptr,
                                 edit_text, edit_input, as_data(r));
        else
            GUI_CreateTextSelect(&edit.value[r], EDIT_SELECT_X, y, TEXTSELECT_96, nullptr,
                                 edit_text, as_data(r));
    }
    // Needs the selectors above to exist, and sets them up for the step just loaded.
    update_enables();
}

} // namespace

const char *TRIMPAGE_StepText(char *buf, unsigned len, uint8_t step) {
    constexpr const char *names[SWITCH_STEPS] = {_tr_noop("On/Off"), _tr_noop("Toggle"),
                                                 _tr_noop("Momentary"), _tr_noop("3 Pos")};
    if (is_switch(step)) {
        unsigned i = step - TRIM_ONOFF;
        // A switch step past the four names gives an empty string.
        strlcpy(buf, i < SWITCH_STEPS ? _tr(names[i]) : "", len);
    } else if (step < 100) {
        // Below 100 the byte counts tenths, so 15 prints as 1.5. From 100 on it counts whole units
        // with an offset of 90: 100 prints as 10, 101 as 11 and 190 as 100.
        tfp_snprintf(buf, len, "%d.%d", step / 10, step % 10);
    } else {
        tfp_snprintf(buf, len, "%d", step - 90);
    }
    return buf;
}

void PAGE_TrimInit(int) {
    PAGE_ShowModelPageHeader(PAGE_TRIMS);
    constexpr const char *headings[] = {_tr_noop("Input"), _tr_noop("Trim -"), _tr_noop("Trim +"),
                                        _tr_noop("Trim Step")};
    constexpr uint16_t heading_x[] = {INPUT_X, NEG_X, POS_X, STEP_X};
    for (unsigned i = 0; i < 4; i++)
        GUI_CreateLabelBox(&list.heading[i], heading_x[i], HEADING_Y, 0, 0,
                           &Display.font[NARROW_FONT], fixed_text, nullptr, headings[i]);
    // The list covers NUM_TRIMS rows, but list_row makes widgets for at most TRIM_LIST_ROWS of
    // them at a time.
    GUI_CreateScrollable(&list.list, LIST_X, LIST_Y, LIST_W, LIST_H, ROW_H, NUM_TRIMS, list_row,
                         list_object, nullptr, nullptr);
}
