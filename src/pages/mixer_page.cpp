/*
 * Shows the channel list and the limits screen, both drawn from the global Model, and starts the
 * rename keyboard, the channel monitor and the reorder list. PAGE_MixerInit builds the header,
 * scroll bar and rows; a press on a row stores the channel in the page state and replaces the list
 * with another screen, which ends by rebuilding the page at the same scroll position. The limits
 * screen edits a working copy: a row's callback marks a change, flush_limit hands the copy to the
 * mixer, and Cancel puts the backup back. A reorder is computed completely in scratch memory
 * before the model is touched.
 */
#include "pages/mixer_page.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "controls/value_step.h"
#include "mixer/mixer.h"
#include "pages/monitor_pages.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

namespace {

// gui and lim lie in the same union as the set-up, curve and keyboard objects. A screen's objects
// must be removed before another screen creates its own, or linked objects would be overwritten.
MixerListObjects &gui = gui_objs.u.mixer.list;
MixerLimitObjects &lim = gui_objs.u.mixer.limits;
// mixer_setup.cpp works on this same state, so the memset in PAGE_MixerInit also ends a set-up
// screen.
MixerPageState &mp = pagemem.mixer;

constexpr ImageMap CHANNELS_ICON = {"media/chansico.bmp", 32, 31, 0, 0},
                   ORDER_ICON = {"media/orderico.bmp", 32, 31, 0, 0};
constexpr uint16_t CHANNELS_ICON_X = 352, ORDER_ICON_X = 384;
constexpr uint16_t SCROLL_X = 464, SCROLL_Y = 32, SCROLL_H = 240;
// The area ends at x 464, where the scroll bar begins, so that clearing it for new rows leaves the
// scroll bar alone.
constexpr uint16_t LIST_AREA_X = 0, LIST_AREA_Y = 32, LIST_AREA_W = 464, LIST_AREA_H = 240;
// A row: the name, its first mixer's source, the template kind, the two
// switches of an Expo & dual rate channel.
constexpr uint16_t ROW_Y = 48, ROW_H = 24, NAME_X = 84, SOURCE_X = 148, KIND_X = 212,
                   SWITCH_X[2] = {280, 332};
constexpr uint16_t FIXED_NAME_W = 64, SOURCE_W = 60, SWITCH_W = 52, LABEL_H = 18;
// The limits screen.
constexpr uint16_t TITLE_X = 8, TITLE_Y = 10, CANCEL_X = 320, OK_X = 424, HEADER_Y = 4;
// Ten rows of 20 from y 56 put the last one at 236.
constexpr uint16_t LIMIT_LABEL_X = 88, LIMIT_VALUE_X = 208, LIMIT_ROW_Y = 56, LIMIT_ROW_H = 20;

// True for the outputs the model uses, which can be fewer than NUM_OUT_CHANNELS.
bool is_output(unsigned channel) {
    return channel < Model.num_channels;
}

// The list leaves out unused outputs, so the virtual channels follow the last used one. With 8
// channels and 16 possible outputs, row 7 is channel 7 and row 8 is 8 + 16 - 8 = 16, the first
// virtual channel.
unsigned channel_of_row(unsigned row) {
    return row < Model.num_channels ? row : row + NUM_OUT_CHANNELS - Model.num_channels;
}

// Relies on the three cyclic kinds having consecutive values.
bool is_cyclic_kind(uint8_t kind) {
    return kind >= MIXERTEMPLATE_CYC1 && kind <= MIXERTEMPLATE_CYC3;
}

// Virt1...Virt3 carry the swash inputs while some output is cyclic.
bool is_virt_cyclic(unsigned channel) {
    if (Model.type != MODELTYPE_HELI || channel < NUM_OUT_CHANNELS ||
        channel > NUM_OUT_CHANNELS + 2)
        return false;
    // Searches the outputs in use; a cyclic kind left on an unused output does not count.
    for (unsigned c = 0; c < Model.num_channels; c++)
        if (is_cyclic_kind(MIXER_GetTemplate(c))) return true;
    return false;
}

// The range test comes first, so that a virtual channel, which has no limits, does not index
// Model.limits.
bool reversed(unsigned channel) {
    return channel < NUM_OUT_CHANNELS && (Model.limits[channel].flags & CH_REVERSE);
}

// Carries a small number in a callback's data pointer. It is turned back by of_data and must not
// be dereferenced.
const void *as_data(intptr_t value) {
    return reinterpret_cast<const void *>(value);
}

// A translated format into tempstring (PAGE_TrFormat keeps its arguments).
const char *translated(const char *format, ...) {
    // The result lives in the shared tempstring and lasts until the next text is built there.
    va_list ap;
    va_start(ap, format);
    tfp_vsnprintf(tempstring, sizeof(tempstring), PAGE_TrFormat(format), ap);
    va_end(ap);
    return tempstring;
}

// The non-const form of as_data, for the selectors' data; limit_value turns it back into a row
// index.
void *as_row(unsigned i) {
    return reinterpret_cast<void *>(intptr_t{i});
}

intptr_t of_data(const void *data) {
    return reinterpret_cast<intptr_t>(data);
}

// A slot with source 0 is unused. The result points into Model.mixers, which lets
// rate_switch_labels look at the slots after it; it is null for a channel without mixers.
const MixerEntry *first_mixer(unsigned channel) {
    for (const MixerEntry &m : Model.mixers)
        if (m.src && m.dest == channel) return &m;
    return nullptr;
}

// top_channel is passed by value, so the scroll position survives the clearing of mp in
// PAGE_MixerInit. The parameters are there to fit a press callback.
void rebuild_list(GuiObject *, const void *) {
    PAGE_RemoveAllObjects();
    PAGE_MixerInit(mp.top_channel);
}

// ---- the list ----

const char *kind_text(GuiObject *, const void *data) {
    return MIXER_TemplateName(MIXER_GetTemplate((unsigned)of_data(data)));
}

// Here the data is the source itself, not a channel: the label keeps showing it until the row is
// built again.
const char *source_text(GuiObject *, const void *data) {
    return INPUT_SourceName(tempstring, sizeof(tempstring), (unsigned)of_data(data));
}

// MIXPAGE_EditLimits takes no argument and reads mp.channel, which therefore has to be set first.
void limits_press(GuiObject *, const void *data) {
    mp.channel = (uint8_t)of_data(data);
    MIXPAGE_EditLimits();
}

void template_press(GuiObject *, const void *data) {
    MIXPAGE_OpenSetup((unsigned)of_data(data));
}

// A result of 0 leaves the old name. The name is copied before rebuild_list, because that clears
// mp.edit and mp.rename_virt.
void rename_done(GuiObject *obj, int *result) {
    GUI_RemoveObj(obj);
    PAGE_SetModal(0);
    if (*result) strlcpy(Model.virtname[mp.rename_virt - 1], mp.edit, sizeof(Model.virtname[0]));
    rebuild_list(nullptr, nullptr);
}

// Virtual channels are numbered from 1 here: channel 16 gives 16 - 16 + 1 = 1, whose name is
// virtname[0].
void rename_press(GuiObject *, const void *data) {
    unsigned v = (unsigned)of_data(data) - NUM_OUT_CHANNELS + 1;
    mp.rename_virt = (uint8_t)v;
    // A name read from a file need not end inside its field.
    size_t len = strnlen(Model.virtname[v - 1], sizeof(mp.edit) - 1);
    memcpy(mp.edit, Model.virtname[v - 1], len);
    mp.edit[len] = '\0';
    // An unnamed channel starts from its default name, such as "Virt3", instead of an empty line.
    if (!len) tfp_snprintf(mp.edit, sizeof(mp.edit), "Virt%d", (int)v);
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    mp.keyboard_result = (int)v;
    // The keyboard is given pointers to the text and the result and goes on after this returns, so
    // both live in the page state and not on the stack.
    GUI_CreateKeyboard(&gui_objs.u.mixer.keyboard, KEYBOARD_ALPHA, mp.edit, VIRT_NAME_LEN - 1,
                       rename_done, &mp.keyboard_result);
}

// The two switches of an Expo & dual rate channel, from the slots after its
// first mixer that feed it from the same source.
void rate_switch_labels(unsigned row, uint16_t y, const MixerEntry *first) {
    const MixerEntry *end = Model.mixers + NUM_MIXERS;
    for (unsigned k = 0; k < 2; k++) {
        const MixerEntry *m = first + 1 + k;
        // The bound is tested before the slot is read, since the first mixer may sit at the end of
        // the array. A slot of another channel or source, or one without a switch, gets no label.
        if (m >= end || m->src != first->src || m->dest != first->dest || !m->sw) continue;
        GUI_CreateLabelBox(&gui.rate_switch[row][k], SWITCH_X[k], y, SWITCH_W, LABEL_H,
                           &Display.font[SMALL_FONT], source_text, nullptr, as_data(m->sw));
    }
}

void build_row(unsigned row, unsigned channel) {
    // The ninth and last row starts at 48 + 24 * 8 = 240.
    uint16_t y = (uint16_t)(ROW_Y + ROW_H * row);
    const void *data = as_data((intptr_t)channel);
    // What the name does depends on the channel: an output opens its limits, a virtual channel is
    // renamed, and one that carries a swash input is a plain label because its displayed name is
    // fixed.
    if (channel < NUM_OUT_CHANNELS)
        GUI_CreateButton(&gui.name[row], NAME_X, y, BUTTON_64, MIXPAGE_ChanNameProtoCB,
                         limits_press, data);
    else if (is_virt_cyclic(channel))
        GUI_CreateLabelBox(&gui.fixed_name[row], NAME_X, y, FIXED_NAME_W, LABEL_H,
                           &Display.font[DEFAULT_FONT], MIXPAGE_ChanNameProtoCB, nullptr, data);
    else
        GUI_CreateButton(&gui.name[row], NAME_X, y, BUTTON_64, MIXPAGE_ChanNameProtoCB,
                         rename_press, data);
    GUI_CreateButton(&gui.kind[row], KIND_X, y, BUTTON_64, kind_text, template_press, data);
    const MixerEntry *first = first_mixer(channel);
    // A channel without mixers shows its name and kind alone.
    if (!first) return;
    // With a fixed curve the source has no effect, so it is not shown.
    if (first->curve.type != CURVE_FIXED)
        GUI_CreateLabelBox(&gui.source[row], SOURCE_X, y, SOURCE_W, LABEL_H,
                           &Display.font[NARROW_FONT], source_text, nullptr, as_data(first->src));
    if (MIXER_GetTemplate(channel) == MIXERTEMPLATE_EXPO_DR) rate_switch_labels(row, y, first);
}

void build_rows() {
    unsigned rows = (unsigned)Model.num_channels + NUM_VIRT_CHANNELS;
    // Stops at the end of the channels or of the screen, whichever comes first.
    for (unsigned i = 0; i < MIXER_LIST_ROWS && mp.top_channel + i < rows; i++)
        build_row(i, channel_of_row(mp.top_channel + i));
}

void show_rows() {
    // The rows are linked after the scroll bar, the last object the page
    // creates before them: removing from the next object removes the rows
    // alone.
    GuiObject *head = nullptr;
    for (GuiObject *o = objHEAD; o; o = o->next)
        if (o == &gui.scroll.header) head = o->next;
    // head stays null when nothing follows the scroll bar, and there is nothing to remove.
    if (head) GUI_RemoveHierObjects(head);
    // The old rows have to be painted over before the new ones are built, since a new row may have
    // fewer labels than the one it replaces.
    GUI_DrawBackground(LIST_AREA_X, LIST_AREA_Y, LIST_AREA_W, LIST_AREA_H);
    build_rows();
}

// A step larger than 1 either way moves a whole screen of 9 rows, otherwise one row. From position
// 5 a step of -2 gives 5 - 9 = -4, which is held at 0. The returned value is the position after
// clamping.
int scroll_cb(GuiObject *, uint8_t pos, int8_t step, void *) {
    int moved = abs(step) > 1 ? (int)MIXER_LIST_ROWS : 1;
    int top = (int)pos + (step < 0 ? -moved : moved);
    if (top < 0) top = 0;
    if (top > mp.max_scroll) top = mp.max_scroll;
    // At either end the position stays the same and the rows are not rebuilt.
    if (top != mp.top_channel) {
        mp.top_channel = (uint8_t)top;
        show_rows();
    }
    return top;
}

// The monitor opens over the list and comes back to it where it was.
void channel_monitor_press(GuiObject *, const void *) {
    // The flag sends the slow tick to the monitor. PAGE_MixerInit, given as the way back, clears
    // it with the rest of mp.
    mp.monitor_open = true;
    PAGE_ChantestModal(PAGE_MixerInit, mp.top_channel);
}

// ---- reordering channels ----

const char *order_name(uint8_t item) {
    // Items are channel numbers from 1; the test keeps an item of 0 from becoming index -1.
    return MIXPAGE_ChanNameProtoCB(nullptr, as_data(item ? item - 1 : 0));
}

// The new mixer list, in mp.rebuilt: for each position the mixers of the
// channel placed there. False when the copies would not fit.
bool rebuild_mixers(const uint8_t *list) {
    // list[0] = 3 copies the mixers with dest 2 and gives them dest 0. A channel placed twice has
    // its mixers copied twice, which is how the total can outgrow the array; a channel that is not
    // in the list loses its mixers.
    unsigned n = 0;
    memset(mp.rebuilt, 0, sizeof(mp.rebuilt));
    for (unsigned j = 0; j < NUM_CHANNELS; j++) {
        unsigned old = (unsigned)list[j] - 1;
        for (const MixerEntry &m : Model.mixers) {
            if (!m.src || m.dest != old) continue;
            // Tested before writing, so exactly NUM_MIXERS still fit and one more refuses the
            // whole list.
            if (n == NUM_MIXERS) return false;
            mp.rebuilt[n] = m;
            mp.rebuilt[n++].dest = (uint8_t)j;
        }
    }
    return true;
}

void warn_too_many_mixers() {
    translated(_tr_noop("The copies need more than %d mixers:\nthe channels were not changed."),
               NUM_MIXERS);
    PAGE_ShowWarning(_tr("Reorder"), tempstring);
}

// The list's null call rebuilds the page, which clears the screen: a
// refusal is shown after that.
void order_done(uint8_t *list) {
    if (!list) {
        // Read before the rebuild, which clears order_refused with the rest of mp.
        bool refused = mp.order_refused;
        rebuild_list(nullptr, nullptr);
        if (refused) warn_too_many_mixers();
        return;
    }
    // An entry outside 1...NUM_CHANNELS drops the reorder before anything is changed, so list[j] -
    // 1 is a valid index from here on.
    for (unsigned j = 0; j < NUM_CHANNELS; j++)
        if (list[j] < 1 || list[j] > NUM_CHANNELS) return;
    if (!rebuild_mixers(list)) {
        mp.order_refused = true;
        return;
    }
    // All old settings are collected before any is written. When channels 1 and 2 swap, writing
    // position 0 at once would destroy the limits that position 1 still has to read.
    ChannelLimit limits[NUM_OUT_CHANNELS];
    uint8_t kinds[NUM_CHANNELS];
    for (unsigned j = 0; j < NUM_CHANNELS; j++) {
        unsigned old = (unsigned)list[j] - 1;
        kinds[j] = MIXER_GetTemplate(old);
        if (j >= NUM_OUT_CHANNELS) continue;
        // A virtual channel has no limits to bring along, so an output position that receives one
        // starts with the defaults.
        if (old < NUM_OUT_CHANNELS) {
            MIXER_GetLimit(old, &limits[j]);
        } else {
            memset(&limits[j], 0, sizeof(limits[j]));
            MIXER_SetDefaultLimit(&limits[j]);
        }
    }
    for (unsigned j = 0; j < NUM_CHANNELS; j++) {
        if (j < NUM_OUT_CHANNELS) MIXER_SetLimit(j, &limits[j]);
        MIXER_SetTemplate(j, kinds[j]);
    }
    // The new list goes in whole and is published at once: the tick never
    // evaluates it with the old list's prepared slots.
    memcpy(Model.mixers, mp.rebuilt, sizeof(Model.mixers));
    MIXER_SetMixers(nullptr, 0);
}

void order_press(GuiObject *, const void *) {
    PAGE_ShowReorderList(mp.order, NUM_CHANNELS, 0, 0, order_name, order_done);
}

// ---- the limits screen ----

void limit_changed() {
    // Just marks the edit. limit_value flushes after a row's value callback; the press and input
    // callbacks flush for themselves.
    mp.limit_changed = true;
}

// Every edit reaches the outputs, and the model, when it is made: nothing
// waits for a slow pass that a power-off could come before.
void flush_limit() {
    if (!mp.limit_changed) return;
    mp.limit_changed = false;
    MIXER_SetLimit(mp.channel, &mp.limit);
}

// The tables keep the untranslated text, which is looked up when the label is drawn.
const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

const char *scale_label(GuiObject *, const void *data) {
    return translated(_tr_noop("Scale%s"), static_cast<const char *>(data));
}

const char *number(int value) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", value);
    return tempstring;
}

// Steps a field of the working limit within min...max.
template <typename T> T step(T value, int min, int max, int dir) {
    // The result is cast back to the field's type, so min...max must fit T. The edit is marked
    // only when the helper reports a move.
    bool changed = false;
    int v = GUI_TextSelectHelper(value, min, max, dir, 1, 5, &changed);
    if (changed) limit_changed();
    return (T)v;
}

// A direction sets the state instead of toggling it: up is reversed, down is normal, and a further
// step the same way changes nothing.
const char *reverse_text(GuiObject *, int dir, void *) {
    uint8_t old = mp.limit.flags;
    if (dir > 0) mp.limit.flags |= CH_REVERSE;
    if (dir < 0) mp.limit.flags &= (uint8_t)~CH_REVERSE;
    if (old != mp.limit.flags) {
        limit_changed();
        _GUI_Redraw(&lim.title.header);
    }
    return mp.limit.flags & CH_REVERSE ? _tr("Reversed") : _tr("Normal");
}

void reverse_press(GuiObject *obj, void *) {
    mp.limit.flags ^= CH_REVERSE;
    limit_changed();
    // Flushed before the title is redrawn, because the title takes its "!" from Model.limits and
    // not from the working copy.
    flush_limit();
    _GUI_Redraw(&lim.title.header);
    _GUI_Redraw(obj);
}

// While fail-safe is off the steps are ignored and the stored value stays, so switching it on
// again shows the earlier value.
const char *failsafe_text(GuiObject *, int dir, void *) {
    if (!(mp.limit.flags & CH_FAILSAFE_EN)) return _tr("Off");
    mp.limit.failsafe = step(mp.limit.failsafe, -125, 125, dir);
    return number(mp.limit.failsafe);
}

void failsafe_press(GuiObject *obj, void *) {
    mp.limit.flags ^= CH_FAILSAFE_EN;
    limit_changed();
    flush_limit();
    _GUI_Redraw(obj);
}

// value[3] is the "Safe Val" row, which can be edited only while a safety source is chosen.
void safe_value_enable() {
    GuiTextSelect &safe_value = lim.value[3];
    GUI_TextSelectEnable(&safe_value, mp.limit.safetysw != 0);
    _GUI_Redraw(&safe_value.header);
}

// Every change of the safety source comes through here. The same source returns at once, so a mere
// redraw of the row stores nothing.
void set_safety(uint8_t source) {
    if (source == mp.limit.safetysw) return;
    mp.limit.safetysw = source;
    // Without a source the value has no use; it restarts from 0 when a source is chosen later.
    if (!source) mp.limit.safetyval = 0;
    limit_changed();
    flush_limit();
    safe_value_enable();
}

const char *safety_text(GuiObject *, int dir, void *) {
    set_safety(INPUT_SelectSource(mp.limit.safetysw, dir, nullptr));
    // A press inverts the source, so it is enabled only when there is one.
    GUI_TextSelectEnablePress(&lim.value[2], mp.limit.safetysw != 0);
    return INPUT_SourceName(tempstring, sizeof(tempstring), mp.limit.safetysw);
}

void safety_press(GuiObject *obj, void *) {
    if (!mp.limit.safetysw) return;
    set_safety(INPUT_SetInverted(mp.limit.safetysw, !INPUT_IsInverted(mp.limit.safetysw)));
    _GUI_Redraw(obj);
}

void safety_input(GuiObject *obj, int source, int, void *) {
    set_safety(INPUT_SelectInput(mp.limit.safetysw, (unsigned)source, nullptr));
    _GUI_Redraw(obj);
}

const char *safe_value_text(GuiObject *, int dir, void *) {
    if (!mp.limit.safetysw) return "0";
    mp.limit.safetyval = step(mp.limit.safetyval, -150, 150, dir);
    return number(mp.limit.safetyval);
}

const char *min_text(GuiObject *, int dir, void *) {
    // The lower limit is stored as a positive amount and edited as a negative number: 100 is shown
    // as -100, and a step up to -99 stores 99.
    mp.limit.min = (uint8_t)-step(-(int)mp.limit.min, -250, 0, dir);
    return number(-(int)mp.limit.min);
}

const char *max_text(GuiObject *, int dir, void *) {
    mp.limit.max = step(mp.limit.max, 0, 250, dir);
    return number(mp.limit.max);
}

// Scale- of 0 follows Scale+.
const char *scale_neg_text(GuiObject *, int dir, void *) {
    int shown = mp.limit.scale_neg ? mp.limit.scale_neg : mp.limit.scale;
    int value = step(shown, 1, 250, dir);
    // With Scale+ at 100 and Scale- at 0, 100 is shown. A step up stores 101; stepping back to 100
    // stores 0, and Scale- follows Scale+ again.
    if (value != shown) mp.limit.scale_neg = value == mp.limit.scale ? 0 : (uint8_t)value;
    return number(value);
}

const char *scale_text(GuiObject *, int dir, void *) {
    uint8_t old = mp.limit.scale;
    mp.limit.scale = step(mp.limit.scale, 1, 250, dir);
    // Scale- shows this value as long as it has none of its own, so its row has to be redrawn too.
    if (old != mp.limit.scale && !mp.limit.scale_neg) _GUI_Redraw(&lim.value[6].header);
    return number(mp.limit.scale);
}

const char *subtrim_text(GuiObject *, int dir, void *) {
    mp.limit.subtrim = step(mp.limit.subtrim, -500, 500, dir);
    int magnitude = abs(mp.limit.subtrim);
    // Subtrim is in tenths. The sign is printed separately because -5 / 10 is 0 and would lose it:
    // -5 gives "-0.5".
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%d.%d", mp.limit.subtrim < 0 ? "-" : "",
                 magnitude / 10, magnitude % 10);
    return tempstring;
}

const char *speed_text(GuiObject *, int dir, void *) {
    mp.limit.speed = step(mp.limit.speed, 0, 250, dir);
    return number(mp.limit.speed);
}

void limits_done(GuiObject *, const void *data) {
    // Null data means Cancel. The edits have already reached the outputs, so the backup has to be
    // written back, not just the copy dropped.
    if (!data) mp.limit = mp.backup;
    MIXER_SetLimit(mp.channel, &mp.limit);
    mp.limit_changed = false;
    PAGE_SetModal(0);
    rebuild_list(nullptr, nullptr);
}

// A row with a label_arg has its label formatted by scale_label; the others use fixed_text.
struct LimitRow {
    const char *label;
    const char *label_arg; // for "Scale%s"
    TextSelectValueCallback value;
    TextSelectPressCallback press;
};
// The order here is also the index into lim.label and lim.value. SAFETY_ROW and the direct uses of
// value[2], value[3] and value[6] above depend on it.
constexpr LimitRow limit_rows[LIMIT_ROWS] = {
    {_tr_noop("Reverse"), nullptr, reverse_text, reverse_press},
    {_tr_noop("Fail-safe"), nullptr, failsafe_text, failsafe_press},
    {_tr_noop("Safety"), nullptr, safety_text, safety_press},
    {_tr_noop("Safe Val"), nullptr, safe_value_text, nullptr},
    {_tr_noop("Min Limit"), nullptr, min_text, nullptr},
    {_tr_noop("Max Limit"), nullptr, max_text, nullptr},
    {_tr_noop("Scale%s"), "-", scale_neg_text, nullptr},
    {_tr_noop("Scale%s"), "+", scale_text, nullptr},
    {_tr_noop("Subtrim"), nullptr, subtrim_text, nullptr},
    {_tr_noop("Speed"), nullptr, speed_text, nullptr},
};
constexpr unsigned SAFETY_ROW = 2;

// Stands between the selectors and the table, so that a step in whichever row is flushed right
// after it is made.
const char *limit_value(GuiObject *obj, int dir, void *data) {
    const char *text = limit_rows[(intptr_t)data].value(obj, dir, nullptr);
    flush_limit();
    return text;
}

} // namespace

// Creates objects without removing those of an earlier screen; rebuild_list and the set-up
// screen's OK and Cancel remove them first.
void PAGE_MixerInit(int first_row) {
    PAGE_SetModal(0);
    memset(&mp, 0, sizeof(mp));
    // The memset left 0, which would mean an open set-up screen with mixer 0 current.
    mp.cur_mixer = -1;
    // The last position that still fills the screen: 8 outputs and 10 virtual channels make 18
    // rows, and 18 - 9 = 9 = 8 + 1.
    mp.max_scroll = (uint8_t)(Model.num_channels + 1);
    mp.top_channel = (uint8_t)(first_row < 0               ? 0
                               : first_row > mp.max_scroll ? mp.max_scroll
                                                           : first_row);
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_MIXER));
    GUI_CreateIcon(&gui.chan_icon, CHANNELS_ICON_X, 0, &CHANNELS_ICON, channel_monitor_press,
                   nullptr);
    GUI_CreateIcon(&gui.order_icon, ORDER_ICON_X, 0, &ORDER_ICON, order_press, nullptr);
    // num_channels + 2 is the number of scroll positions, 0...max_scroll.
    GUI_CreateScrollbar(&gui.scroll, SCROLL_X, SCROLL_Y, SCROLL_H,
                        (uint8_t)(Model.num_channels + 2), nullptr, scroll_cb, nullptr);
    GUI_SetScrollbar(&gui.scroll, mp.top_channel);
    build_rows();
}

void PAGE_MixerEvent() {
    // While the monitor covers the list, it gets the tick alone.
    if (mp.monitor_open) {
        PAGE_ChantestEvent();
        return;
    }
    // On the list and the set-up screen neither call disturbs the other: limit_changed is false
    // there, and MIXPAGE_SetupEvent returns while cur_mixer is -1.
    flush_limit();
    MIXPAGE_SetupEvent();
}

void PAGE_MixerExit() {
    if (mp.monitor_open) PAGE_ChantestExit();
    mp.monitor_open = false;
}

const char *MIXPAGE_ChanNameProtoCB(GuiObject *, const void *data) {
    unsigned c = (unsigned)of_data(data);
    // A buffer of its own, since the final text is formatted into tempstring and must not be built
    // from tempstring itself.
    char name[TEMPSTRING_SIZE];
    if (is_virt_cyclic(c)) {
        static constexpr const char *axes[] = {_tr_noop("AIL"), _tr_noop("ELE"), _tr_noop("COL")};
        strlcpy(name, _tr(axes[c - NUM_OUT_CHANNELS]), sizeof(name));
        tfp_snprintf(tempstring, sizeof(tempstring), "%s-%s", _tr("CYC"), name);
        return tempstring;
    }
    const uint8_t *map = PROTOCOL_ChannelMap(Model.protocol);
    // The protocol's map is read for the first five channels at most. A reversed first channel
    // comes out as "!1-" and the mapped input's name; without a map the general name below is
    // used.
    if (c < 5 && map) {
        INPUT_SourceNameAbbrevSwitch(name, sizeof(name), map[c]);
        tfp_snprintf(tempstring, sizeof(tempstring), "%s%d-%s", reversed(c) ? "!" : "", (int)c + 1,
                     name);
        return tempstring;
    }
    // Virtual channels follow the outputs in the source numbering as well, so one sum covers both.
    INPUT_SourceName(name, sizeof(name), SRC_CH1 + c);
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%s", reversed(c) && is_output(c) ? "!" : "",
                 name);
    return tempstring;
}

void MIXPAGE_EditLimits() {
    PAGE_RemoveAllObjects();
    // Modal: the edits act at once, and Left/Right must not leave them
    // without OK or Cancel.
    PAGE_SetModal(1);
    MIXER_GetLimit(mp.channel, &mp.limit);
    // Taken before any edit: this is what Cancel writes back.
    mp.backup = mp.limit;
    mp.limit_changed = false;
    GUI_CreateLabelBox(&lim.title, TITLE_X, TITLE_Y, 0, 0, &Display.font[TITLE_FONT],
                       MIXPAGE_ChanNameProtoCB, nullptr, as_data(mp.channel));
    PAGE_CreateCancelButton(CANCEL_X, HEADER_Y, limits_done);
    PAGE_CreateOkButton(OK_X, HEADER_Y, limits_done);
    for (unsigned i = 0; i < LIMIT_ROWS; i++) {
        const LimitRow &row = limit_rows[i];
        uint16_t y = (uint16_t)(LIMIT_ROW_Y + LIMIT_ROW_H * i);
        if (row.label_arg)
            GUI_CreateLabelBox(&lim.label[i], LIMIT_LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                               scale_label, nullptr, row.label_arg);
        else
            GUI_CreateLabelBox(&lim.label[i], LIMIT_LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                               fixed_text, nullptr, row.label);
        if (i == SAFETY_ROW)
            GUI_CreateTextSource(&lim.value[i], LIMIT_VALUE_X, y, TEXTSELECT_64, row.press,
                                 limit_value, safety_input, as_row(i));
        else
            GUI_CreateTextSelect(&lim.value[i], LIMIT_VALUE_X, y, TEXTSELECT_64, row.press,
                                 limit_value, as_row(i));
    }
    // The callbacks adjust these states only when the source changes or is drawn, so a newly
    // opened screen sets them from the stored source.
    GUI_TextSelectEnablePress(&lim.value[SAFETY_ROW], mp.limit.safetysw != 0);
    GUI_TextSelectEnable(&lim.value[SAFETY_ROW + 1], mp.limit.safetysw != 0);
}

// Edits the caller's byte in place and does not report a change; a caller that needs to know
// compares the value before and after, as value_text does.
const char *PAGEMIXER_SetNumberCB(GuiObject *, int dir, void *data) {
    int8_t *value = static_cast<int8_t *>(data);
    *value = (int8_t)GUI_TextSelectHelper(*value, -100, 100, dir, 1, 5, nullptr);
    return number(*value);
}
