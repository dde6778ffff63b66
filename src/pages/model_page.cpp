/*
 * Builds the model set-up page, whose rows read and write Model directly through callbacks, and
 * runs its sub-screens for swash, protocol options and PPM input. PAGE_ModelInit is the hub: it
 * draws the rows and takes snapshots into pagemem.model, and the keyboards, the sub-screens and a
 * model reset come back to it so that the page shows the current Model. A selector's text callback
 * both applies a change, given by dir, and returns the text to show. PAGE_ModelEvent compares the
 * mixer mode with its snapshot and rebuilds the page when they differ. Sub-screens and keyboards
 * make the page modal, which holds that rebuild back.
 */
#include "pages/model_page.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "config/display.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model_file.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "mixer/remap_channels.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "platform/stubs.h"
#include "protocol/options.h"
#include "protocol/protocol.h"

namespace {

// gui, sub and the keyboard are members of one union and so share memory. A screen has to remove
// the objects of the previous one before it creates its own, and code that touches gui may run
// only while page 2 itself is shown.
ModelSetupObjects &gui = gui_objs.u.model.setup;
ModelSubscreenObjects &sub = gui_objs.u.model.sub;
ModelPageState &mp = pagemem.model;

// Page 2's rows: labels at LABEL_X, controls at CONTROL_X, the icon and
// bind buttons beside them at SIDE_X. The selectors are the wide kind, so
// that "Helicopter" and "Multirotor" fit their field; the side buttons
// stand clear of them.
constexpr uint16_t LABEL_X = 88, CONTROL_X = 216, SIDE_X = 352;
constexpr uint16_t ROW_FILE = 60, ROW_MIXER = 80, ROW_NAME = 100, ROW_TYPE = 120, ROW_PPM = 144,
                   ROW_PROTOCOL = 164, ROW_CHANNELS = 184, ROW_POWER = 208, ROW_ID = 228;
// The sub-screens: a title, an OK button, rows from SUB_ROW_Y.
constexpr uint16_t TITLE_X = 8, TITLE_Y = 10, OK_X = 424, OK_Y = 4;
constexpr uint16_t SUB_LABEL_X = 8, SUB_CONTROL_X = 216, SUB_ROW_Y = 56, SUB_ROW_H = 24;
// The gaps form three groups: 28 pixels after the type row and after the last inversion row, 22
// between rows of the same group.
constexpr uint16_t SWASH_ROW_Y[SWASH_ROWS] = {56, 84, 106, 128, 156, 178, 200};
constexpr uint16_t MAP_LABEL_X[2] = {88, 244}, MAP_SELECT_X[2] = {140, 296};
constexpr uint16_t MAP_ROW_Y = 136, MAP_ROW_H = 20, TRAINER_ROW_Y = 56, TRAINER_ROW_H = 24;

// Used twice, as the limit handed to the numeric keyboard and as the clamp in fixed_id_done; the
// two should stay equal.
constexpr unsigned MAX_FIXED_ID = 999999;
// The file operations: the first three open the list of the same number.
constexpr int FILE_LOAD = LIST_LOAD_MODEL, FILE_RESET = LIST_TEMPLATE + 1;
// Indexed by mp.file_op, so the order must follow ModelListKind: load is 0, copy 1, template 2,
// and Reset comes after them as 3.
constexpr const char *file_ops[] = {_tr_noop("Load..."), _tr_noop("Copy To..."),
                                    _tr_noop("Template.."), _tr_noop("Reset")};
// Indexed by Model.type, so the order has to match the ModelType values.
constexpr const char *type_names[] = {_tr_noop("Helicopter"), _tr_noop("Airplane"),
                                      _tr_noop("Multirotor")};
constexpr const char *ppm_modes[] = {_tr_noop("None"), _tr_noop("Channel"), _tr_noop("Stick"),
                                     _tr_noop("Extend")};

// data is an untranslated text; the translation is looked up when the text is asked for.
const char *fixed_text(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

void return_to_model_menu(GuiObject *, const void *) {
    PAGE_ChangeByID(PAGE_MODELMENU);
}

void return_to_page(GuiObject *, const void *) {
    PAGE_SetModal(0);
    PAGE_ModelInit(0);
}

// An index beyond the table gives an empty text instead of a read past its end.
const char *table_text(const char *const *names, size_t count, unsigned i) {
    return i < count ? _tr(names[i]) : "";
}

// A button's text cut to its width.
const char *fitted(const char *text, unsigned button_type) {
    // The result lives in the shared tempstring, so it holds only until something else writes
    // there. Two pixels of the button's width are kept free.
    strlcpy(tempstring, text, sizeof(tempstring));
    MODELPAGE_FitText(tempstring, sizeof(tempstring), Display.font[BUTTON_FONT].font,
                      (uint16_t)(GUI_ButtonWidth(button_type) - 2));
    return tempstring;
}

// ---- page 2 ----

void keep_power_when_possible() {
    // mp.old_power keeps the last power chosen while the amplifier was available. With 100uW
    // chosen, a protocol without an amplifier stores 150mW in the model, and going on to one with
    // an amplifier brings 100uW back. PAGE_ModelInit takes a new snapshot, so the memory ends when
    // the page is rebuilt.
    Model.tx_power = PROTOCOL_HasPowerAmp(Model.protocol) ? mp.old_power : TXPOWER_150mW;
}

void refresh_protocol_rows() {
    // The protocol row opens the options sub-screen on a press, so it takes presses only if the
    // new protocol has an options table. The rows below are redrawn because their texts depend on
    // the protocol.
    GUI_TextSelectEnablePress(&gui.protocol, PROTOCOL_GetOptions() != nullptr);
    _GUI_Redraw(&gui.protocol.header);
    _GUI_Redraw(&gui.channels.header);
    _GUI_Redraw(&gui.power.header);
    _GUI_Redraw(&gui.bind.header);
}

void change_protocol(unsigned protocol) {
    // The old channel map has to be fetched before Model.protocol changes, as the remapping below
    // needs to know the order the model used so far. The old protocol is likewise stopped while it
    // is still the current one.
    const uint8_t *old_map = PROTOCOL_ChannelMap(PROTOCOL_Current());
    PROTOCOL_DeInit();
    Model.protocol = protocol;
    PROTOCOL_Load();
    Model.num_channels = (uint8_t)PROTOCOL_DefaultNumChannels();
    keep_power_when_possible();
    // The option values are indexed by the protocol's own table, so those of the old protocol mean
    // nothing to the new one.
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    // A standard-mixer model gets its channel order set afresh from the protocol; an advanced one
    // has its existing channels moved from the old map to the new.
    if (Model.mixermode == MIXERMODE_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(old_map);
    refresh_protocol_rows();
}

const char *protocol_text(GuiObject *, int dir, void *) {
    bool changed = false;
    int protocol =
        GUI_TextSelectHelper((int)PROTOCOL_Current(), 0, PROTOCOL_COUNT - 1, dir, 1, 1, &changed);
    // The switch happens while the row's text is being fetched, before the name is built, so the
    // returned name is that of the new protocol.
    if (changed) change_protocol((unsigned)protocol);
    const char *name = protocol ? PROTOCOL_Name((unsigned)protocol) : _tr("None");
    // A leading asterisk marks a protocol whose module is not there; it can still be selected.
    if (protocol && !PROTOCOL_HasModule((unsigned)protocol)) {
        tfp_snprintf(tempstring, sizeof(tempstring), "*%s", name);
        return tempstring;
    }
    return name;
}

void protocol_press(GuiObject *, void *) {
    if (PROTOCOL_GetOptions()) MODELPROTO_Config();
}

const char *channels_text(GuiObject *, int dir, void *) {
    int max = (int)PROTOCOL_NumChannels();
    // Keeps the range valid, from 1 to at least 1, when the protocol reports no channels.
    if (max < 1) max = 1;
    Model.num_channels =
        (uint8_t)GUI_TextSelectHelper(Model.num_channels, 1, max, dir, 1, 1, nullptr);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", Model.num_channels);
    return tempstring;
}

const char *power_text(GuiObject *, int dir, void *) {
    // Returns before the model or mp.old_power is touched, so the remembered choice survives a
    // protocol without an amplifier.
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) return _tr("Default");
    Model.tx_power = (TxPower)GUI_TextSelectHelper((int)Model.tx_power, TXPOWER_100uW,
                                                   TXPOWER_150mW, dir, 1, 1, nullptr);
    mp.old_power = Model.tx_power;
    return MAINPAGE_TxPowerName(Model.tx_power);
}

const char *file_text(GuiObject *, int dir, void *) {
    // Turning the selector only picks the operation; file_press carries it out.
    mp.file_op =
        (uint8_t)GUI_TextSelectHelper(mp.file_op, FILE_LOAD, FILE_RESET, dir, 1, 1, nullptr);
    return table_text(file_ops, std::size(file_ops), mp.file_op);
}

void restart_model() {
    // The channels are calculated from the new mixers before PROTOCOL_Init, so that the protocol
    // starts with this model's outputs and not those of the model before.
    PROTOCOL_Load();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

void file_press(GuiObject *, void *) {
    if (mp.file_op != FILE_RESET) {
        // The operation number doubles as the ModelListKind, and PAGE_ModelInit is passed as the
        // page to return to when the list closes.
        MODELPage_ShowLoadSave(mp.file_op, PAGE_ModelInit);
        return;
    }
    CONFIG_ResetModel(); // stops the protocol
    // The reset model is saved before the protocol and mixer start again. The page is rebuilt
    // last, since a reset can change what any row shows.
    CONFIG_SaveModelIfNeeded();
    restart_model();
    PAGE_ModelInit(0);
}

// Standard is offered for helicopters only.
const char *mixer_text(GuiObject *, int dir, void *) {
    // For other types the range shrinks to the single value MIXERMODE_ADVANCED.
    int max = Model.type == MODELTYPE_HELI ? MIXERMODE_STANDARD : MIXERMODE_ADVANCED;
    bool changed = false;
    int mode =
        GUI_TextSelectHelper((int)Model.mixermode, MIXERMODE_ADVANCED, max, dir, 1, 1, &changed);
    if (changed && mode == MIXERMODE_STANDARD) {
        // The mode is changed only after the model passes the check. If it fails, Model.mixermode
        // stays as it was, and since the text below is taken from there, the selector shows the
        // old mode again behind the dialog.
        if (STDMIXER_ValidateTraditionModel()) {
            Model.mixermode = MIXERMODE_STANDARD;
            STDMIXER_SetChannelOrderByProtocol();
            STDMIXER_SaveSwitches();
        } else {
            PAGE_ShowInvalidStandardMixerDialog(&gui.mixer.header);
        }
    } else if (changed) {
        Model.mixermode = MIXERMODE_ADVANCED;
    }
    return STDMIXER_ModeName(Model.mixermode);
}

const char *type_text(GuiObject *, int dir, void *) {
    bool changed = false;
    Model.type = (ModelType)GUI_TextSelectHelper((int)Model.type, MODELTYPE_HELI, MODELTYPE_MULTI,
                                                 dir, 1, 1, &changed);
    if (changed) {
        // Only helicopters have rows in MODELPAGE_Config, so the press is switched off for the
        // other types.
        GUI_TextSelectEnablePress(&gui.type, Model.type == MODELTYPE_HELI);
        // Leaving the helicopter type also leaves the standard mixer, which keeps the rule of
        // mixer_text. The mixer row has to be redrawn as its text has changed without being
        // touched.
        if (Model.type != MODELTYPE_HELI && Model.mixermode != MIXERMODE_ADVANCED) {
            Model.mixermode = MIXERMODE_ADVANCED;
            _GUI_Redraw(&gui.mixer.header);
        }
    }
    return table_text(type_names, std::size(type_names), Model.type);
}

void type_press(GuiObject *, void *) {
    MODELPAGE_Config();
}

void clear_ppm_map() {
    for (int8_t &map : Model.ppm_map) map = -1;
}

void set_ppm_mode(unsigned mode) {
    unsigned old = Model.ppmin_mode;
    // The mode is kept to two bits, enough for the four entries of ppm_modes.
    Model.ppmin_mode = (uint8_t)(mode & 0x3);
    // Input starts only on the way out of Off; a change between Channel, Stick and Extend leaves
    // it running.
    if (old == PPM_IN_OFF && mode != PPM_IN_OFF) PPMin_Start();
    if (mode == PPM_IN_OFF) PPMin_Stop();
    // The meaning of an entry differs between modes, an output channel in one and an input source
    // in another, so the old map is dropped before the new defaults go in.
    clear_ppm_map();
    if (mode == PPM_IN_CHANNEL) {
        // Each PPM input takes the output of its own number as far as the model has channels: with
        // 3 channels, inputs 0 to 2 map to 0 to 2 and the rest stay at -1.
        for (unsigned i = 0; i < MAX_PPM_IN_CHANNELS && i < Model.num_channels; i++)
            Model.ppm_map[i] = (int8_t)i;
    } else if (mode == PPM_IN_STICK) {
        // The first four PPM inputs stand in for the four consecutive sources that begin at
        // INP_AILERON.
        for (unsigned i = 0; i < 4; i++) Model.ppm_map[i] = (int8_t)(INP_AILERON + i);
    } else if (mode == PPM_IN_EXTEND && Model.ppmin_channels == 0) {
        // A model that never had Extend reads no input until its count is set.
        Model.ppmin_channels = MAX_PPM_IN_CHANNELS;
    }
}

const char *ppm_text(GuiObject *, int dir, void *) {
    bool changed = false;
    int mode =
        GUI_TextSelectHelper(Model.ppmin_mode, PPM_IN_OFF, PPM_IN_EXTEND, dir, 1, 1, &changed);
    if (changed) {
        set_ppm_mode((unsigned)mode);
        // The press opens the set-up sub-screen, which has nothing to set while the input is off.
        GUI_TextSelectEnablePress(&gui.ppm, mode != PPM_IN_OFF);
    }
    return table_text(ppm_modes, std::size(ppm_modes), Model.ppmin_mode);
}

void ppm_press(GuiObject *, void *) {
    if (Model.ppmin_mode != PPM_IN_OFF) MODELTRAIN_Config();
}

// The keyboard edits a copy; OK stores it.
void name_done(GuiObject *obj, int *result) {
    GUI_RemoveObj(obj);
    PAGE_SetModal(0);
    // A zero result leaves the model's name alone. The page is rebuilt either way, because
    // open_keyboard removed its rows.
    if (*result) {
        strlcpy(Model.name, mp.edit, sizeof(Model.name));
        CONFIG_SaveModelIfNeeded();
    }
    PAGE_ModelInit(0);
}

void fixed_id_done(GuiObject *obj, int *result) {
    GUI_RemoveObj(obj);
    PAGE_SetModal(0);
    if (*result) {
        // Empty text parses as 0, which the page shows as "None". Values outside the range are
        // clamped: -5 becomes 0 and 1234567 becomes 999999.
        long id = strtol(mp.edit, nullptr, 10);
        Model.fixed_id = id < 0 ? 0 : id > (long)MAX_FIXED_ID ? MAX_FIXED_ID : (uint32_t)id;
    }
    PAGE_ModelInit(0);
}

// max_size depends on the layout: name_press passes a length in characters, fixed_id_press the
// largest number. The text is edited in mp.edit, which the caller must fill beforehand and which
// outlives this call.
void open_keyboard(uint8_t layout, uint32_t max_size, KeyboardDoneCallback done) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    GUI_CreateKeyboard(&gui_objs.u.model.keyboard, layout, mp.edit, max_size, done,
                       &mp.keyboard_result);
}

void name_press(GuiObject *, const void *) {
    strlcpy(mp.edit, Model.name, sizeof(mp.edit));
    open_keyboard(KEYBOARD_ALPHA, MODEL_NAME_LEN - 1, name_done);
}

void fixed_id_press(GuiObject *, const void *) {
    // An id of 0 means none, so the field opens empty rather than with a 0 to delete.
    if (Model.fixed_id)
        tfp_snprintf(mp.edit, sizeof(mp.edit), "%d", (int)Model.fixed_id);
    else
        mp.edit[0] = 0;
    open_keyboard(KEYBOARD_NUM, MAX_FIXED_ID, fixed_id_done);
}

const char *name_text(GuiObject *, const void *) {
    return fitted(Model.name, BUTTON_96);
}

const char *fixed_id_text(GuiObject *, const void *) {
    if (!Model.fixed_id) return _tr("None");
    // A separate buffer is needed because fitted copies its argument into tempstring; formatting
    // there first would make source and destination the same. Twelve bytes hold any 32-bit number
    // with its sign and terminator.
    char id[12];
    tfp_snprintf(id, sizeof(id), "%d", (int)Model.fixed_id);
    return fitted(id, BUTTON_96);
}

void icon_press(GuiObject *, const void *) {
    MODELPage_ShowLoadSave(LIST_ICON, PAGE_ModelInit);
}

const char *bind_text(GuiObject *, const void *) {
    return PROTOCOL_AutoBindEnabled() ? _tr("Re-Init") : _tr("Bind");
}

void bind_press(GuiObject *, const void *) {
    // Uses the same test as bind_text, so the action matches the label on the button.
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

// text goes through fixed_text, so pass it untranslated, marked with _tr_noop.
void row_label(unsigned row, uint16_t y, const char *text) {
    GUI_CreateLabelBox(&gui.label[row], LABEL_X, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text,
                       nullptr, text);
}

// ---- sub-screens ----

void open_subscreen(const char *title) {
    // Removal comes first since the sub-screen's rows reuse the memory of the page's. Unlike the
    // row labels, title must already be translated, as it has no text callback.
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    GUI_CreateLabelBox(&gui_objs.title, TITLE_X, TITLE_Y, 0, 0, &Display.font[TITLE_FONT], nullptr,
                       nullptr, title);
    PAGE_CreateOkButton(OK_X, OK_Y, return_to_page);
}

void sub_label(unsigned row, uint16_t x, uint16_t y, const char *text) {
    GUI_CreateLabelBox(&sub.label[row], x, y, 0, 0, &Display.font[DEFAULT_FONT], fixed_text,
                       nullptr, text);
}

// Swash rows: the type, three inversion bits, three mix percentages.
constexpr const char *swash_labels[SWASH_ROWS] = {
    _tr_noop("SwashType"), _tr_noop("ELE Inv"), _tr_noop("AIL Inv"), _tr_noop("COL Inv"),
    _tr_noop("ELE Mix"),   _tr_noop("AIL Mix"), _tr_noop("COL Mix")};
// In the order of the labels ELE, AIL, COL; rows 1 to 3 pass 0 to 2 as the index.
constexpr uint8_t swash_bits[3] = {SWASH_INV_ELEVATOR, SWASH_INV_AILERON, SWASH_INV_COLLECTIVE};

const char *swash_type_text(GuiObject *, int dir, void *) {
    Model.swash_type = (SwashType)GUI_TextSelectHelper((int)Model.swash_type, SWASH_TYPE_NONE,
                                                       SWASH_TYPE_90, dir, 1, 1, nullptr);
    return MIXER_SwashType(Model.swash_type);
}

const char *swash_invert_text(GuiObject *, int dir, void *data) {
    uint8_t bit = swash_bits[(intptr_t)data];
    // There are just two states, so a step in either direction flips the bit. A call with dir 0
    // merely reads it.
    if (dir) Model.swash_invert ^= bit;
    return Model.swash_invert & bit ? _tr("Inverted") : _tr("Normal");
}

void swash_invert_press(GuiObject *obj, void *data) {
    Model.swash_invert ^= swash_bits[(intptr_t)data];
    _GUI_Redraw(obj);
}

const char *swash_mix_text(GuiObject *, int dir, void *data) {
    uint8_t &mix = Model.swashmix[(intptr_t)data];
    // A percentage, moved by 1 for a small step and 5 for a large one.
    mix = (uint8_t)GUI_TextSelectHelper(mix, 0, 100, dir, 1, 5, nullptr);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", mix);
    return tempstring;
}

void *as_data(intptr_t i) {
    // Carries a small index in a callback's data pointer; the callbacks cast it back and never
    // follow it as an address.
    return reinterpret_cast<void *>(i);
}

// Protocol options: a value per option of the protocol's table.
const char *option_text(GuiObject *, int dir, void *data) {
    unsigned i = (unsigned)(intptr_t)data;
    ProtoOption option;
    // The option is read from the table again at each call, and an index the table lacks gives an
    // empty text and changes nothing.
    if (!PROTOOPT_Get(PROTOCOL_GetOptions(), i, &option)) return "";
    int16_t &value = Model.proto_opts[i];
    bool changed = false;
    if (option.numeric) {
        // A small step of 0 counts as 1, and a large step of 0 falls back to the small one: small
        // 5 with large 0 moves by 5 both ways.
        value = (int16_t)GUI_TextSelectHelper(
            value, option.min, option.max, dir, option.small_step ? option.small_step : 1,
            option.large_step ? option.large_step : option.small_step, &changed);
    } else {
        // For a list option the stored value is the position in option.values, from 0 to count -
        // 1.
        value = (int16_t)GUI_TextSelectHelper(value, 0, (int)option.count - 1, dir, 1, 1, &changed);
    }
    // The protocol is told of real changes only, not of redraws.
    if (changed) PROTOCOL_SetOptions();
    if (option.numeric) {
        tfp_snprintf(tempstring, sizeof(tempstring), "%d", value);
        return tempstring;
    }
    // The stored number may lie outside this option's list, so it is checked before it is used as
    // an index.
    return value >= 0 && (unsigned)value < option.count ? _tr(option.values[value]) : "";
}

// PPM input set-up.
const char *ppm_channels_text(GuiObject *, int dir, void *) {
    Model.ppmin_channels = (uint8_t)GUI_TextSelectHelper(Model.ppmin_channels, 1,
                                                         MAX_PPM_IN_CHANNELS, dir, 1, 1, nullptr) &
                           0x3F;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", Model.ppmin_channels);
    return tempstring;
}

const char *trainer_switch_text(GuiObject *, int dir, void *) {
    Model.ppmin_switch = INPUT_SelectSource(Model.ppmin_switch, dir, nullptr);
    return INPUT_SourceName(tempstring, sizeof(tempstring), Model.ppmin_switch);
}

void trainer_switch_press(GuiObject *obj, void *) {
    Model.ppmin_switch =
        INPUT_SetInverted(Model.ppmin_switch, !INPUT_IsInverted(Model.ppmin_switch));
    _GUI_Redraw(obj);
}

void trainer_switch_input(GuiObject *obj, int source, int, void *) {
    Model.ppmin_switch = INPUT_SelectInput(Model.ppmin_switch, (unsigned)source, nullptr);
    _GUI_Redraw(obj);
}

const char *pulse_text(GuiObject *, int dir, void *data) {
    // One callback serves both pulse rows: non-null data selects the center width, 1000 to 1800,
    // and null the delta, 100 to 700.
    bool center = data != nullptr;
    uint16_t &pw = center ? Model.centerpw : Model.deltapw;
    pw = (uint16_t)GUI_TextSelectHelper(pw, center ? 1000 : 100, center ? 1800 : 700, dir, 10, 50,
                                        nullptr);
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", pw);
    return tempstring;
}

// In channel mode an input replaces an output channel (-1: none), in stick
// mode an input source.
const char *ppm_map_text(GuiObject *, int dir, void *data) {
    int8_t &map = Model.ppm_map[(intptr_t)data];
    if (Model.ppmin_mode == PPM_IN_CHANNEL) {
        // Stored from 0 but shown from 1, so 0 reads "Ch1".
        map = (int8_t)GUI_TextSelectHelper(map, -1, NUM_OUT_CHANNELS - 1, dir, 1, 1, nullptr);
        if (map < 0) return _tr("None");
        tfp_snprintf(tempstring, sizeof(tempstring), "Ch%d", map + 1);
        return tempstring;
    }
    // The source functions use 0 for no source while the map uses -1, so the value is converted on
    // the way in and back on the way out. A source above NUM_INPUTS also becomes none.
    unsigned src = map < 0 ? 0 : (unsigned)map;
    if (dir) src = INPUT_SelectAbbrevSource(src, dir);
    if (src > NUM_INPUTS) src = 0;
    map = src ? (int8_t)src : (int8_t)-1;
    return INPUT_SourceNameAbbrevSwitch(tempstring, sizeof(tempstring), src);
}

void trainer_map_rows() {
    for (unsigned i = 0; i < MAX_PPM_IN_CHANNELS; i++) {
        // Two columns of four. Input 5 goes to column 1, row 1: its label is at x 244 and y 156,
        // reading "PPM6".
        unsigned column = i / 4;
        uint16_t y = (uint16_t)(MAP_ROW_Y + MAP_ROW_H * (i % 4));
        GUI_CreateLabelBox(
            &sub.map_label[i], MAP_LABEL_X[column], y, 0, 0, &Display.font[DEFAULT_FONT],
            [](GuiObject *, const void *d) {
                tfp_snprintf(tempstring, sizeof(tempstring), "PPM%d", (int)(intptr_t)d + 1);
                return (const char *)tempstring;
            },
            nullptr, as_data((intptr_t)i));
        GUI_CreateTextSelect(&sub.map[i], MAP_SELECT_X[column], y, TEXTSELECT_64, nullptr,
                             ppm_map_text, as_data((intptr_t)i));
    }
}

} // namespace

// Whole characters go, so that a name in UTF-8 is never cut inside one.
void MODELPAGE_FitText(char *text, size_t size, unsigned font, uint16_t room) {
    uint16_t w, h;
    GUI_TextSize(text, font, &w, &h);
    size_t len = strlen(text);
    // len counts the bytes kept, without the dots, so a second pass goes on from the original
    // text. "Trainer" becomes "Traine..", then "Train..", until it fits. Once nothing is left the
    // loop ends with ".." even if that is too wide.
    while (w > room && len > 0) {
        // One byte goes at least, then more while the cut would fall on a UTF-8 continuation byte
        // (10xxxxxx), leave a '.' before the dots, or leave no space for two dots and the
        // terminator. With size 8, at most 5 bytes are kept.
        do len--;
        while (len > 0 && ((text[len] & 0xC0) == 0x80 || text[len - 1] == '.' || len + 3 > size));
        strcpy(text + len, "..");
        GUI_TextSize(text, font, &w, &h);
    }
}

void PAGE_ModelInit(int) {
    PAGE_RemoveAllObjects();
    PAGE_SetModal(0);
    mp.file_op = FILE_LOAD;
    // This snapshot has to be renewed here: PAGE_ModelEvent rebuilds while it differs from the
    // model, so a stale one would cause a rebuild at each event.
    mp.old_mixermode = Model.mixermode;
    mp.old_power = Model.tx_power;
    const char *title = PAGE_GetTitle(PAGE_GetID());
    if (Model.mixermode == MIXERMODE_STANDARD)
        PAGE_ShowHeader_ExitOnly(title, return_to_model_menu);
    else
        PAGE_ShowHeader(title);

    row_label(0, ROW_FILE, _tr_noop("File"));
    GUI_CreateTextSelect(&gui.file, CONTROL_X, ROW_FILE, TEXTSELECT_96, file_press, file_text,
                         nullptr);
    row_label(1, ROW_MIXER, _tr_noop("Mixer GUI"));
    GUI_CreateTextSelect(&gui.mixer, CONTROL_X, ROW_MIXER, TEXTSELECT_96, nullptr, mixer_text,
                         nullptr);
    row_label(2, ROW_NAME, _tr_noop("Model name"));
    GUI_CreateButton(&gui.name, CONTROL_X, ROW_NAME, BUTTON_96, name_text, name_press, nullptr);
    GUI_CreateButton(&gui.icon, SIDE_X, ROW_NAME, BUTTON_64, fixed_text, icon_press,
                     _tr_noop("Icon"));
    row_label(3, ROW_TYPE, _tr_noop("Model type"));
    GUI_CreateTextSelect(&gui.type, CONTROL_X, ROW_TYPE, TEXTSELECT_96, type_press, type_text,
                         nullptr);
    GUI_TextSelectEnablePress(&gui.type, Model.type == MODELTYPE_HELI);
    row_label(4, ROW_PPM, _tr_noop("PPM In"));
    GUI_CreateTextSelect(&gui.ppm, CONTROL_X, ROW_PPM, TEXTSELECT_96, ppm_press, ppm_text, nullptr);
    GUI_TextSelectEnablePress(&gui.ppm, Model.ppmin_mode != PPM_IN_OFF);
    row_label(5, ROW_PROTOCOL, _tr_noop("Protocol"));
    GUI_CreateTextSelect(&gui.protocol, CONTROL_X, ROW_PROTOCOL, TEXTSELECT_96, protocol_press,
                         protocol_text, nullptr);
    GUI_TextSelectEnablePress(&gui.protocol, PROTOCOL_GetOptions() != nullptr);
    row_label(6, ROW_CHANNELS, _tr_noop("# Channels"));
    GUI_CreateTextSelect(&gui.channels, CONTROL_X, ROW_CHANNELS, TEXTSELECT_96, nullptr,
                         channels_text, nullptr);
    row_label(7, ROW_POWER, _tr_noop("Tx power"));
    GUI_CreateTextSelect(&gui.power, CONTROL_X, ROW_POWER, TEXTSELECT_96, nullptr, power_text,
                         nullptr);
    row_label(8, ROW_ID, _tr_noop("Fixed ID"));
    GUI_CreateButton(&gui.fixed_id, CONTROL_X, ROW_ID, BUTTON_96, fixed_id_text, fixed_id_press,
                     nullptr);
    GUI_CreateButton(&gui.bind, SIDE_X, ROW_ID, BUTTON_64, bind_text, bind_press, nullptr);
}

// The header follows the mixer GUI (exit-only for the standard mixer): a
// change of it, by the selector or by the standard template the reset
// dialog loads, rebuilds the page once no dialog or sub-screen is open.
void PAGE_ModelEvent() {
    // The difference stays until a rebuild clears it, so a change made under a dialog or
    // sub-screen is not lost.
    if (Model.mixermode != mp.old_mixermode && !PAGE_IsModal() && !PAGE_DialogVisible())
        PAGE_ModelInit(0);
}

void MODELPAGE_Config() {
    // Other types get a title and an OK button with no rows.
    if (Model.type != MODELTYPE_HELI) {
        open_subscreen(_tr("Airplane"));
        return;
    }
    open_subscreen(_tr("Helicopter"));
    for (unsigned row = 0; row < SWASH_ROWS; row++) {
        uint16_t y = SWASH_ROW_Y[row];
        sub_label(row, SUB_LABEL_X, y, swash_labels[row]);
        // Rows 1 to 3 and 4 to 6 both map to 0 to 2. Row 5, "AIL Mix", gives (5 - 1) % 3 = 1 and
        // so edits swashmix[1].
        void *data = as_data(row == 0 ? 0 : (intptr_t)((row - 1) % 3));
        if (row == 0)
            GUI_CreateTextSelect(&sub.value[row], SUB_CONTROL_X, y, TEXTSELECT_96, nullptr,
                                 swash_type_text, data);
        else if (row <= 3)
            GUI_CreateTextSelect(&sub.value[row], SUB_CONTROL_X, y, TEXTSELECT_96,
                                 swash_invert_press, swash_invert_text, data);
        else
            GUI_CreateTextSelect(&sub.value[row], SUB_CONTROL_X, y, TEXTSELECT_96, nullptr,
                                 swash_mix_text, data);
    }
}

void MODELPROTO_Config() {
    open_subscreen(PROTOCOL_Name(PROTOCOL_Current()));
    const char *const *table = PROTOCOL_GetOptions();
    ProtoOption option;
    // Ends at the first index the table does not have, or at NUM_PROTO_OPTS for a longer table.
    // Option 2 lands at y 56 + 2 * 24 = 104.
    for (unsigned i = 0; i < NUM_PROTO_OPTS && PROTOOPT_Get(table, i, &option); i++) {
        uint16_t y = (uint16_t)(SUB_ROW_Y + SUB_ROW_H * i);
        sub_label(i, SUB_LABEL_X, y, option.name);
        GUI_CreateTextSelect(&sub.value[i], SUB_CONTROL_X, y, TEXTSELECT_192, nullptr, option_text,
                             as_data((intptr_t)i));
    }
}

void MODELTRAIN_Config() {
    // Extend adds inputs to the model, so it asks for their number; the two trainer modes ask for
    // a switch instead and get the input map at the end.
    bool extend = Model.ppmin_mode == PPM_IN_EXTEND;
    open_subscreen(extend                             ? _tr("PPMIn Cfg (Extend)")
                   : Model.ppmin_mode == PPM_IN_STICK ? _tr("Trainer Cfg (Stick)")
                                                      : _tr("Trainer Cfg (Channel)"));
    uint16_t y = TRAINER_ROW_Y;
    if (extend) {
        sub_label(0, SUB_LABEL_X, y, _tr_noop("Num Channels"));
        GUI_CreateTextSelect(&sub.value[0], SUB_CONTROL_X, y, TEXTSELECT_96, nullptr,
                             ppm_channels_text, nullptr);
    } else {
        sub_label(0, SUB_LABEL_X, y, _tr_noop("Trainer Sw"));
        GUI_CreateTextSource(&sub.value[0], SUB_CONTROL_X, y, TEXTSELECT_96, trainer_switch_press,
                             trainer_switch_text, trainer_switch_input, nullptr);
    }
    y = (uint16_t)(y + TRAINER_ROW_H);
    sub_label(1, SUB_LABEL_X, y, _tr_noop("Center PW"));
    // The non-null data makes pulse_text edit the center width; the delta row below passes null.
    GUI_CreateTextSelect(&sub.value[1], SUB_CONTROL_X, y, TEXTSELECT_96, nullptr, pulse_text,
                         as_data(1));
    y = (uint16_t)(y + TRAINER_ROW_H);
    sub_label(2, SUB_LABEL_X, y, _tr_noop("Delta PW"));
    GUI_CreateTextSelect(&sub.value[2], SUB_CONTROL_X, y, TEXTSELECT_96, nullptr, pulse_text,
                         nullptr);
    if (!extend) trainer_map_rows();
}
