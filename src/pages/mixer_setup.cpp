// The mixer set-up screen of one channel (its template kind and mixers in
// the Simple, Expo & dual rate or Complex layout) and the curve editor. Both
// work on copies in pagemem: the model changes only on the set-up screen's
// OK.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "config/display.h"
#include "config/language.h"
#include "controls/value_step.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "mixer/trim.h"
#include "pages/mixer_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/reorder_list.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

// gui and cgui share one union. Opening the curve editor overwrites the set-up screen's objects,
// which is why the way back rebuilds that screen in full.
MixerSetupObjects &gui = gui_objs.u.mixer.setup;
MixerCurveObjects &cgui = gui_objs.u.mixer.curve;
MixerPageState &mp = pagemem.mixer;

constexpr uint16_t TITLE_X = 4, TITLE_Y = 10, KIND_X = 56, KIND_Y = 8, CANCEL_X = 320, OK_X = 424,
                   HEADER_Y = 4;
// Graph units are hundredths of a percent: x covers -100...100 % and y -125...125 %, with a grid
// line every 25 %.
constexpr int16_t GRAPH_MIN_X = -10000, GRAPH_MAX_X = 10000, GRAPH_MIN_Y = -12500,
                  GRAPH_MAX_Y = 12500, GRAPH_GRID_Y = 2500;
// Bits of mp.link_curves. MID and LOW below have the same values but are indexes into mp.mixer.
constexpr uint8_t LINK_MID = 1, LINK_LOW = 2;
constexpr unsigned MID = 1, LOW = 2; // the rate mixers of Expo & dual rate

// The Expo & dual rate layout's objects, by column: 0 the high rate, 1 the
// mid rate, 2 the low rate.
constexpr unsigned EXPO_SOURCE = 0, EXPO_CURVE = 3, EXPO_SCALE = 6, EXPO_LINKED = 4;
// The Complex layout's.
constexpr unsigned CX_COUNT = 0, CX_PAGE = 1, CX_SWITCH = 2, CX_MUX = 3, CX_SOURCE = 4,
                   CX_CURVE = 5, CX_SCALE = 6, CX_OFFSET = 7;

// The channel preview's scratch values.
int32_t preview[NUM_SOURCES + 1];
// A graph touch opens the curve editor on a later pass, once the finger is
// lifted: the graph is still handling the touch when it asks, and a held
// finger must not go on to set a point in the editor.
MixerEntry *pending_curve;

const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

const char *number(int value) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", value);
    return tempstring;
}

// Works because a text select begins with its object header; obj must really be a text select.
GuiTextSelect *select_of(GuiObject *obj) {
    return reinterpret_cast<GuiTextSelect *>(obj);
}

// Falls back to mixer 0 while cur_mixer is -1, so the index is not negative.
MixerEntry &current() {
    return mp.mixer[mp.cur_mixer < 0 ? 0 : mp.cur_mixer];
}

// Compares all bytes, including points the curve type does not use. Curves that differ only there
// count as different, and the rate is then shown unlinked.
bool same_curve(const CurveDef &a, const CurveDef &b) {
    return memcmp(&a, &b, sizeof(CurveDef)) == 0;
}

// The label keeps the pointer and translates at each draw, so text must outlive it; string
// literals do.
void label(unsigned i, uint16_t x, uint16_t y, const char *text) {
    GUI_CreateLabelBox(&gui.label[i], x, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text, nullptr,
                       text);
}

void column_label(unsigned i, uint16_t x, uint16_t y, const char *text) {
    GUI_CreateLabelBox(&gui.label[i], x, y, 96, 16, &Display.font[NARROW_FONT], fixed_text, nullptr,
                       text);
}

const char *scale_text(GuiObject *, const void *) {
    // The phrase goes in as an argument and not as the format, so that its own "%s" is copied and
    // not expanded.
    tfp_snprintf(tempstring, sizeof(tempstring), "%s", _tr("Scale%s"));
    // The label is "Scale" with nothing after it: cut at the conversion.
    if (char *conversion = strstr(tempstring, "%s")) *conversion = '\0';
    return tempstring;
}

// ---- keeping the working mixers in the template's shape ----

void sync_rate(unsigned r, uint8_t link) {
    // A rate without a switch is unused and marked by source 0. Its curve and scale stay, so they
    // are back when a switch is chosen again.
    MixerEntry &rate = mp.mixer[r];
    const MixerEntry &high = mp.mixer[0];
    if (!rate.sw) {
        rate.src = 0;
        return;
    }
    // A used rate differs from the high rate in its switch, its scale and, when unlinked, its
    // curve; the other settings are imposed here.
    rate.src = high.src;
    rate.dest = high.dest;
    rate.usetrim = high.usetrim;
    rate.mux = MUX_REPLACE;
    rate.offset = 0;
    if (mp.link_curves & link) rate.curve = high.curve;
}

void sync_mixers() {
    // Brings the working mixers into the shape the kind requires and derives num_mixers. It has to
    // run after an edit and before code that relies on num_mixers or a rate's source.
    switch (mp.cur_template) {
    case MIXERTEMPLATE_SIMPLE:
        mp.num_mixers = 1;
        mp.mixer[0].sw = 0;
        mp.mixer[0].mux = MUX_REPLACE;
        break;
    case MIXERTEMPLATE_EXPO_DR:
        sync_rate(MID, LINK_MID);
        sync_rate(LOW, LINK_LOW);
        // The low rate counts even without the mid rate: OK leaves out an
        // unused mid rate.
        mp.num_mixers = mp.mixer[LOW].sw ? 3 : mp.mixer[MID].sw ? 2 : 1;
        mp.mixer[0].mux = MUX_REPLACE;
        mp.mixer[0].offset = 0;
        mp.mixer[0].sw = 0;
        break;
    // The count has a field of its own, so that passing through another kind does not lose it.
    case MIXERTEMPLATE_COMPLEX: mp.num_mixers = mp.num_complex_mixers; break;
    // No kind and the cyclic kinds have no mixers to edit, and OK stores none.
    default: mp.num_mixers = 0; break;
    }
}

// ---- graphs ----

int32_t mixer_output(int32_t x, const MixerEntry &m) {
    // Inversion applies to the input, before the curve. A curve result of 5000 with scale 50 and
    // offset 10 gives 5000 * 50 / 100 + 10 * 100 = 3500.
    if (INPUT_IsInverted(m.src)) x = -x;
    int32_t y = CURVE_Evaluate(x, &m.curve) * m.scalar / 100 + m.offset * 100;
    // Held to the graph's range, which also fits the int16_t the callers cast to.
    return y < GRAPH_MIN_Y ? GRAPH_MIN_Y : y > GRAPH_MAX_Y ? GRAPH_MAX_Y : y;
}

int16_t eval_mixer_cb(int16_t x, void *data) {
    return (int16_t)mixer_output(x, *static_cast<MixerEntry *>(data));
}

bool curpos_cb(int16_t *x, int16_t *y, uint8_t pos, void *data) {
    // A graph has one cursor: position 0 is answered and the others end the query.
    if (pos != 0) return false;
    // Uses the current mixer's source, also for the mid and low graphs: a used rate has the high
    // rate's source. The inversion is left to mixer_output, so x is the raw input.
    int32_t v = mp.raw[INPUT_SourceNumber(current().src)];
    // Clamped before the cast, because an input beyond 16 bits would wrap to the other side of the
    // graph.
    v = v < GRAPH_MIN_X ? GRAPH_MIN_X : v > GRAPH_MAX_X ? GRAPH_MAX_X : v;
    *x = (int16_t)v;
    *y = (int16_t)mixer_output(v, *static_cast<MixerEntry *>(data));
    return true;
}

bool touch_cb(int16_t, int16_t, void *data) {
    pending_curve = static_cast<MixerEntry *>(data);
    return true;
}

// Computes what the channel would put out after OK: raw inputs, then the other channels' stored
// mixers, then this channel's working mixers, then its limits.
int32_t eval_chan_cb(void *) {
    // Works on a scratch copy, so that the mixers' results do not mix with the raw inputs the
    // cursors read.
    memcpy(preview, mp.raw, sizeof(preview));
    for (const MixerEntry &slot : Model.mixers) {
        // Other channels are included because they can be sources here. This channel's stored
        // mixers are left out, since the working ones stand in for them.
        if (!INPUT_SourceNumber(slot.src) || slot.dest == mp.channel) continue;
        MixerEntry m = slot;
        MIXER_ApplyMixer(&m, preview, nullptr);
    }
    for (unsigned i = 0; i < mp.num_mixers; i++) MIXER_ApplyMixer(&mp.mixer[i], preview, nullptr);
    int32_t v = MIXER_ApplyLimits(mp.channel, &mp.limit, preview, nullptr, APPLY_ALL);
    // The bar spans -10000...10000, while the limits can let more through.
    return v < -10000 ? -10000 : v > 10000 ? 10000 : v;
}

// The mixer pointer is the data of all three callbacks: the curve, the cursor and the touch that
// opens the editor.
void create_graph(unsigned i, uint16_t x, uint16_t y, uint16_t w, uint16_t h, MixerEntry *m) {
    GUI_CreateXYGraph(&gui.graph[i], x, y, w, h, GRAPH_MIN_X, GRAPH_MIN_Y, GRAPH_MAX_X, GRAPH_MAX_Y,
                      0, GRAPH_GRID_Y, eval_mixer_cb, curpos_cb, touch_cb, m);
}

// ---- the source rule ----

GuiTextSelect &source_select() {
    // The Complex layout has its source at index 4; the Simple and Expo & dual rate layouts both
    // have it at 0.
    return gui.select[mp.cur_template == MIXERTEMPLATE_COMPLEX ? CX_SOURCE : 0];
}

// A rate without a switch has source 0 from sync_rate, so sync_mixers must have run before this is
// asked.
bool rate_needs_source(const MixerEntry &m) {
    return m.src && m.curve.type != CURVE_FIXED;
}

void set_src_enable(unsigned curve_type) {
    // The other kinds create no source selector, so there is nothing to enable.
    if (mp.cur_template < MIXERTEMPLATE_SIMPLE || mp.cur_template > MIXERTEMPLATE_COMPLEX) return;
    bool enable = curve_type != CURVE_FIXED;
    // One source feeds all three rates, so it stays enabled as long as one rate in use needs it: a
    // fixed high rate with an expo mid rate still needs the source.
    if (mp.cur_template == MIXERTEMPLATE_EXPO_DR)
        enable = enable || mp.mixer[0].curve.type != CURVE_FIXED ||
                 rate_needs_source(mp.mixer[MID]) || rate_needs_source(mp.mixer[LOW]);
    GuiTextSelect &s = source_select();
    GUI_TextSelectEnable(&s, enable);
    _GUI_Redraw(&s.header);
}

// ---- Expo & dual rate columns ----

void update_rate_widgets(unsigned r) {
    // For the mid and low rates only: the high rate has neither a link button nor a "Linked"
    // label.
    bool used = mp.mixer[r].sw != 0;
    bool linked = mp.link_curves & (r == MID ? LINK_MID : LINK_LOW);
    GUI_SetHidden(&gui.button[r].header, !used);
    // Labels 4 and 5 belong to the mid and low rates. Label and curve selector share one place,
    // and at most one of them is visible.
    GUI_SetHidden(&gui.label[EXPO_LINKED + r - 1].header, !used || !linked);
    GUI_SetHidden(&gui.select[EXPO_CURVE + r].header, !used || linked);
    GUI_SetHidden(&gui.select[EXPO_SCALE + r].header, !used);
    GUI_SetHidden(&gui.graph[r].header, !used);
}

void update_trim_button() {
    // In the other layouts button[0] is not created.
    if (mp.cur_template != MIXERTEMPLATE_COMPLEX) return;
    GUI_SetHidden(&gui.button[0].header, !MIXER_SourceHasTrim(mp.mixer[0].src));
}

// ---- selectors ----

// A source or switch field of a working mixer moved from old.
void source_changed(uint8_t *field, uint8_t old) {
    // Comes first: the column and source states below read the sources that sync_mixers assigns.
    sync_mixers();
    update_trim_button();
    // Choosing the first switch or removing the last one shows or hides the rate's column and can
    // change whether the source is needed. Going from one switch to another just redraws the
    // graphs.
    for (unsigned r : {MID, LOW})
        if (mp.cur_template == MIXERTEMPLATE_EXPO_DR && field == &mp.mixer[r].sw &&
            (old == 0) != (*field == 0)) {
            update_rate_widgets(r);
            set_src_enable(mp.mixer[0].curve.type);
            return;
        }
    MIXPAGE_RedrawGraphs();
}

const char *source_text(GuiObject *obj, int dir, void *data) {
    uint8_t *field = static_cast<uint8_t *>(data);
    // A disabled selector shows "None", but the field keeps its source for when the curve needs
    // one again.
    if (!GUI_IsTextSelectEnabled(select_of(obj))) return _tr("None");
    uint8_t old = *field;
    *field = INPUT_SelectSource(*field, dir, nullptr);
    if (*field != old) source_changed(field, old);
    // A press inverts the source, which needs one to be chosen.
    GUI_TextSelectEnablePress(select_of(obj), *field != 0);
    return INPUT_SourceName(tempstring, sizeof(tempstring), *field);
}

void source_press(GuiObject *obj, void *data) {
    uint8_t *field = static_cast<uint8_t *>(data);
    if (!*field) return;
    uint8_t old = *field;
    *field = INPUT_SetInverted(*field, !INPUT_IsInverted(*field));
    source_changed(field, old);
    _GUI_Redraw(obj);
}

void source_input(GuiObject *obj, int source, int, void *data) {
    uint8_t *field = static_cast<uint8_t *>(data);
    uint8_t old = *field;
    *field = INPUT_SelectInput(*field, (unsigned)source, nullptr);
    if (*field != old) source_changed(field, old);
    _GUI_Redraw(obj);
}

// field points into mp.mixer and is kept by the selector, so a selector has to be created again to
// show another mixer.
void source_select(GuiTextSelect *s, uint16_t x, uint16_t y, uint8_t *field) {
    GUI_CreateTextSource(s, x, y, TEXTSELECT_64, source_press, source_text, source_input, field);
    GUI_TextSelectEnablePress(s, *field != 0);
}

// A linked curve is a copy of the high rate's; an edit to it would be overwritten by the next
// sync_mixers.
bool curve_locked(const MixerEntry *m) {
    if (mp.cur_template != MIXERTEMPLATE_EXPO_DR) return false;
    return (m == &mp.mixer[MID] && (mp.link_curves & LINK_MID)) ||
           (m == &mp.mixer[LOW] && (mp.link_curves & LINK_LOW));
}

void open_curve(MixerEntry *m) {
    // Types up to CURVE_FIXED have nothing to edit.
    if (m->curve.type <= CURVE_FIXED || curve_locked(m)) return;
    MIXPAGE_EditCurves(&m->curve, [] {
        // A set parent holds back MIXPAGE_SetupEvent, so it is cleared as the set-up screen
        // returns. The full rebuild is needed because the editor removed all its objects.
        mp.parent = nullptr;
        MIXPAGE_ChangeTemplate(1);
    });
}

const char *curve_text(GuiObject *obj, int dir, void *data) {
    MixerEntry *m = static_cast<MixerEntry *>(data);
    bool changed = false;
    m->curve.type =
        (uint8_t)GUI_TextSelectHelper(m->curve.type, CURVE_NONE, CURVE_LAST, dir, 1, 1, &changed) &
        0x7F;
    if (changed) {
        // Before the redraw, so that linked rates have taken over a new type of the high rate when
        // their graphs are drawn.
        sync_mixers();
        set_src_enable(m->curve.type);
        MIXPAGE_RedrawGraphs();
    }
    // Only types above CURVE_FIXED have an editor for a press to open.
    GUI_TextSelectEnablePress(select_of(obj), m->curve.type > CURVE_FIXED);
    return CURVE_GetName(tempstring, sizeof(tempstring), &m->curve);
}

void curve_press(GuiObject *obj, void *data) {
    if (GUI_IsTextSelectEnabled(select_of(obj))) open_curve(static_cast<MixerEntry *>(data));
}

void curve_select(GuiTextSelect *s, uint16_t x, uint16_t y, MixerEntry *m) {
    GUI_CreateTextSelect(s, x, y, TEXTSELECT_64, curve_press, curve_text, m);
    GUI_TextSelectEnablePress(s, m->curve.type > CURVE_FIXED);
}

const char *percent_text(GuiObject *, int dir, void *data) {
    int8_t *value = static_cast<int8_t *>(data);
    bool changed = false;
    *value = (int8_t)GUI_TextSelectHelper(*value, -125, 125, dir, 1, 5, &changed);
    if (changed) {
        sync_mixers();
        MIXPAGE_RedrawGraphs();
    }
    return number(*value);
}

void percent_select(GuiTextSelect *s, uint16_t x, uint16_t y, uint32_t layout, int8_t *value) {
    GUI_CreateTextSelect(s, x, y, layout, nullptr, percent_text, value);
}

// ---- Simple ----

void simple_layout() {
    MixerEntry &m = mp.mixer[0];
    label(0, 84, 60, _tr_noop("Src"));
    source_select(&gui.select[0], 136, 60, &m.src);
    label(1, 84, 100, _tr_noop("Curve"));
    curve_select(&gui.select[1], 136, 100, &m);
    create_graph(0, 296, 55, 120, 150, &m);
    GUI_CreateLabelBox(&gui.label[2], 84, 140, 0, 0, &Display.font[DEFAULT_FONT], scale_text,
                       nullptr, nullptr);
    percent_select(&gui.select[2], 136, 140, TEXTSELECT_64, &m.scalar);
    label(3, 84, 180, _tr_noop("Offset"));
    percent_select(&gui.select[3], 136, 180, TEXTSELECT_64, &m.offset);
}

// ---- Expo & dual rate ----

void link_press(GuiObject *obj, const void *) {
    // Both buttons use this callback, so the object tells which rate was pressed.
    unsigned r = obj == &gui.button[MID].header ? MID : LOW;
    uint8_t link = r == MID ? LINK_MID : LINK_LOW;
    mp.link_curves ^= link;
    // Linking replaces the rate's own curve with the high rate's. Unlinking leaves that copy as
    // the starting point for a separate curve.
    if (mp.link_curves & link) {
        sync_mixers();
        set_src_enable(mp.mixer[0].curve.type);
        MIXPAGE_RedrawGraphs();
    }
    update_rate_widgets(r);
}

void expo_layout() {
    constexpr uint16_t X[3] = {84, 192, 296};
    constexpr const char *rate_names[3] = {_tr_noop("High-Rate"), _tr_noop("Mid-Rate"),
                                           _tr_noop("Low-Rate")};
    column_label(0, X[0], 32, _tr_noop("Src"));
    column_label(1, X[1], 32, _tr_noop("Switch1"));
    column_label(2, X[2], 32, _tr_noop("Switch2"));
    source_select(&gui.select[EXPO_SOURCE], X[0], 48, &mp.mixer[0].src);
    // The rates have no source selector of their own: their columns choose the switch, and the
    // source comes from the high rate.
    source_select(&gui.select[EXPO_SOURCE + MID], X[1], 48, &mp.mixer[MID].sw);
    source_select(&gui.select[EXPO_SOURCE + LOW], X[2], 48, &mp.mixer[LOW].sw);
    column_label(3, X[0], 72, rate_names[0]);
    for (unsigned r : {MID, LOW}) {
        // The headings of the mid and low columns are buttons that toggle the link to the high
        // rate's curve.
        GUI_CreateButton(&gui.button[r], X[r], 72, BUTTON_96, fixed_text, link_press,
                         rate_names[r]);
    }
    for (unsigned r = 0; r < 3; r++) {
        // Selector and "Linked" label are both created at the same place; update_rate_widgets then
        // hides what does not apply.
        curve_select(&gui.select[EXPO_CURVE + r], X[r], 96, &mp.mixer[r]);
        if (r) label(EXPO_LINKED + r - 1, X[r], 96, _tr_noop("Linked"));
    }
    GUI_CreateLabelBox(&gui.label[6], X[0], 122, 0, 0, &Display.font[DEFAULT_FONT], scale_text,
                       nullptr, nullptr);
    // Narrower and further right than the other two, to leave room for the "Scale" label at the
    // column's start.
    percent_select(&gui.select[EXPO_SCALE], 116, 120, TEXTSELECT_32, &mp.mixer[0].scalar);
    for (unsigned r : {MID, LOW})
        percent_select(&gui.select[EXPO_SCALE + r], X[r], 120, TEXTSELECT_64, &mp.mixer[r].scalar);
    for (unsigned r = 0; r < 3; r++) create_graph(r, X[r], 140, 96, 120, &mp.mixer[r]);
    // Has to come last, since it hides or shows objects created above.
    update_rate_widgets(MID);
    update_rate_widgets(LOW);
}

// ---- Complex ----

constexpr const char *mux_names[] = {_tr_noop("replace"), _tr_noop("mult"), _tr_noop("add"),
                                     _tr_noop("max"),     _tr_noop("min"),  _tr_noop("delay"),
                                     _tr_noop("beep")};

const char *count_text(GuiObject *, int dir, void *) {
    bool changed = false;
    // The count cannot fall below the current page: with mixer 3 on screen the lowest count is 3.
    int count = GUI_TextSelectHelper(mp.num_complex_mixers, mp.cur_mixer + 1, (int)SETUP_MIXERS,
                                     dir, 1, 1, &changed);
    if (changed) {
        // A mixer with source 0 would be unused, so a newly counted one gets source 1. Going from
        // 2 to 3 checks mixer[2]; one that was counted before returns with its old settings.
        if (count > mp.num_complex_mixers && !mp.mixer[count - 1].src) mp.mixer[count - 1].src = 1;
        // Set before sync_mixers, which copies it to num_mixers.
        mp.num_complex_mixers = (uint8_t)count;
        sync_mixers();
        MIXPAGE_RedrawGraphs();
    }
    return number(mp.num_complex_mixers);
}

void complex_rows();

const char *page_text(GuiObject *, int dir, void *) {
    bool changed = false;
    int page = GUI_TextSelectHelper(mp.cur_mixer + 1, 1, mp.num_mixers, dir, 1, 1, &changed);
    if (changed) {
        mp.cur_mixer = (int8_t)(page - 1);
        // Removes the objects from the "Switch" label on. The count and page selectors were
        // created earlier and stay, including the one whose callback is running.
        GUI_RemoveHierObjects(&gui.label[CX_SWITCH].header);
        // The widgets hold pointers to the previous mixer's fields, so they are created again
        // instead of redrawn.
        complex_rows();
        set_src_enable(current().curve.type);
    }
    return number(page);
}

// Items are mixer numbers from 1, apart from the two special values.
const char *mixer_name(uint8_t item) {
    if (item == REORDER_INSERTED) return _tr("New");
    if (item == REORDER_UNUSED) return "";
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", _tr("Mixer"), item);
    return tempstring;
}

void reorder_done(uint8_t *list) {
    // The null call ends the reordering, and the set-up screen is built again from the working
    // mixers.
    if (!list) {
        MIXPAGE_ChangeTemplate(1);
        return;
    }
    // Copied because positions are overwritten while later entries may still refer to them, and
    // one mixer may be listed more than once.
    MixerEntry old[SETUP_MIXERS];
    memcpy(old, mp.mixer, sizeof(old));
    unsigned n = 0, cur = (unsigned)mp.cur_mixer;
    bool found = false;
    // With mixer 1 current, the list 2, 1 puts old mixer 2 first and old mixer 1 second, and cur
    // becomes 1, so the same mixer stays on screen.
    for (; n < SETUP_MIXERS && list[n] != REORDER_UNUSED; n++) {
        uint8_t k = list[n];
        if (k == REORDER_INSERTED || k > SETUP_MIXERS) {
            memset(&mp.mixer[n], 0, sizeof(MixerEntry));
            mp.mixer[n].src = 1;
            mp.mixer[n].dest = mp.channel;
        } else {
            mp.mixer[n] = old[k - 1];
            // Of several copies of the current mixer the first is followed.
            if (!found && k == mp.cur_mixer + 1) {
                cur = n;
                found = true;
            }
        }
    }
    // The rest are fresh mixers of this channel: one that the count brings
    // back later must not land on another channel.
    for (unsigned i = n; i < SETUP_MIXERS; i++) {
        MIXER_InitMixer(&mp.mixer[i], mp.channel);
        mp.mixer[i].src = 0;
    }
    // An empty list still leaves one mixer, because the page selector counts from 1.
    if (n == 0) n = 1;
    mp.num_complex_mixers = (uint8_t)n;
    mp.num_mixers = (uint8_t)n;
    // If the current mixer was removed, the page stays where it was or goes back to the last one.
    mp.cur_mixer = (int8_t)(cur >= n ? n - 1 : cur);
}

void page_press(GuiObject *, void *) {
    PAGE_ShowReorderList(mp.order, mp.num_mixers, (uint8_t)mp.cur_mixer, SETUP_MIXERS, mixer_name,
                         reorder_done);
}

const char *mux_text(GuiObject *, int dir, void *) {
    MixerEntry &m = current();
    bool changed = false;
    m.mux = (uint8_t)GUI_TextSelectHelper(m.mux, MUX_REPLACE, MUX_BEEP, dir, 1, 1, &changed) & 0xF;
    if (changed) {
        MIXPAGE_RedrawGraphs();
        sync_mixers();
    }
    // The field can hold values beyond the table; those show the first name instead of reading
    // past the end.
    return _tr(mux_names[m.mux < std::size(mux_names) ? m.mux : 0]);
}

const char *trim_text(GuiObject *, const void *) {
    return current().usetrim ? _tr("Trim") : _tr("No Trim");
}

void trim_press(GuiObject *obj, const void *) {
    current().usetrim ^= 1;
    // The graph needs no redraw, since mixer_output does not look at the trim setting.
    _GUI_Redraw(obj);
}

// The rows of the current mixer, from the "Switch" label on.
void complex_rows() {
    // The reference is taken once and the selectors keep pointers into this mixer, so a change of
    // page has to run this again.
    MixerEntry &m = current();
    // Must be the first object created here: page_text removes everything from it on.
    label(CX_SWITCH, 84, 64, _tr_noop("Switch"));
    source_select(&gui.select[CX_SWITCH], 136, 64, &m.sw);
    label(CX_MUX, 244, 64, _tr_noop("Mux"));
    GUI_CreateTextSelect(&gui.select[CX_MUX], 296, 64, TEXTSELECT_64, nullptr, mux_text, nullptr);
    label(CX_SOURCE, 84, 98, _tr_noop("Src"));
    source_select(&gui.select[CX_SOURCE], 136, 98, &m.src);
    label(CX_CURVE, 84, 122, _tr_noop("Curve"));
    curve_select(&gui.select[CX_CURVE], 136, 122, &m);
    GUI_CreateBarGraph(&gui.bar, 244, 86, 10, 150, -10000, 10000, BAR_VERTICAL, eval_chan_cb,
                       nullptr);
    create_graph(0, 272, 86, 120, 150, &m);
    GUI_CreateLabelBox(&gui.label[CX_SCALE], 84, 156, 0, 0, &Display.font[DEFAULT_FONT], scale_text,
                       nullptr, nullptr);
    percent_select(&gui.select[CX_SCALE], 136, 156, TEXTSELECT_64, &m.scalar);
    label(CX_OFFSET, 84, 180, _tr_noop("Offset"));
    percent_select(&gui.select[CX_OFFSET], 136, 180, TEXTSELECT_64, &m.offset);
    GUI_CreateButton(&gui.button[0], 136, 214, BUTTON_96, trim_text, trim_press, nullptr);
    update_trim_button();
}

void complex_layout() {
    label(CX_COUNT, 84, 40, _tr_noop("Mixers"));
    GUI_CreateTextSelect(&gui.select[CX_COUNT], 136, 40, TEXTSELECT_64, nullptr, count_text,
                         nullptr);
    label(CX_PAGE, 244, 40, _tr_noop("Page"));
    GUI_CreateTextSelect(&gui.select[CX_PAGE], 296, 40, TEXTSELECT_64, page_press, page_text,
                         nullptr);
    // Puts the selection on the page selector when nothing is selected; an existing selection is
    // left alone.
    if (!GUI_GetSelected()) GUI_SetSelected(&gui.select[CX_PAGE].header);
    complex_rows();
}

// ---- the title row, OK and Cancel ----

const char *kind_text(GuiObject *, int dir, void *) {
    // The cyclic kinds are offered for helicopters alone.
    int max = Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX;
    bool changed = false;
    mp.cur_template = (uint8_t)GUI_TextSelectHelper(mp.cur_template, MIXERTEMPLATE_NONE, max, dir,
                                                    1, 1, &changed);
    // A partial rebuild: it keeps the title row, and with it this selector, whose callback is
    // still running.
    if (changed) MIXPAGE_ChangeTemplate(0);
    return MIXER_TemplateName(mp.cur_template);
}

// The mixers OK stores: an unused mid rate of Expo & dual rate is left
// out, so that the low rate after it is kept.
unsigned mixers_to_store(MixerEntry *out) {
    // With just the low rate in use, num_mixers is 3 and mixer[1] has source 0, so mixers 0 and 2
    // are stored and the result is 2. out needs room for SETUP_MIXERS entries.
    unsigned n = 0;
    for (unsigned i = 0; i < mp.num_mixers; i++) {
        if (mp.cur_template == MIXERTEMPLATE_EXPO_DR && i > 0 && !mp.mixer[i].src) continue;
        out[n++] = mp.mixer[i];
    }
    return n;
}

void warn_not_stored() {
    PAGE_ShowWarning(_tr("Mixer"),
                     _tr("The mixers do not fit into the mixer list:\nthe channel was not "
                         "changed."));
}

void setup_done(GuiObject *, const void *data) {
    bool refused = false;
    if (data) {
        // The old kind and limits are kept for the case that the mixers are refused after both
        // have been replaced.
        uint8_t old_kind = MIXER_GetTemplate(mp.channel);
        ChannelLimit old_limit;
        MIXER_GetLimit(mp.channel, &old_limit);
        MixerEntry list[SETUP_MIXERS];
        unsigned n = mixers_to_store(list);
        MIXER_SetLimit(mp.channel, &mp.limit);
        MIXER_SetTemplate(mp.channel, mp.cur_template);
        // On refusal both are put back, so the channel does not end up with a new kind over its
        // old mixers.
        if (!MIXER_SetMixers(list, n)) {
            MIXER_SetTemplate(mp.channel, old_kind);
            MIXER_SetLimit(mp.channel, &old_limit);
            refused = true;
        }
    }
    uint8_t top = mp.top_channel;
    PAGE_RemoveAllObjects();
    PAGE_MixerInit(top);
    // Shown after the list has been built, since building it would clear the warning from the
    // screen.
    if (refused) warn_not_stored();
}

// ---- the curve editor ----

constexpr const char *pos_neg_names[] = {_tr_noop("Symmetric"), _tr_noop("Pos"), _tr_noop("Neg")};

// Relies on the point types having consecutive values.
bool is_point_curve(unsigned type) {
    return type >= CURVE_3POINT && type <= CURVE_13POINT;
}

unsigned num_points(unsigned type) {
    // Each type has two points more than the one before: type 9 gives 2 * 9 - 15 = 3 and type 14
    // gives 13. A change to the curve type values breaks this formula.
    return 2 * type - 15;
}

// The parameter "Value" edits.
unsigned edited_parameter() {
    unsigned type = mp.edit_curve.type;
    // For point curves edit_point is the point's index. For expo and deadband, -1 and 0 edit
    // points[0] and 1 edits points[1]; other types have the one parameter.
    if (is_point_curve(type)) return (unsigned)mp.edit_point;
    if (type == CURVE_EXPO || type == CURVE_DEADBAND) return mp.edit_point > 0 ? 1 : 0;
    return 0;
}

void symmetric_follow() {
    // Only expo and deadband curves reach -1, so the points of a point curve are not overwritten
    // here.
    if (mp.edit_point < 0) mp.edit_curve.points[1] = mp.edit_curve.points[0];
}

int16_t eval_curve_cb(int16_t x, void *) {
    // Works on a copy, so that drawing a symmetric curve does not change the one being edited.
    CurveDef c = mp.edit_curve;
    if (mp.edit_point < 0 && (c.type == CURVE_EXPO || c.type == CURVE_DEADBAND))
        c.points[1] = c.points[0];
    // With an inverted source the curve is drawn mirrored, matching the mixer's graph on the
    // set-up screen.
    return (int16_t)CURVE_Evaluate(mp.mirror ? -x : x, &c);
}

// The graph, and the type's name, which shows an expo's value.
void redraw_curve() {
    _GUI_Redraw(&cgui.graph.header);
    _GUI_Redraw(&cgui.type.header);
}

int8_t percent_of(int16_t v) {
    // Hundredths of a percent to whole percent, cut toward zero: 4567 gives 45 and -4567 gives
    // -45.
    int p = v / 100;
    return (int8_t)(p < -100 ? -100 : p > 100 ? 100 : p);
}

bool curve_touch_cb(int16_t x, int16_t y, void *) {
    CurveDef &c = mp.edit_curve;
    if (c.type == CURVE_DEADBAND) {
        // Tenths of a percent 0...255 in a signed byte: a touch below the
        // axis is 0, never a wrapped large value.
        int v = y / 100;
        // Values above 127 are stored as negative bytes, which value_text reads back as unsigned.
        c.points[edited_parameter()] = (int8_t)(uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
    } else if (c.type == CURVE_EXPO) {
        c.points[edited_parameter()] = percent_of(y);
    } else if (is_point_curve(c.type)) {
        // Picks the nearest point. With 5 points the spacing is 20000 / 4 = 5000, and a touch at
        // -4000 gives (-4000 + 10000 + 2500) / 5000 = 1, the point at -5000.
        int n = (int)num_points(c.type), s = 20000 / (n - 1);
        // Undoes the mirroring of the drawing, so that the touched point is the one that moves.
        int xp = mp.mirror ? -x : x;
        int index = (xp + 10000 + s / 2) / s;
        index = index < 0 ? 0 : index >= n ? n - 1 : index;
        if (index != mp.edit_point) {
            mp.edit_point = (int8_t)index;
            _GUI_Redraw(&cgui.select[1].header);
        }
        c.points[index] = percent_of(y);
    } else {
        // The remaining types have a single parameter, set by the horizontal position.
        c.points[0] = percent_of(x);
    }
    // After the new value is in and before the redraws, so that both halves of a symmetric curve
    // agree.
    symmetric_follow();
    _GUI_Redraw(&cgui.select[2].header);
    _GUI_Redraw(&cgui.type.header);
    return true;
}

const char *curve_type_text(GuiObject *, int dir, void *) {
    CurveDef &c = mp.edit_curve;
    // Only the number of points can be changed here. The editor's rows are laid out for the type
    // it was opened with, so other types are just shown.
    if (is_point_curve(c.type)) {
        bool changed = false;
        c.type = (uint8_t)GUI_TextSelectHelper(c.type, CURVE_3POINT, CURVE_13POINT, dir, 1, 1,
                                               &changed) &
                 0x7F;
        if (changed) {
            // Fewer points may leave the chosen one past the end: index 6 of 7 points becomes
            // index 4 when the curve goes to 5.
            if (mp.edit_point >= (int)num_points(c.type))
                mp.edit_point = (int8_t)(num_points(c.type) - 1);
            redraw_curve();
            _GUI_Redraw(&cgui.select[1].header);
            _GUI_Redraw(&cgui.select[2].header);
        }
    }
    return CURVE_GetName(tempstring, sizeof(tempstring), &c);
}

const char *smooth_text(GuiObject *, int dir, void *) {
    bool changed = false;
    mp.edit_curve.smooth =
        (uint8_t)GUI_TextSelectHelper(mp.edit_curve.smooth, 0, 1, dir, 1, 1, &changed) & 1;
    if (changed) {
        redraw_curve();
        _GUI_Redraw(&cgui.select[2].header);
    }
    return mp.edit_curve.smooth ? _tr("Yes") : _tr("No");
}

const char *point_text(GuiObject *, int dir, void *) {
    bool changed = false;
    mp.edit_point = (int8_t)GUI_TextSelectHelper(
        mp.edit_point, 0, (int)num_points(mp.edit_curve.type) - 1, dir, 1, 1, &changed);
    if (changed) _GUI_Redraw(&cgui.select[2].header);
    // Points are counted from 0 in the state and from 1 on the screen.
    return number(mp.edit_point + 1);
}

const char *pos_neg_text(GuiObject *, int dir, void *data) {
    bool changed = false;
    mp.edit_point = (int8_t)GUI_TextSelectHelper(mp.edit_point, -1, 1, dir, 1, 1, &changed);
    if (changed) {
        redraw_curve();
        // The data is the "Value" selector, which has to show the other side's value now.
        _GUI_Redraw(&static_cast<GuiTextSelect *>(data)->header);
    }
    return _tr(pos_neg_names[mp.edit_point + 1]);
}

const char *value_text(GuiObject *, int dir, void *) {
    // A reference into the edited curve, so the steps below change it directly.
    int8_t &p = mp.edit_curve.points[edited_parameter()];
    int8_t before = p;
    const char *text;
    if (mp.edit_curve.type == CURVE_DEADBAND) {
        // The byte is taken as unsigned tenths: a stored -56 is 200 and is shown as "20.0".
        int v = GUI_TextSelectHelper((uint8_t)p, 0, 255, dir, 1, 5, nullptr);
        p = (int8_t)(uint8_t)v;
        tfp_snprintf(tempstring, sizeof(tempstring), "%d.%d", v / 10, v % 10);
        text = tempstring;
    } else {
        text = PAGEMIXER_SetNumberCB(nullptr, dir, &p);
    }
    symmetric_follow();
    // Compared with the old value because neither branch reports a change.
    if (p != before) redraw_curve();
    return text;
}

void curve_label(unsigned i, uint16_t y, const char *text) {
    GUI_CreateLabelBox(&cgui.label[i], 8, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text, nullptr,
                       text);
}

void curve_done(GuiObject *, const void *data) {
    // Null data means Cancel, and the edited copy is dropped. OK writes to the curve of the
    // working mixer; the model waits for the set-up screen's own OK.
    if (data) {
        symmetric_follow();
        *mp.curve = mp.edit_curve;
    }
    PAGE_RemoveAllObjects();
    // The objects are gone by now, and the parent builds the screen that follows.
    mp.parent();
}

} // namespace

void MIXPAGE_OpenSetup(unsigned channel) {
    mp.channel = (uint8_t)channel;
    mp.cur_template = MIXER_GetTemplate(channel);
    PAGE_SetModal(1);
    MIXER_GetLimit(channel, &mp.limit);
    // Every slot starts as an unused mixer of this channel, so the ones MIXER_GetMixers does not
    // fill are ready for a later rate or count.
    for (MixerEntry &m : mp.mixer) {
        MIXER_InitMixer(&m, channel);
        m.src = 0;
    }
    unsigned read = 0;
    if (mp.cur_template != MIXERTEMPLATE_NONE)
        read = MIXER_GetMixers(channel, mp.mixer, SETUP_MIXERS);
    // At least 1, also for a channel without mixers, so that the Complex layout has a page to
    // show.
    mp.num_complex_mixers = (uint8_t)(read ? read : 1);
    // Rates start linked; a stored curve that differs from the high rate's unlinks its rate.
    // Missing rates thus take the high rate's curve when their switch is chosen.
    mp.link_curves = LINK_MID | LINK_LOW;
    if (mp.cur_template == MIXERTEMPLATE_EXPO_DR) {
        if (read >= 2 && !same_curve(mp.mixer[MID].curve, mp.mixer[0].curve))
            mp.link_curves &= (uint8_t)~LINK_MID;
        if (read >= 3 && !same_curve(mp.mixer[LOW].curve, mp.mixer[0].curve))
            mp.link_curves &= (uint8_t)~LINK_LOW;
    }
    // Gives the cursors and the bar values to show before the first slow tick.
    memcpy(mp.raw, MIXER_GetInputs(), sizeof(mp.raw));
    // From here on MIXPAGE_SetupEvent is active; PAGE_MixerInit sets -1 again.
    mp.cur_mixer = 0;
    mp.parent = nullptr;
    // This one is not part of mp, so the memset in PAGE_MixerInit does not clear a request left
    // from an earlier screen.
    pending_curve = nullptr;
    MIXPAGE_ChangeTemplate(1);
}

void MIXPAGE_ChangeTemplate(int full) {
    // Outside the Complex layout the first mixer is the current one, which the cursors and the
    // source rule count on.
    if (mp.cur_template != MIXERTEMPLATE_COMPLEX || mp.cur_mixer < 0 ||
        mp.cur_mixer >= mp.num_complex_mixers)
        mp.cur_mixer = 0;
    // A plane has no swash, so a cyclic kind found there is treated as no kind.
    if (Model.type == MODELTYPE_PLANE && mp.cur_template > MIXERTEMPLATE_COMPLEX)
        mp.cur_template = MIXERTEMPLATE_NONE;
    // Before the layouts, which read the mixer count, the sources and the links.
    sync_mixers();
    if (full) {
        PAGE_RemoveAllObjects();
        GUI_CreateLabelBox(&gui.title, TITLE_X, TITLE_Y, 0, 0, &Display.font[TITLE_FONT],
                           MIXPAGE_ChanNameProtoCB, nullptr,
                           reinterpret_cast<const void *>(intptr_t{mp.channel}));
        GUI_CreateTextSelect(&gui.kind, KIND_X, KIND_Y, TEXTSELECT_64, nullptr, kind_text, nullptr);
        PAGE_CreateCancelButton(CANCEL_X, HEADER_Y, setup_done);
        PAGE_CreateOkButton(OK_X, HEADER_Y, setup_done);
    } else if (mp.first_obj) {
        // Removes the template area and leaves the title row with its selector and buttons.
        GUI_RemoveHierObjects(mp.first_obj);
    }
    // Holds as long as each layout creates label[0] first; an object created before it would
    // survive the next change of kind.
    mp.first_obj = &gui.label[0].header;
    switch (mp.cur_template) {
    case MIXERTEMPLATE_SIMPLE: simple_layout(); break;
    case MIXERTEMPLATE_EXPO_DR: expo_layout(); break;
    case MIXERTEMPLATE_COMPLEX: complex_layout(); break;
    // Nothing was created, so the next change has nothing to remove.
    default: mp.first_obj = nullptr; break;
    }
    // The source selector is new and needs its state set again; for kinds without one the call
    // returns at once.
    set_src_enable(current().curve.type);
}

void MIXPAGE_EditCurves(CurveDef *curve, void (*return_cb)()) {
    unsigned type = curve->type;
    // Returns before anything is removed, so a refused call leaves the screen as it was.
    if (type <= CURVE_FIXED) return;
    PAGE_RemoveAllObjects();
    // While this is set, the set-up screen's slow tick does nothing.
    mp.parent = return_cb;
    mp.curve = curve;
    // Edits go to this copy and reach *curve on OK.
    mp.edit_curve = *curve;
    mp.edit_point = 0;
    mp.mirror = INPUT_IsInverted(current().src);
    // Equal halves open as "Symmetric", so that one value edits both.
    if ((type == CURVE_EXPO || type == CURVE_DEADBAND) && curve->points[0] == curve->points[1])
        mp.edit_point = -1;
    GUI_CreateTextSelect(&cgui.type, 8, 8, TEXTSELECT_64, nullptr, curve_type_text, nullptr);
    PAGE_CreateCancelButton(CANCEL_X, HEADER_Y, curve_done);
    PAGE_CreateOkButton(OK_X, HEADER_Y, curve_done);
    uint16_t value_y = 80;
    if (is_point_curve(type)) {
        curve_label(0, 40, _tr_noop("Smooth"));
        GUI_CreateTextSelect(&cgui.select[0], 8, 56, TEXTSELECT_64, nullptr, smooth_text, nullptr);
        curve_label(1, 80, _tr_noop("Point"));
        GUI_CreateTextSelect(&cgui.select[1], 8, 96, TEXTSELECT_64, nullptr, point_text, nullptr);
        value_y = 120;
    } else if (type == CURVE_EXPO || type == CURVE_DEADBAND) {
        curve_label(0, 40, _tr_noop("Pos/Neg"));
        // The "Value" selector is created further down, but its address is fixed and is used only
        // when the choice changes.
        GUI_CreateTextSelect(&cgui.select[1], 8, 56, TEXTSELECT_64, nullptr, pos_neg_text,
                             &cgui.select[2]);
    }
    // "Value" has index 2 for every type, which the redraws in the callbacks depend on; only its
    // height varies.
    curve_label(2, value_y, _tr_noop("Value"));
    GUI_CreateTextSelect(&cgui.select[2], 8, (uint16_t)(value_y + 16), TEXTSELECT_64, nullptr,
                         value_text, nullptr);
    // Both axes span -100...100 % here, since the editor shows the bare curve without scale and
    // offset.
    GUI_CreateXYGraph(&cgui.graph, 240, 36, 232, 232, -10000, -10000, 10000, 10000, 2500, 2500,
                      eval_curve_cb, nullptr, curve_touch_cb, nullptr);
}

void MIXPAGE_RedrawGraphs() {
    // Each layout creates different graphs, so only those of the present kind may be redrawn.
    switch (mp.cur_template) {
    case MIXERTEMPLATE_SIMPLE: _GUI_Redraw(&gui.graph[0].header); break;
    case MIXERTEMPLATE_EXPO_DR:
        // The graphs of rates without a switch are hidden and are passed over.
        for (GuiXYGraph &g : gui.graph)
            if (!(g.header.flags & GUI_HIDDEN)) _GUI_Redraw(&g.header);
        break;
    case MIXERTEMPLATE_COMPLEX:
        _GUI_Redraw(&gui.graph[0].header);
        _GUI_Redraw(&gui.bar.header);
        break;
    default: break;
    }
}

void MIXPAGE_SetupEvent() {
    // Nothing to do on the list and the limits screen, where cur_mixer is -1, nor under the curve
    // editor, whose objects occupy the memory of the graphs.
    if (mp.cur_mixer < 0 || mp.parent) return;
    if (pending_curve) {
        // The request is kept, and the graphs wait with it, until the finger is lifted.
        if (objTOUCHED) return;
        MixerEntry *m = pending_curve;
        // Cleared before opening, so that a curve without an editor is not tried again on each
        // tick.
        pending_curve = nullptr;
        open_curve(m);
        return;
    }
    // The kind is tested first, so the inputs are fetched only when there are graphs to show them,
    // and redrawn only when the fetch reports a change.
    if (mp.cur_template >= MIXERTEMPLATE_SIMPLE && mp.cur_template <= MIXERTEMPLATE_COMPLEX &&
        MIXER_GetCachedInputs(mp.raw, 100))
        MIXPAGE_RedrawGraphs();
}
