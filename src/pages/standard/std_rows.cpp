// The standard pages of labelled rows: throttle hold, gyro sense, swash and
// switch assignment.
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/dialogs.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/standard/std_pages.h"
#include "platform/printf.h"
#include "platform/strings.h"

namespace {

// Builds pages of labelled selectors that edit throttle hold, gyro gain, swash mixes and the
// switches of the roles. Opening a page clears the per-visit state, reads the model into the kept
// values where the page uses them, and then creates the rows. The callbacks change a kept value
// and write it through to the model or its mixers, except for throttle hold, which works on the
// throttle channel's limits directly. Changes that rewrite the mixer list may be refused, so the
// gyro channel and the switches are read back afterwards and the rows redrawn.
StdRowsObjects &gui = gui_objs.u.standard.rows;
StdPageState &sp = pagemem.standard;
StdKeptState &kept = std_kept;

constexpr unsigned PAGE_THROHOLD = 26, PAGE_GYRO = 27, PAGE_SWASH = 28, PAGE_SWITCHES = 30;
constexpr uint16_t ROW_LABEL_X = 90, HOLD_LABEL_X = 110, HOLD_VALUE_X = 230, HOLD_Y = 96,
                   HOLD_POS_Y = 136, GYRO_VALUE_X = 200, GYRO_RANGE_Y = 86, GYRO_RANGE_W = 128,
                   GYRO_RANGE_H = 16, GYRO_ROW_Y = 106, GYRO_ROW_H = 20, ROW_Y = 56, ROW_H = 30,
                   SWASH_VALUE_X = 230;
constexpr int16_t DEFAULT_HOLD = -110, HOLD_MAX = 200;
constexpr uint8_t GEAR_CH = 4, AUX2_CH = 6;
constexpr unsigned MIN_SWITCH_INPUT = 11; // the switch inputs start here

// One index ties together the label, the selector and the callback's data. Pages whose row 0 is a
// different setting therefore subtract 1 in the callbacks of the rows below it.
void row(unsigned i, uint16_t x, uint16_t y, const char *label, uint32_t layout,
         TextSelectPressCallback press, TextSelectValueCallback value, uint16_t value_x) {
    GUI_CreateLabelBox(&gui.label[i], x, y, 0, 0, &Display.font[DEFAULT_FONT], STDMIX_TrText,
                       nullptr, label);
    GUI_CreateTextSelect(&gui.value[i], value_x, y, layout, press, value, STDMIX_Data(i));
}

void start_page(unsigned page, int switch_role) {
    PAGE_SetModal(0);
    sp = {};
    STDMIX_ShowHeader(page, switch_role);
}

// ---- throttle hold ----

ChannelLimit &throttle_limit() {
    return Model.limits[mapped_std_channels.throttle % NUM_OUT_CHANNELS];
}

// On in every position of the hold switch but its first.
uint8_t hold_switch() {
    unsigned role = INPUT_SourceNumber(mapped_std_channels.switches[SWITCHFUNC_HOLD]);
    // Without a mapped hold switch the result is 0, so turning hold on leaves it off.
    return role ? INPUT_SetInverted(INPUT_GetFirstSwitch(role), true) : 0;
}

void set_hold(bool on) {
    ChannelLimit &l = throttle_limit();
    if (on) {
        l.safetysw = hold_switch();
        // A hold position of 0 counts as not yet set and becomes -110. Turning hold off leaves the
        // position alone, so it returns with the next activation.
        if (l.safetyval == 0) l.safetyval = DEFAULT_HOLD;
    } else {
        l.safetysw = 0;
    }
    // Follows the switch actually stored rather than the request, which may have found no hold
    // switch.
    GUI_TextSelectEnable(&gui.value[1], l.safetysw != 0);
}

const char *hold_text(GuiObject *, int dir, void *) {
    // Without a direction the callback only reports the state, so drawing the row must not touch
    // the setting.
    if (dir) set_hold(dir > 0);
    return throttle_limit().safetysw ? _tr("On") : _tr("Off");
}

void hold_press(GuiObject *obj, void *) {
    set_hold(!throttle_limit().safetysw);
    _GUI_Redraw(obj);
}

const char *hold_position_text(GuiObject *obj, int dir, void *) {
    ChannelLimit &l = throttle_limit();
    if (!l.safetysw || !GUI_IsTextSelectEnabled(reinterpret_cast<GuiTextSelect *>(obj)))
        return _tr("Off");
    l.safetyval =
        (int16_t)GUI_TextSelectHelper(l.safetyval, -HOLD_MAX, HOLD_MAX, dir, 1, 5, nullptr);
    return STDMIX_Number(l.safetyval);
}

// ---- gyro sense ----

// The gyro mixers: those of Ch7, or of Ch5 when Ch7 has none.
void read_gyro() {
    const MappedSimpleChannels &m = mapped_std_channels;
    sp.mixer_count = (uint8_t)STDMIX_GetMixers(sp.mixer, m.aux2, 3);
    if (!sp.mixer_count) sp.mixer_count = (uint8_t)STDMIX_GetMixers(sp.mixer, m.gear, 3);
    if (!sp.mixer_count) return;
    kept.gyro_channel = sp.mixer[0]->dest;
    // Maps a scalar of -100 to 100 onto 0 to 100 %: a scalar of 20 shows as 60.
    for (unsigned i = 0; i < sp.mixer_count; i++)
        kept.gyro_value[i] = (uint8_t)((sp.mixer[i]->scalar + 100) / 2);
}

// Moves the gyro mixers to the other channel; a refusal leaves them, and
// both channels' kinds, where they were.
void move_gyro(uint8_t channel) {
    MixerEntry list[3];
    // Copies are redirected, not the model's own entries, so a refused list leaves the mixers
    // intact.
    for (unsigned i = 0; i < sp.mixer_count; i++) {
        list[i] = *sp.mixer[i];
        list[i].dest = channel;
    }
    uint8_t other = channel == GEAR_CH ? AUX2_CH : GEAR_CH;
    // Both templates are saved first because they are changed before it is known whether the mixer
    // list is accepted.
    uint8_t old_kind = MIXER_GetTemplate(channel), old_other = MIXER_GetTemplate(other);
    MIXER_SetTemplate(channel, MIXERTEMPLATE_EXPO_DR);
    MIXER_SetTemplate(other, MIXERTEMPLATE_NONE);
    if (!MIXER_SetMixers(list, sp.mixer_count)) {
        MIXER_SetTemplate(channel, old_kind);
        MIXER_SetTemplate(other, old_other);
        PAGE_ShowWarning(_tr("Gyro sense"), _tr("The mixer list is full: the gyro channel was "
                                                "not changed."));
    }
    // Needed after success and refusal alike: it collects the mixer pointers again and returns the
    // displayed channel to the one the mixers really use.
    read_gyro();
    for (unsigned i = 1; i <= 3; i++) _GUI_Redraw(&gui.value[i].header);
}

const char *gyro_channel_text(GuiObject *, int dir, void *) {
    bool changed = false;
    // The step of 2 jumps from channel 4 to 6 over the one between. Channels count from 0 here, so
    // they are shown as 5 and 7.
    int channel = GUI_TextSelectHelper(kept.gyro_channel, GEAR_CH, AUX2_CH, dir, 2, 2, &changed);
    if (changed) move_gyro((uint8_t)channel);
    if (kept.gyro_channel == GEAR_CH)
        tfp_snprintf(tempstring, sizeof(tempstring), "%s/%s5", _tr("GEAR"), _tr("Ch"));
    else
        tfp_snprintf(tempstring, sizeof(tempstring), "%s/%s7", _tr("AUX2"), _tr("Ch"));
    return tempstring;
}

const char *gyro_value_text(GuiObject *, int dir, void *data) {
    // Row 0 is the channel selector, so value row 1 belongs to mixer 0.
    unsigned i = STDMIX_Index(data) - 1;
    if (i >= sp.mixer_count) return "";
    bool changed = false;
    kept.gyro_value[i] =
        (uint8_t)GUI_TextSelectHelper(kept.gyro_value[i], 0, 100, dir, 1, 2, &changed);
    if (changed) {
        // The reverse of the mapping in read_gyro: 75 % is stored as 50. It is written only on a
        // change, so an odd scalar such as 51, also shown as 75, stays as it is until edited.
        sp.mixer[i]->scalar = (int8_t)(2 * kept.gyro_value[i] - 100);
        MIXER_MixerChanged(sp.mixer[i]);
    }
    return STDMIX_Number(kept.gyro_value[i], "", "%");
}

const char *gyro_row_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", _tr("Value"), (int)STDMIX_Index(data));
    return tempstring;
}

// ---- swash ----

constexpr uint8_t swash_bits[3] = {SWASH_INV_ELEVATOR, SWASH_INV_AILERON, SWASH_INV_COLLECTIVE};
constexpr const char *swash_labels[3] = {_tr_noop("ELE Mix"), _tr_noop("AIL Mix"),
                                         _tr_noop("PIT Mix")};

// The model keeps a magnitude and a separate inversion bit; the page joins them into one signed
// number, so 60 with its bit set becomes -60.
void read_swash() {
    for (unsigned i = 0; i < 3; i++) {
        int mix = Model.swashmix[i];
        kept.swash_mix[i] = (int8_t)(Model.swash_invert & swash_bits[i] ? -mix : mix);
    }
}

void enable_swash_mixes() {
    for (unsigned i = 1; i <= 3; i++) {
        GUI_TextSelectEnable(&gui.value[i], Model.swash_type != SWASH_TYPE_NONE);
        _GUI_Redraw(&gui.value[i].header);
    }
}

const char *swash_type_text(GuiObject *, int dir, void *) {
    bool changed = false;
    Model.swash_type = (SwashType)GUI_TextSelectHelper((int)Model.swash_type, SWASH_TYPE_NONE,
                                                       SWASH_TYPE_90, dir, 1, 1, &changed);
    // The mix rows depend on whether there is a swash type, so they are enabled or disabled
    // together with the change.
    if (changed) enable_swash_mixes();
    // The number of servos, then the angle of the three-servo kinds.
    static constexpr const char *angles[] = {"", " 120", " 120x", " 140", " 90"};
    // The type is the index into the angles, so that table has to keep the order of SwashType. The
    // modulo keeps a stray value inside it.
    unsigned type = Model.swash_type % 5;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d%s%s", type ? 3 : 1, _tr("Servo"),
                 angles[type]);
    return tempstring;
}

const char *swash_mix_text(GuiObject *obj, int dir, void *data) {
    unsigned i = STDMIX_Index(data) - 1;
    // With no swash type the mixes are hidden, not cleared, and come back when a type is chosen.
    if (!GUI_IsTextSelectEnabled(reinterpret_cast<GuiTextSelect *>(obj))) return _tr("None");
    bool changed = false;
    kept.swash_mix[i] =
        (int8_t)GUI_TextSelectHelper(kept.swash_mix[i], -100, 100, dir, 1, 5, &changed);
    if (changed) {
        // Splits the signed value again: -35 stores 35 and sets the inversion bit, while 0 or more
        // clears it.
        int mix = kept.swash_mix[i];
        Model.swashmix[i] = (uint8_t)(mix < 0 ? -mix : mix);
        if (mix < 0)
            Model.swash_invert |= swash_bits[i];
        else
            Model.swash_invert &= (uint8_t)~swash_bits[i];
    }
    return STDMIX_Number(kept.swash_mix[i]);
}

// ---- switch assignment ----

constexpr const char *switch_labels[STD_ROWS] = {
    _tr_noop("Fly mode"),     _tr_noop("Thr hold"),     _tr_noop("Gyro sense"),
    _tr_noop("D/R&Exp -AIL"), _tr_noop("D/R&Exp -ELE"), _tr_noop("D/R&Exp -RUD")};

void read_switches() {
    // The mapped roles are refreshed first, since the loop copies from them. Each is reduced to
    // the first switch of its group, the form in which the rows step and show it.
    STDMIXER_InitSwitches();
    for (unsigned i = 0; i < STD_ROWS; i++)
        kept.switches[i] =
            (uint8_t)INPUT_GetFirstSwitch(INPUT_SourceNumber(mapped_std_channels.switches[i]));
}

// A role the mixer list had no room to rewrite (the pilot is warned) keeps
// its switch: the rows show what the mixers follow, read back from them.
void store_switches() {
    MappedSimpleChannels &m = mapped_std_channels;
    memcpy(m.switches, kept.switches, sizeof(m.switches));
    ChannelLimit &l = throttle_limit();
    // The throttle hold's safety switch is not a mixer and has to be moved to the new hold switch
    // here. A value of 0 means hold is off and must stay so.
    if (l.safetysw) l.safetysw = INPUT_SetInverted(m.switches[SWITCHFUNC_HOLD], true);
    STDMIXER_SaveSwitches();
    // The order matters: save, read back, then redraw every row, because a role other than the one
    // just edited may show a different switch after the read.
    read_switches();
    for (unsigned i = 0; i < STD_ROWS; i++) _GUI_Redraw(&gui.value[i].header);
}

const char *switch_text(GuiObject *, int dir, void *data) {
    uint8_t &sw = kept.switches[STDMIX_Index(data)];
    if (dir) {
        unsigned next = INPUT_SelectAbbrevSource(sw, dir);
        // A step that lands below the first switch input is held at 11, so no stick or other
        // earlier input can be assigned.
        sw = (uint8_t)(next < MIN_SWITCH_INPUT ? MIN_SWITCH_INPUT : next);
        store_switches();
    }
    return INPUT_SourceNameAbbrevSwitch(tempstring, sizeof(tempstring), sw);
}

} // namespace

void PAGE_ThroHoldInit(int) {
    start_page(PAGE_THROHOLD, SWITCHFUNC_HOLD);
    row(0, HOLD_LABEL_X, HOLD_Y, _tr_noop("Thr hold"), TEXTSELECT_96, hold_press, hold_text,
        HOLD_VALUE_X);
    row(1, HOLD_LABEL_X, HOLD_POS_Y, _tr_noop("Hold position"), TEXTSELECT_96, nullptr,
        hold_position_text, HOLD_VALUE_X);
    GUI_TextSelectEnable(&gui.value[1], throttle_limit().safetysw != 0);
}

void PAGE_GyroSenseInit(int) {
    start_page(PAGE_GYRO, SWITCHFUNC_GYROSENSE);
    read_gyro();
    int positions = INPUT_NumSwitchPos(INPUT_GetFirstSwitch(
        INPUT_SourceNumber(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE])));
    // Each position of the gyro switch needs a mixer of its own: two mixers on a three-position
    // switch are refused.
    if (sp.mixer_count == 0 || sp.mixer_count != positions) {
        STDMIX_ShowInvalid();
        return;
    }
    row(0, ROW_LABEL_X, ROW_Y, _tr_noop("Channel"), TEXTSELECT_96, nullptr, gyro_channel_text,
        GYRO_VALUE_X);
    // Uses the extra label slot at the end, because the slots from 1 on belong to the value rows.
    GUI_CreateLabelBox(&gui.label[STD_ROWS], GYRO_VALUE_X, GYRO_RANGE_Y, GYRO_RANGE_W, GYRO_RANGE_H,
                       &Display.font[NARROW_FONT], nullptr, nullptr, "0% - 100%");
    for (unsigned i = 1; i <= sp.mixer_count; i++) {
        uint16_t y = (uint16_t)(GYRO_ROW_Y + GYRO_ROW_H * (i - 1));
        GUI_CreateLabelBox(&gui.label[i], ROW_LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT],
                           gyro_row_label, nullptr, STDMIX_Data(i));
        GUI_CreateTextSelect(&gui.value[i], GYRO_VALUE_X, y, TEXTSELECT_96, nullptr,
                             gyro_value_text, STDMIX_Data(i));
    }
}

void PAGE_SwashInit(int) {
    start_page(PAGE_SWASH, -1);
    // Must come before the rows, whose callbacks show the kept mixes rather than the model's.
    read_swash();
    row(0, ROW_LABEL_X, ROW_Y, _tr_noop("SwashType"), TEXTSELECT_96, nullptr, swash_type_text,
        SWASH_VALUE_X);
    for (unsigned i = 1; i <= 3; i++)
        row(i, ROW_LABEL_X, (uint16_t)(ROW_Y + ROW_H * i), swash_labels[i - 1], TEXTSELECT_64,
            nullptr, swash_mix_text, SWASH_VALUE_X);
    // The selectors have to exist before they can be disabled for a model without a swash type.
    for (unsigned i = 1; i <= 3; i++)
        GUI_TextSelectEnable(&gui.value[i], Model.swash_type != SWASH_TYPE_NONE);
}

void PAGE_SwitchAssignInit(int) {
    start_page(PAGE_SWITCHES, -1);
    // Fills the kept switches before the rows that display and step them are created.
    read_switches();
    for (unsigned i = 0; i < STD_ROWS; i++) {
        row(i, ROW_LABEL_X, (uint16_t)(ROW_Y + ROW_H * i), switch_labels[i], TEXTSELECT_96, nullptr,
            switch_text, HOLD_VALUE_X);
    }
}
