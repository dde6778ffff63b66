#pragma once
// Source numbering and names, switch groups, source selection.
//
// A source byte names anything that can drive a mixer, trim, timer or
// switch condition: bits 0...6 the source number, bit 7 inverts it.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"
#include "platform/channels.h"

// Physical inputs 1...31, as CHAN_ReadInput numbers them.
constexpr unsigned INP_NONE = 0, INP_AILERON = 1, INP_ELEVATOR = 2, INP_THROTTLE = 3,
                   INP_RUDDER = 4, INP_AUX2 = 5, INP_AUX7 = 10, INP_RUD_DR0 = 11, INP_ELE_DR0 = 14,
                   INP_AIL_DR0 = 17, INP_GEAR0 = 20, INP_GEAR1 = 21, INP_MIX0 = 22, INP_FMOD0 = 25,
                   INP_HOLD0 = 28, INP_TRN0 = 30, INP_LAST = NUM_INPUTS;
constexpr unsigned NUM_ANALOG_INPUTS = INP_AUX7;
constexpr unsigned FIRST_SWITCH_INPUT = INP_RUD_DR0;

// The source numbers after the physical inputs.
constexpr unsigned SRC_CH1 = NUM_INPUTS + 1;                         // 32...47 output channels
constexpr unsigned SRC_VIRT1 = SRC_CH1 + NUM_OUT_CHANNELS;           // 48...57 virtual channels
constexpr unsigned SRC_PPM1 = SRC_VIRT1 + NUM_VIRT_CHANNELS;         // 58...65 PPM inputs
constexpr unsigned NUM_SOURCES = SRC_PPM1 + MAX_PPM_IN_CHANNELS - 1; // the highest number
constexpr uint8_t SRC_INVERT = 0x80;

constexpr unsigned INPUT_SourceNumber(unsigned src) {
    return src & 0x7F;
}
constexpr bool INPUT_IsInverted(unsigned src) {
    return src & SRC_INVERT;
}
constexpr uint8_t INPUT_SetInverted(unsigned src, bool inverted) {
    return (uint8_t)(inverted ? (src | SRC_INVERT) : (src & (uint8_t)~SRC_INVERT));
}

// Key numbers 1...18; key n is bit n - 1 of the key mask.
constexpr unsigned BUT_TRIM_LV_NEG = 1, BUT_TRIM_LV_POS = 2, BUT_TRIM_RV_NEG = 3,
                   BUT_TRIM_RV_POS = 4, BUT_TRIM_LH_NEG = 5, BUT_TRIM_LH_POS = 6,
                   BUT_TRIM_RH_NEG = 7, BUT_TRIM_RH_POS = 8, BUT_TRIM_L_NEG = 9,
                   BUT_TRIM_L_POS = 10, BUT_TRIM_R_NEG = 11, BUT_TRIM_R_POS = 12, BUT_LEFT = 13,
                   BUT_RIGHT = 14, BUT_DOWN = 15, BUT_UP = 16, BUT_ENTER = 17, BUT_EXIT = 18,
                   BUT_LAST = NUM_KEYS;
// The mask bit of a key number, 0 for anything outside 1...18.
constexpr uint32_t INPUT_KeyBit(unsigned key) {
    return key >= 1 && key <= BUT_LAST ? 1u << (key - 1) : 0;
}

// Names into buf, never more than len bytes with the terminator. The
// display forms show the model's names of virtual channels; the Real forms
// always "Virt" and a number (the form model files store). The
// AbbrevSwitch forms name a switch position by its switch only.
char *INPUT_SourceName(char *buf, size_t len, unsigned src);
char *INPUT_SourceNameReal(char *buf, size_t len, unsigned src);
char *INPUT_SourceNameAbbrevSwitch(char *buf, size_t len, unsigned src);
char *INPUT_SourceNameAbbrevSwitchReal(char *buf, size_t len, unsigned src);
// An older or shorter name the model files accept, by index; false past
// the end of the list.
bool INPUT_MapSourceName(unsigned index, const char **name, unsigned *src);
// The source byte a model file names (untranslated names, case and
// space/underscore ignored, "!" inverts); 0 when nothing matches.
uint8_t INPUT_SourceByName(const char *name);
const char *INPUT_ButtonName(unsigned key);

// Switch groups: the position of a switch input (-1 for other inputs), the
// number of positions of its switch (0 for other inputs), the input of
// its position 0.
int INPUT_SwitchPos(unsigned input);
int INPUT_NumSwitchPos(unsigned input);
unsigned INPUT_GetFirstSwitch(unsigned input);

// Selector stepping over the sources 0...65, skipping inputs the hardware
// lacks. SelectSource keeps the invert bit; SelectAbbrevSource steps a
// switch as one source (its position 0).
uint8_t INPUT_SelectInput(unsigned current, unsigned next, bool *changed);
uint8_t INPUT_SelectSource(unsigned current, int direction, bool *changed);
uint8_t INPUT_SelectAbbrevSource(unsigned current, int direction);
unsigned INPUT_GetAbbrevSource(unsigned current, unsigned candidate, int direction);

// At most one moved control per call: its source number (0 when nothing
// moved) and its reading, for the GUI to hand to the selected object.
struct InputChange {
    unsigned source;
    int32_t value;
};
InputChange INPUT_CheckChanges();
