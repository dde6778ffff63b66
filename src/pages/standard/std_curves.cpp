// The standard pages with graphs: dual rate and expo, throttle and pitch
// curves. Their graphs follow the sticks.
#include <cstdlib>

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/dialogs.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/standard/std_pages.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

// Shows and edits the curves of the standard model's roles directly in the mixers that hold them.
// Opening a page clears the per-visit state, collects the role's mixers into sp.mixer and creates
// the objects, or just the invalid label when the mixers do not fit the switch. Selector callbacks
// write into those mixers and report the change to the mixer code. A change of function, mode or
// hold merely sets rebuild_pending, and the page's event then removes and recreates the screen.
// Without a pending rebuild, the event refreshes sp.raw and redraws the graphs when an input has
// moved.
StdDrExpObjects &dr = gui_objs.u.standard.drexp;
StdCurvesObjects &cv = gui_objs.u.standard.curves;
StdPageState &sp = pagemem.standard;
StdKeptState &kept = std_kept;

constexpr unsigned PAGE_DREXP = 21, PAGE_THROCURVES = 24, PAGE_PITCURVES = 25;
constexpr unsigned CURVE_PAGE_PITCH = 0, CURVE_PAGE_THROTTLE = 1, MODE_HOLD = 3;
constexpr int32_t MOVE_THRESHOLD = 100; // 1 %
// Full deflection is 10000, so 12500 is what the largest rate, 125 %, makes of it; both fit in
// int16_t.
constexpr int16_t FULL = 10000, DR_FULL = 12500;

constexpr uint16_t COLUMN_X[3] = {84, 192, 296};
constexpr uint16_t SRC_LABEL_X = 192, SRC_X = 224, SRC_GAP = 4, SRC_Y = 52, DR_MODE_Y = 72,
                   DR_RATE_Y = 92, DR_EXPO_Y = 112, DR_GRAPH_Y = 132, DR_GRAPH_W = 96,
                   DR_GRAPH_H = 120, DR_LABEL_W = 96, DR_LABEL_H = 16;
constexpr uint16_t MODE_LABEL_X = 272, MODE_LABEL_Y = 36, MODE_X = 320, MODE_Y = 35, ENABLED_Y = 56,
                   HOLD_Y = 55, SWITCH_X = 392, POINT_LABEL_X = 84, POINT_LABEL_Y = 84,
                   POINT_X = 100, POINT_Y = 83, POINT_H = 20, LOCK_X = 172, GRAPH_X = 240,
                   GRAPH_Y = 80, GRAPH_SIZE = 182;

// Set by a selector whose change rebuilds the screen; the page's event
// does it, outside the selector's own callback.
bool rebuild_pending;

// The mapped source is taken down to the first switch of its group before the positions are
// counted.
int switch_positions(unsigned role) {
    return INPUT_NumSwitchPos(
        INPUT_GetFirstSwitch(INPUT_SourceNumber(mapped_std_channels.switches[role])));
}

// The modulo keeps the index inside sp.raw, and the clamp keeps the marker inside the graph's
// horizontal range: an input of 10400 is drawn at 10000.
int16_t source_x(const MixerEntry *mixer) {
    int32_t x = sp.raw[INPUT_SourceNumber(mixer->src) % NUM_SAFETY];
    return (int16_t)(x > FULL ? FULL : x < -FULL ? -FULL : x);
}

// The state is cleared before the inputs are read, otherwise the fresh copy for the graphs would
// be wiped. What is in kept survives, so the page reopens on the last function or mode.
void start_page() {
    PAGE_SetModal(0);
    sp = {};
    rebuild_pending = false;
    STDMIX_ReadInputs();
}

// ---- dual rate and expo ----

constexpr const char *function_names[3] = {"AIL", "ELE", "RUD"};

uint8_t drexp_channel() {
    const MappedSimpleChannels &m = mapped_std_channels;
    return kept.drexp_func == 0 ? m.aile : kept.drexp_func == 1 ? m.elev : m.rudd;
}

// The rate scales the curve's output: a curve value of 8000 at a rate of 125 is drawn at 10000.
int16_t drexp_curve(int16_t x, void *data) {
    const MixerEntry *mixer = sp.mixer[STDMIX_Index(data)];
    return (int16_t)(CURVE_Evaluate(x, &mixer->curve) * mixer->scalar / 100);
}

// Gives one marker, for position 0, and ends the series with false at the next. The limits match
// the graph's vertical range, so a rate above 100 % is not cut at 10000.
bool drexp_point(int16_t *x, int16_t *y, uint8_t pos, void *data) {
    if (pos != 0) return false;
    const MixerEntry *mixer = sp.mixer[STDMIX_Index(data)];
    *x = source_x(mixer);
    *y = STDMIX_EvalMixerCb(*x, mixer, DR_FULL, -DR_FULL);
    return true;
}

const char *function_text(GuiObject *, int dir, void *) {
    bool changed = false;
    kept.drexp_func = (uint8_t)GUI_TextSelectHelper(kept.drexp_func, 0, 2, dir, 1, 1, &changed);
    if (changed) rebuild_pending = true;
    return function_names[kept.drexp_func % 3];
}

// Each column edits a mixer of its own, so the other graphs need no redraw.
void column_changed(unsigned column) {
    MIXER_MixerChanged(sp.mixer[column]);
    _GUI_Redraw(&dr.graph[column].header);
}

const char *rate_text(GuiObject *, int dir, void *data) {
    unsigned column = STDMIX_Index(data);
    MixerEntry *mixer = sp.mixer[column];
    bool changed = false;
    // The ceiling of 125 fits the int8_t scalar.
    mixer->scalar = (int8_t)GUI_TextSelectHelper(mixer->scalar, 0, 125, dir, 1, 5, &changed);
    if (changed) column_changed(column);
    return STDMIX_Number(mixer->scalar, "", "%");
}

// The same expo on both sides of the centre.
const char *expo_text(GuiObject *, int dir, void *data) {
    unsigned column = STDMIX_Index(data);
    int8_t *points = sp.mixer[column]->curve.points;
    bool changed = false;
    points[0] = (int8_t)GUI_TextSelectHelper(points[0], -100, 100, dir, 1, 5, &changed);
    // The second point is overwritten only on a change, so a model whose two sides differ keeps
    // them until the expo is edited. Showing the page alters nothing.
    if (changed) {
        points[1] = points[0];
        column_changed(column);
    }
    return points[0] ? STDMIX_Number(points[0], "", "%") : _tr("LIN");
}

void build_drexp() {
    unsigned role = SWITCHFUNC_DREXP_AIL + kept.drexp_func % 3;
    STDMIX_ShowHeader(PAGE_DREXP, (int)role);
    // The mixers must be collected before the check below, and again on each rebuild, because the
    // function chosen decides the channel.
    sp.mixer_count = (uint8_t)STDMIX_GetMixers(sp.mixer, drexp_channel(), STD_MAX_MIXERS);
    int positions = switch_positions(role);
    // The role needs one mixer for each switch position. Up to four are collected although three
    // columns exist, so a surplus fourth is counted and refused, not silently ignored.
    if (sp.mixer_count == 0 || sp.mixer_count != positions || positions > 3) {
        // A zero count keeps the page's event from redrawing graphs that were not created.
        sp.mixer_count = 0;
        STDMIX_ShowInvalid();
        return;
    }
    // Ends before the selector, however long its translation.
    uint16_t w, h;
    GUI_TextSize(_tr("Src"), GUI_StyleFont(&Display.font[DEFAULT_FONT]), &w, &h);
    // With a text 20 wide, 24 is less than the 32 between label and selector, so the label stays
    // at 192. With 60 it moves left to 224 - 4 - 60 = 160, and from 220 on it starts at 0, which
    // keeps the unsigned subtraction from wrapping.
    uint16_t label_x = (uint16_t)(w + SRC_GAP < SRC_X - SRC_LABEL_X ? SRC_LABEL_X
                                  : w + SRC_GAP < SRC_X             ? SRC_X - SRC_GAP - w
                                                                    : 0);
    GUI_CreateLabelBox(&dr.src_label, label_x, SRC_Y, 0, 0, &Display.font[DEFAULT_FONT],
                       STDMIX_TrText, nullptr, _tr_noop("Src"));
    GUI_CreateTextSelect(&dr.src, SRC_X, SRC_Y, TEXTSELECT_32, nullptr, function_text, nullptr);
    for (unsigned c = 0; c < sp.mixer_count; c++) {
        uint16_t x = COLUMN_X[c];
        GUI_CreateLabelBox(
            &dr.mode[c], x, DR_MODE_Y, DR_LABEL_W, DR_LABEL_H, &Display.font[DEFAULT_FONT],
            [](GuiObject *, const void *d) { return STDMIX_ModeName(STDMIX_Index(d)); }, nullptr,
            STDMIX_Data(c));
        GUI_CreateTextSelect(&dr.rate[c], x, DR_RATE_Y, TEXTSELECT_64, nullptr, rate_text,
                             STDMIX_Data(c));
        GUI_CreateTextSelect(&dr.expo[c], x, DR_EXPO_Y, TEXTSELECT_64, nullptr, expo_text,
                             STDMIX_Data(c));
        GUI_CreateXYGraph(&dr.graph[c], x, DR_GRAPH_Y, DR_GRAPH_W, DR_GRAPH_H, -FULL, -DR_FULL,
                          FULL, DR_FULL, 0, 0, drexp_curve, drexp_point, nullptr, STDMIX_Data(c));
    }
}

// ---- throttle and pitch curves ----

bool pitch_page() {
    return kept.curve_page == CURVE_PAGE_PITCH;
}

// A count that is not positive becomes 0, so that a negative one does not turn into a huge
// unsigned number of modes.
unsigned curve_positions() {
    int n = switch_positions(SWITCHFUNC_FLYMODE);
    return n > 0 ? (unsigned)n : 0;
}

// Four entries for each page: pitch in hold mode uses entry 3, throttle in mode 2 uses entry 6.
// The masks keep the index below 8, and the reference lets lock_press change the entry in place.
uint8_t &lock_bits() {
    return kept.lock[(kept.curve_mode & 3) + 4 * (kept.curve_page & 1)];
}

// Bit 0 belongs to point 1, so a byte of 5 marks points 1 and 3. Point 0 has no bit and must be
// ruled out before the shift, where point - 1 would wrap.
bool is_manual(unsigned point) {
    return point > 0 && (lock_bits() >> (point - 1) & 1);
}

// Comparing first switches makes two positions of one switch equal. A source of 0 matches nothing.
bool same_switch(unsigned a, unsigned b) {
    return a && INPUT_GetFirstSwitch(INPUT_SourceNumber(a)) ==
                    INPUT_GetFirstSwitch(INPUT_SourceNumber(b));
}

// The pitch role has a hold curve when the last of its third and fourth
// mixers follows the hold switch.
uint8_t read_pitch_hold() {
    if (!pitch_page()) return 0;
    // Relies on STDMIX_GetMixers having set the unused entries to null. With a two-position flight
    // mode switch the hold mixer is entry 2, with a three-position one entry 3.
    const MixerEntry *last = sp.mixer[3] ? sp.mixer[3] : sp.mixer[2];
    return last && same_switch(last->sw, mapped_std_channels.switches[SWITCHFUNC_HOLD]);
}

// The mixer of the mode shown, or null when the mode has no curve.
MixerEntry *mode_mixer() {
    unsigned n = curve_positions();
    if (kept.curve_mode < n) return sp.mixer[kept.curve_mode];
    // The hold curve sits directly after the flight modes' mixers, at index n.
    if (kept.curve_mode == MODE_HOLD && pitch_page() && kept.pitch_hold) return sp.mixer[n];
    return nullptr;
}

// Points the curve has, at most the nine the page shows.
unsigned shown_points() {
    if (!sp.cur) return 0;
    unsigned n = CURVE_NumPoints(&sp.cur->curve);
    return n < STD_CURVE_POINTS ? n : STD_CURVE_POINTS;
}

// Every point between two anchors (the ends and the "Manual" points) on
// the straight line between them.
void interpolate() {
    unsigned last = shown_points();
    if (last < 2) return;
    last--;
    int8_t *p = sp.cur->curve.points;
    unsigned c = 0;
    for (unsigned i = 1; i <= last; i++) {
        // The last point counts as an anchor even without a lock bit, so the final segment gets
        // filled too.
        if (i != last && !is_manual(i)) continue;
        for (unsigned j = c + 1; j < i; j++) {
            // With anchors -100 at point 0 and 100 at point 4, points 1 to 3 become -50, 0 and 50.
            // The casts keep the arithmetic signed, as a falling segment would otherwise wrap, and
            // multiplying before dividing keeps the fraction until the end.
            p[j] = (int8_t)(p[c] + (p[i] - p[c]) * (int)(j - c) / (int)(i - c));
            _GUI_Redraw(&cv.point[j].header);
        }
        c = i;
    }
    // Reported once, after the whole curve is consistent. This also covers the edited anchor
    // itself.
    MIXER_MixerChanged(sp.cur);
    _GUI_Redraw(&cv.graph.header);
}

const char *point_text(GuiObject *, int dir, void *data) {
    unsigned j = STDMIX_Index(data);
    if (j >= shown_points()) return "";
    int8_t &point = sp.cur->curve.points[j];
    bool changed = false;
    // Automatic points ignore the direction, since their value follows from the anchors around
    // them.
    if (j == 0 || j + 1 == shown_points() || is_manual(j))
        point = (int8_t)GUI_TextSelectHelper(point, -100, 100, dir, 1, 5, &changed);
    if (changed) interpolate();
    return STDMIX_Number(point);
}

const char *lock_text(GuiObject *, const void *data) {
    return is_manual(STDMIX_Index(data)) ? _tr("Manual") : _tr("Auto");
}

// Buttons exist for inner points only, so j is at least 1 and the shift is valid.
void lock_press(GuiObject *obj, const void *data) {
    unsigned j = STDMIX_Index(data);
    lock_bits() ^= (uint8_t)(1u << (j - 1));
    GUI_TextSelectEnable(&cv.point[j], is_manual(j));
    _GUI_Redraw(obj);
    _GUI_Redraw(&cv.point[j].header);
    // A point made manual keeps its present value as the new anchor. One made automatic again has
    // to be pulled back onto the line between its neighbours.
    if (!is_manual(j)) interpolate();
}

// Needs sp.cur; build_points creates the graph only when shown_points found a curve there.
int16_t mode_curve(int16_t x, void *) {
    return (int16_t)CURVE_Evaluate(x, &sp.cur->curve);
}

bool mode_point(int16_t *x, int16_t *y, uint8_t pos, void *) {
    if (pos != 0) return false;
    *x = source_x(sp.cur);
    *y = STDMIX_EvalMixerCb(*x, sp.cur, FULL, -FULL);
    return true;
}

// A two-position flight mode switch has no mode 2 on the pitch page:
// stepping skips it.
const char *mode_text(GuiObject *, int dir, void *) {
    unsigned n = curve_positions();
    // The pitch page offers hold even before such a curve exists, so that it can be switched on
    // from there.
    int max = pitch_page() ? (int)MODE_HOLD : (int)n - 1;
    bool changed = false;
    int mode = GUI_TextSelectHelper(kept.curve_mode, 0, max, dir, 1, 1, &changed);
    // With two positions, a step up from mode 1 gives 2 and becomes 3, and a step down from 3
    // gives 2 and becomes 1. With three positions the condition never holds.
    if (pitch_page() && mode >= (int)n && mode < (int)MODE_HOLD)
        mode = dir > 0 ? (int)MODE_HOLD : (int)n - 1;
    if (changed && mode != kept.curve_mode) {
        kept.curve_mode = (uint8_t)mode;
        rebuild_pending = true;
    }
    return STDMIX_ModeName(kept.curve_mode);
}

// Adds or drops the pitch role's hold curve (a copy of the normal curve
// that follows the hold switch). A refusal keeps the model as it was.
void set_pitch_hold(uint8_t on) {
    // The list holds copies with room for one entry more than is fetched, so edits do not reach
    // the model until MIXER_SetMixers accepts them.
    MixerEntry list[STD_MAX_MIXERS + 1];
    unsigned count = MIXER_GetMixers(mapped_std_channels.pitch, list, STD_MAX_MIXERS);
    if (count < 2) return;
    unsigned n = (unsigned)INPUT_NumSwitchPos(INPUT_SourceNumber(list[1].sw));
    if (n < 2 || n > 3) return;
    if (on) {
        // When entry n already exists, its own curve is kept and just its switch is set again.
        if (count == n) list[n] = list[0];
        // The inverted first position is active in the other positions of the hold switch.
        list[n].sw = INPUT_SetInverted(
            INPUT_GetFirstSwitch(INPUT_SourceNumber(mapped_std_channels.switches[SWITCHFUNC_HOLD])),
            true);
        count = n + 1;
    } else {
        count = n;
    }
    if (!MIXER_SetMixers(list, count)) {
        fprintf(stderr, "pitch curves: the hold curve could not be %s: the mixer list is full\n",
                on ? "added" : "removed");
        PAGE_ShowWarning(_tr("Pitch curves"),
                         _tr("The mixer list is full: the hold curve was not changed."));
        return;
    }
    // Reached only after success, so the selector goes on showing the old state when the change
    // was refused.
    kept.pitch_hold = on;
}

const char *pitch_hold_text(GuiObject *, int dir, void *) {
    bool changed = false;
    int on = GUI_TextSelectHelper(kept.pitch_hold, 0, 1, dir, 1, 1, &changed);
    if (changed) {
        set_pitch_hold((uint8_t)on);
        // Asked for even after a refusal: the rebuild collects the mixers again and reads the hold
        // state back from them.
        rebuild_pending = true;
    }
    return kept.pitch_hold ? _tr("On") : _tr("Off");
}

const char *hold_switch_text(GuiObject *, const void *) {
    size_t len = (size_t)tfp_snprintf(tempstring, sizeof(tempstring), "%s ", _tr("Switch"));
    // Without this return the remaining size below would wrap to a huge value when the translated
    // text fills the buffer.
    if (len >= sizeof(tempstring)) return tempstring;
    INPUT_SourceNameAbbrevSwitch(tempstring + len, sizeof(tempstring) - len,
                                 mapped_std_channels.switches[SWITCHFUNC_HOLD]);
    return tempstring;
}

constexpr const char *point_names[STD_CURVE_POINTS] = {
    _tr_noop("L"), "2", "3", "4", _tr_noop("M"), "6", "7", "8", _tr_noop("H")};

void build_points() {
    unsigned points = shown_points();
    for (unsigned j = 0; j < points; j++) {
        uint16_t y = (uint16_t)(POINT_Y + POINT_H * j);
        GUI_CreateLabelBox(&cv.point_name[j], POINT_LABEL_X,
                           (uint16_t)(POINT_LABEL_Y + POINT_H * j), 16, 16,
                           &Display.font[DEFAULT_FONT], STDMIX_TrText, nullptr, point_names[j]);
        GUI_CreateTextSelect(&cv.point[j], POINT_X, y, TEXTSELECT_32, nullptr, point_text,
                             STDMIX_Data(j));
        // The two end points are always anchors and get no lock button.
        if (j == 0 || j + 1 == points) continue;
        GUI_CreateButton(&cv.lock[j], LOCK_X, y, BUTTON_64, lock_text, lock_press, STDMIX_Data(j));
        GUI_TextSelectEnable(&cv.point[j], is_manual(j));
    }
    if (points)
        GUI_CreateXYGraph(&cv.graph, GRAPH_X, GRAPH_Y, GRAPH_SIZE, GRAPH_SIZE, -FULL, -FULL, FULL,
                          FULL, 0, 0, mode_curve, mode_point, nullptr, nullptr);
}

void build_curves() {
    bool pitch = pitch_page();
    STDMIX_ShowHeader(pitch ? PAGE_PITCURVES : PAGE_THROCURVES, SWITCHFUNC_FLYMODE);
    uint8_t channel = pitch ? mapped_std_channels.pitch : mapped_std_channels.throttle;
    sp.mixer_count = (uint8_t)STDMIX_GetMixers(sp.mixer, channel, STD_MAX_MIXERS);
    unsigned n = curve_positions();
    // Has to follow the collection of the mixers and precede the check, which counts the hold
    // curve: three flight modes with hold need four mixers.
    kept.pitch_hold = read_pitch_hold();
    if (n < 2 || n > 3 || sp.mixer_count != n + kept.pitch_hold) {
        sp.cur = nullptr;
        STDMIX_ShowInvalid();
        return;
    }
    // A mode the switch (or this page) lacks shows the last flight mode.
    if (kept.curve_mode >= n && (!pitch || kept.curve_mode != MODE_HOLD))
        kept.curve_mode = (uint8_t)(n - 1);
    // Null in hold mode while no hold curve exists. The points and graph are then left out, but
    // the selector that adds the curve still appears.
    sp.cur = mode_mixer();
    GUI_CreateLabelBox(&cv.mode_label, MODE_LABEL_X, MODE_LABEL_Y, 0, 0,
                       &Display.font[DEFAULT_FONT], STDMIX_TrText, nullptr, _tr_noop("Mode"));
    GUI_CreateTextSelect(&cv.mode, MODE_X, MODE_Y, TEXTSELECT_96, nullptr, mode_text, nullptr);
    if (kept.curve_mode == MODE_HOLD) {
        // Narrow: the default style would run into the selector beside it.
        GUI_CreateLabelBox(&cv.enabled_label, MODE_LABEL_X, ENABLED_Y, 0, 0,
                           &Display.font[NARROW_FONT], STDMIX_TrText, nullptr, _tr_noop("Enabled"));
        GUI_CreateTextSelect(&cv.hold, MODE_X, HOLD_Y, TEXTSELECT_32, nullptr, pitch_hold_text,
                             nullptr);
        GUI_CreateLabelBox(&cv.switch_label, SWITCH_X, ENABLED_Y, 0, 0, &Display.font[DEFAULT_FONT],
                           hold_switch_text, nullptr, nullptr);
    }
    build_points();
}

void open_curves(unsigned curve_page) {
    start_page();
    // Set before building, because the channel, the title and the lock entries all depend on it.
    kept.curve_page = (uint8_t)curve_page;
    build_curves();
}

// The screen again after a change of mode, hold or function, with the
// selector that made it still selected.
void rebuild(void (*build)(), GuiObject *keep) {
    rebuild_pending = false;
    // The selection must be read before the objects are removed.
    GuiObject *selected = GUI_GetSelected();
    PAGE_RemoveAllObjects();
    build();
    // The build may have ended with the invalid label, in which case the selector does not exist
    // and must not be selected.
    if (selected == keep && (keep->flags & GUI_USED)) GUI_SetSelected(keep);
}

} // namespace

void PAGE_DrExpInit(int) {
    start_page();
    build_drexp();
}

void PAGE_DrExpCurvesEvent() {
    if (rebuild_pending) {
        rebuild(build_drexp, &dr.src.header);
        return;
    }
    if (!sp.mixer_count || !MIXER_GetCachedInputs(sp.raw, MOVE_THRESHOLD)) return;
    for (unsigned c = 0; c < sp.mixer_count; c++) _GUI_Redraw(&dr.graph[c].header);
}

void PAGE_ThroCurvesInit(int) {
    open_curves(CURVE_PAGE_THROTTLE);
}

void PAGE_PitCurvesInit(int) {
    open_curves(CURVE_PAGE_PITCH);
}

void PAGE_CurvesEvent() {
    if (rebuild_pending) {
        // In hold mode the change may have come from either selector; outside it, the hold
        // selector is not on the screen.
        GuiObject *keep = kept.curve_mode == MODE_HOLD && GUI_GetSelected() == &cv.hold.header
                              ? &cv.hold.header
                              : &cv.mode.header;
        rebuild(build_curves, keep);
        return;
    }
    if (!sp.cur || !MIXER_GetCachedInputs(sp.raw, MOVE_THRESHOLD)) return;
    _GUI_Redraw(&cv.graph.header);
}
