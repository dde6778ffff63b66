/*
 * Lets the user choose what the data log records, how often, and which switch turns it on, and
 * shows how much room is left. Opening the page sorts the loggable items into two columns, and the
 * list then refers to an item by its column and row in those tables. The choices are written
 * directly into the model's data-log settings, and the handlers that change them call
 * DATALOG_UpdateState afterwards. Items can be selected or cleared only while the log switch is
 * off. The periodic event refreshes the remaining space.
 */
#include "pages/datalog_page.h"

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "controls/value_step.h"
#include "mixer/mixer.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "services/telemetry.h"

namespace {

DatalogPageObjects &gui = gui_objs.u.datalog;
DatalogPageState &dp = pagemem.datalog;

constexpr unsigned PAGE_DATALOG = 6;
constexpr uint16_t LABEL_X = 36, SELECT_X = 140, RESET_X = 324, ROW1_Y = 40, ROW2_Y = 60,
                   ROW3_Y = 80, REMAINING_X = 276;
constexpr uint16_t LIST_X = 92, LIST_Y = 100, LIST_W = 296, LIST_H = 160, ROW_H = 20;
// A name starts at 92 + 16 + 4 = 112 and is 120 wide, so it ends at 232, exactly where the second
// column begins.
constexpr uint16_t COLUMN_X[DATALOG_COLUMNS] = {LIST_X, LIST_X + 140}, CHECK_W = 16, NAME_W = 120;
constexpr unsigned FIRST_RIGHT = 93; // channels, PPM inputs, GPS and the clock
constexpr uint8_t REREAD_TICKS = 50; // 5 s of slow ticks

// Left: the timers, the telemetry values of the layout, the inputs; right:
// the rest.
void collect_items() {
    dp.count[0] = dp.count[1] = 0;
    unsigned telem_end = DLOG_TELEM1 + TELEMETRY_GetNumTelemSrc();
    for (unsigned item = 0; item < DLOG_NUM_ITEMS; item++) {
        // Telemetry numbers beyond those the current layout has are left out, so their stored bits
        // are neither shown nor changed by this page.
        if (item >= telem_end && item < DLOG_INPUT1) continue;
        unsigned col = item >= FIRST_RIGHT;
        dp.item[col][dp.count[col]++] = (uint8_t)item;
    }
}

bool selected(unsigned item) {
    // Item 93, for example, is bit 5 of byte 11.
    return (Model.datalog.source_bits[item / 8] >> (item % 8)) & 1;
}

// Tells whether the log switch is on now; check_touch and select_all then refuse to change the
// selection.
bool logging() {
    return MIXER_SourceAsBoolean(Model.datalog.switch_src);
}

// A row's column as label data: column in bit 8, row below.
const void *cell(unsigned col, int row) {
    // Column 1, row 5 becomes 0x105. Column 0, row 0 becomes a null pointer, so null is a valid
    // cell here. The row must stay below 256 or it would spill into the column bit.
    return reinterpret_cast<const void *>(intptr_t(col << 8 | (unsigned)row));
}
int cell_item(const void *data) {
    intptr_t c = reinterpret_cast<intptr_t>(data);
    unsigned col = (unsigned)(c >> 8) & 1, row = (unsigned)c & 0xFF;
    // The columns differ in length, so a row past the end of its column gives -1, which callers
    // must test before using it as an item.
    return row < dp.count[col] ? dp.item[col][row] : -1;
}

const LabelStyle *check_style(int item) {
    return &Display.font[item >= 0 && selected((unsigned)item) ? SMALLBOXNEG_FONT : SMALLBOX_FONT];
}

const char *name_text(GuiObject *, const void *data) {
    int item = cell_item(data);
    if (item < 0) return "";
    return DATALOG_Source(tempstring, TEMPSTRING_SIZE, (unsigned)item);
}

// A check box carries no text; its state shows only in the style picked by check_style.
const char *empty_text(GuiObject *, const void *) {
    return "";
}

// Shown rows only exist as objects: each check box follows its item.
void restyle_checks() {
    for (unsigned r = 0; r < DATALOG_PAGE_ROWS; r++)
        for (unsigned c = 0; c < DATALOG_COLUMNS; c++) {
            GuiLabel &check = gui.row[r].check[c];
            // A slot beside the end of the shorter column may hold no label, so its callback data
            // must not be used.
            if (check.header.flags & GUI_USED)
                GUI_SetLabelDesc(&check, check_style(cell_item(check.cb_data)));
        }
}

void check_touch(GuiObject *, int8_t press_type, const void *data) {
    int item = cell_item(data);
    // Acts on release only, so one tap flips the item once.
    if (press_type != TOUCH_RELEASED || item < 0 || logging()) return;
    DATALOG_ApplyMask((unsigned)item, !selected((unsigned)item));
    DATALOG_UpdateState();
    restyle_checks();
}

// relrow picks the reusable label objects and absrow the item: scrolled down by 3, the top row has
// relrow 0 and absrow 3.
int list_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= (int)DATALOG_PAGE_ROWS) return 0;
    DatalogRowObjects &r = gui.row[relrow];
    // Works on a copy, so that left alignment does not change the shared font.
    LabelStyle left = Display.font[DEFAULT_FONT];
    left.style = LABEL_LEFT;
    for (unsigned c = 0; c < DATALOG_COLUMNS; c++) {
        if (absrow >= dp.count[c]) continue;
        const void *data = cell(c, absrow);
        // The box is 16 high in a row of 20, so the offset of 2 centres it.
        GUI_CreateLabelBox(&r.check[c], COLUMN_X[c], (uint16_t)(y + 2), CHECK_W, CHECK_W,
                           check_style(cell_item(data)), empty_text, check_touch, data);
        GUI_CreateLabelBox(&r.name[c], (uint16_t)(COLUMN_X[c] + CHECK_W + 4), (uint16_t)(y + 2),
                           NAME_W, CHECK_W, &left, name_text, nullptr, data);
    }
    return 0;
}

GuiObject *list_object(int, int, void *) {
    return nullptr;
}

// Both steps the source by dir and returns the name to show, so the log state is updated only when
// the source really changed.
const char *enable_text(GuiObject *, int dir, void *) {
    bool changed = false;
    Model.datalog.switch_src = INPUT_SelectSource(Model.datalog.switch_src, dir, &changed);
    if (changed) DATALOG_UpdateState();
    return INPUT_SourceName(tempstring, TEMPSTRING_SIZE, Model.datalog.switch_src);
}

void enable_press(GuiObject *obj, void *) {
    uint8_t &src = Model.datalog.switch_src;
    // With no source chosen there is nothing to invert.
    if (!src) return;
    src = INPUT_SetInverted(src, !INPUT_IsInverted(src));
    DATALOG_UpdateState();
    _GUI_Redraw(obj);
}

void enable_input(GuiObject *obj, int source, int, void *) {
    bool changed = false;
    Model.datalog.switch_src =
        INPUT_SelectInput(Model.datalog.switch_src, (unsigned)source, &changed);
    if (!changed) return;
    DATALOG_UpdateState();
    _GUI_Redraw(obj);
}

// The helper keeps the rate within 0 to DLOG_NUM_RATES - 1, the range of valid rate indexes.
const char *rate_text(GuiObject *, int dir, void *) {
    bool changed = false;
    Model.datalog.rate = (uint8_t)GUI_TextSelectHelper(Model.datalog.rate, 0, DLOG_NUM_RATES - 1,
                                                       dir, 1, 1, &changed);
    if (changed) DATALOG_UpdateState();
    return _tr(DATALOG_RateString(Model.datalog.rate));
}

// Formats the stored figure rather than asking again, so the text matches the value
// reread_remaining compares with.
const char *remaining_text(GuiObject *, const void *) {
    // PAGE_TrFormat keeps a translation only with the same conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, PAGE_TrFormat(_tr_noop("%d bytes left")),
                 (int)dp.remaining);
#pragma GCC diagnostic pop
    return tempstring;
}

void reread_remaining() {
    // Restarting the count here also puts off the next periodic read after a reset.
    dp.ticks = 0;
    uint32_t now = DATALOG_Remaining();
    if (now == dp.remaining) return;
    dp.remaining = now;
    _GUI_Redraw(&gui.remaining.header);
}

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void reset_press(GuiObject *, const void *) {
    DATALOG_Reset();
    // Shows the freed space at once instead of at the next periodic read.
    reread_remaining();
}

void select_all(bool on) {
    if (logging()) return;
    // Goes through the listed items only, and the log state is updated once after the loop rather
    // than for each item.
    for (unsigned c = 0; c < DATALOG_COLUMNS; c++)
        for (unsigned i = 0; i < dp.count[c]; i++) DATALOG_ApplyMask(dp.item[c][i], on);
    DATALOG_UpdateState();
    restyle_checks();
}
void all_press(GuiObject *, const void *) {
    select_all(true);
}
void none_press(GuiObject *, const void *) {
    select_all(false);
}

// The text pointer itself becomes the label's data and is translated by fixed_text when drawn, so
// it must outlive the page; string literals do.
void row_label(GuiLabel *label, uint16_t y, const char *text) {
    GUI_CreateLabelBox(label, LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text, nullptr,
                       text);
}

} // namespace

void PAGE_DatalogInit(int) {
    PAGE_ShowModelPageHeader(PAGE_DATALOG);
    // Must come before the list is created, because the row count and list_row both depend on the
    // column counts.
    collect_items();
    dp.ticks = 0;
    dp.remaining = DATALOG_Remaining();
    row_label(&gui.enable_label, ROW1_Y, _tr_noop("Enable"));
    GUI_CreateTextSource(&gui.enable, SELECT_X, ROW1_Y, TEXTSELECT_96, enable_press, enable_text,
                         enable_input, nullptr);
    GUI_CreateButton(&gui.reset, RESET_X, ROW1_Y, BUTTON_64, fixed_text, reset_press,
                     _tr_noop("Reset"));
    row_label(&gui.rate_label, ROW2_Y, _tr_noop("Sample Rate"));
    GUI_CreateTextSelect(&gui.rate, SELECT_X, ROW2_Y, TEXTSELECT_96, nullptr, rate_text, nullptr);
    GUI_CreateLabelBox(&gui.remaining, REMAINING_X, ROW2_Y, 0, 0, &Display.font[DEFAULT_FONT],
                       remaining_text, nullptr, nullptr);
    row_label(&gui.select_label, ROW3_Y, _tr_noop("Select"));
    GUI_CreateButton(&gui.all, SELECT_X, ROW3_Y, BUTTON_64, fixed_text, all_press, _tr_noop("All"));
    GUI_CreateButton(&gui.none, (uint16_t)(SELECT_X + 68), ROW3_Y, BUTTON_64, fixed_text,
                     none_press, _tr_noop("None"));
    // The longer column sets the number of rows; list_row leaves the missing cells of the shorter
    // one empty.
    unsigned rows = dp.count[0] > dp.count[1] ? dp.count[0] : dp.count[1];
    GUI_CreateScrollable(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, ROW_H, (uint8_t)rows, list_row,
                         list_object, nullptr, nullptr);
}

void PAGE_DatalogEvent() {
    // The space left is read on every 50th tick, not on each one.
    if (++dp.ticks >= REREAD_TICKS) reread_remaining();
}
