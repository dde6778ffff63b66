#pragma once
// The standard mixer's pages: the model menu of icons (page 19) and the
// eleven helicopter pages (20...30) that edit the standard pattern through
// the channel roles. Every page returns to the model menu.
#include <cstdint>

#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "mixer/model.h"

constexpr unsigned MODELMENU_ICONS = 17;
constexpr unsigned STD_LIST_ROWS = 9;
constexpr unsigned STD_MAX_MIXERS = 4; // of one role
constexpr unsigned STD_CURVE_POINTS = 9;
constexpr unsigned STD_ROWS = 6;

struct ModelMenuObjects {
    GuiImage icon[MODELMENU_ICONS];
};

// Reverse, subtrim, fail-safe and travel adjust.
struct StdListObjects {
    GuiScrollbar scroll;
    GuiLabel column[2];
    GuiLabel name[STD_LIST_ROWS];
    GuiTextSelect value[STD_LIST_ROWS];
    GuiTextSelect up[STD_LIST_ROWS];
};

// Throttle hold, gyro sense, swash and switch assignment: labelled rows.
struct StdRowsObjects {
    GuiLabel label[STD_ROWS + 1];
    GuiTextSelect value[STD_ROWS];
};

struct StdDrExpObjects {
    GuiLabel src_label;
    GuiTextSelect src;
    GuiLabel mode[3];
    GuiTextSelect rate[3], expo[3];
    GuiXYGraph graph[3];
};

struct StdCurvesObjects {
    GuiLabel mode_label;
    GuiTextSelect mode;
    GuiLabel enabled_label;
    GuiTextSelect hold;
    GuiLabel switch_label;
    GuiLabel point_name[STD_CURVE_POINTS];
    GuiTextSelect point[STD_CURVE_POINTS];
    GuiButton lock[STD_CURVE_POINTS];
    GuiXYGraph graph;
};

union StdPageObjects {
    ModelMenuObjects menu;
    StdListObjects list;
    StdRowsObjects rows;
    StdDrExpObjects drexp;
    StdCurvesObjects curves;
    GuiLabel invalid; // "Invalid model ini!"
};

// Per visit.
struct StdPageState {
    uint8_t first_row, max_first_row;
    uint8_t list_kind;
    uint8_t mixer_count;
    bool invalid; // the role has the wrong mixers: only the label shows
    MixerEntry *mixer[STD_MAX_MIXERS];
    MixerEntry *cur;
    int32_t raw[NUM_SAFETY]; // the graphs' copy of the inputs, by source number
    char text[40];           // the header title
};

void PAGE_ModelMenuInit(int page);
void PAGE_ModelMenuExit();
void MODELMENU_Show(GuiObject *obj, const void *data);
void PAGE_ReverseInit(int page);
void PAGE_SubtrimInit(int page);
void PAGE_TravelAdjInit(int page);
void PAGE_FailSafeInit(int page);
void PAGE_ThroHoldInit(int page);
void PAGE_GyroSenseInit(int page);
void PAGE_SwashInit(int page);
void PAGE_SwitchAssignInit(int page);
void PAGE_DrExpInit(int page);
void PAGE_DrExpCurvesEvent();
void PAGE_ThroCurvesInit(int page);
void PAGE_PitCurvesInit(int page);
void PAGE_CurvesEvent();

// Shared by the pages.
const char *STDMIX_channelname_cb(GuiObject *obj, const void *data);
// Pointers to the first n model mixers (slot order) in use with the
// channel as destination; the rest of out becomes null.
unsigned STDMIX_GetMixers(MixerEntry **out, unsigned channel, unsigned n);
const char *STDMIX_ModeName(unsigned mode);
int16_t STDMIX_EvalMixerCb(int16_t x, const MixerEntry *mixer, int16_t max, int16_t min);
// data: the page number in the low 16 bits, the switch role above.
const char *STDMIX_TitleString(GuiObject *obj, const void *data);
// The exit-only header of a standard page, its title a STDMIX_TitleString
// when switch_role is not negative.
void STDMIX_ShowHeader(unsigned page, int switch_role);
// "Invalid model ini!" in place of a page whose role has the wrong mixers.
void STDMIX_ShowInvalid();
// Copies the inputs for the graphs.
void STDMIX_ReadInputs();
// Small integers as callback data, and back.
inline void *STDMIX_Data(unsigned i) {
    return reinterpret_cast<void *>(uintptr_t{i});
}
inline unsigned STDMIX_Index(const void *data) {
    return (unsigned)reinterpret_cast<uintptr_t>(data);
}
// A label's callback: the translation of the text given as data.
const char *STDMIX_TrText(GuiObject *obj, const void *data);
// A value with an optional text before and after it, in tempstring.
const char *STDMIX_Number(int value, const char *before = "", const char *after = "");
// The power-up state of the pages kept between visits.
void STDPAGES_Reset();

// What the pages keep between visits (power-up: all zero).
struct StdKeptState {
    uint8_t curve_mode; // 0...2 the flight modes, 3 throttle hold
    uint8_t curve_page; // 0 pitch, 1 throttle
    uint8_t pitch_hold;
    uint8_t lock[8];    // per (page, mode): bit i - 1 set, point i is "Manual"
    uint8_t drexp_func; // 0 aileron, 1 elevator, 2 rudder
    uint8_t gyro_channel;
    uint8_t gyro_value[3];
    int8_t swash_mix[3];
    uint8_t switches[STD_ROWS];
};
extern StdKeptState std_kept;
