#pragma once
// "Mixer" (page 1), the advanced mixer's editor: the list of every output
// and virtual channel with its template kind; from a row the limits screen
// of an output channel, renaming a virtual channel, or the channel's set-up
// screen with its curve editor; the header icons open the channel monitor
// and the channel reorder list.
#include <cstdint>

#include "controls/inputs.h"
#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "mixer/model.h"

constexpr unsigned MIXER_LIST_ROWS = 9;
constexpr unsigned LIMIT_ROWS = 10;
constexpr unsigned SETUP_MIXERS = 10; // working mixers of the set-up screen
constexpr unsigned SETUP_LABELS = 12;
constexpr unsigned SETUP_SELECTS = 12;

struct MixerListObjects {
    GuiButton chan_icon, order_icon;
    GuiScrollbar scroll;
    // The rows: created last, so that scrolling removes them alone.
    GuiButton name[MIXER_LIST_ROWS];
    GuiLabel fixed_name[MIXER_LIST_ROWS];
    GuiButton kind[MIXER_LIST_ROWS];
    GuiLabel source[MIXER_LIST_ROWS];
    GuiLabel rate_switch[MIXER_LIST_ROWS][2];
};

struct MixerLimitObjects {
    GuiLabel title;
    GuiLabel label[LIMIT_ROWS];
    GuiTextSelect value[LIMIT_ROWS];
};

// The set-up screen: a title row, then the template area, whose objects
// come after the title row's so that a template change removes them alone.
struct MixerSetupObjects {
    GuiLabel title;
    GuiTextSelect kind;
    GuiLabel label[SETUP_LABELS];
    GuiTextSelect select[SETUP_SELECTS];
    GuiButton button[3];
    GuiXYGraph graph[3];
    GuiBarGraph bar;
};

struct MixerCurveObjects {
    GuiTextSelect type;
    GuiLabel label[3];
    GuiTextSelect select[3];
    GuiXYGraph graph;
};

union MixerPageObjects {
    MixerListObjects list;
    MixerLimitObjects limits;
    MixerSetupObjects setup;
    MixerCurveObjects curve;
    GuiKeyboard keyboard;
};

struct MixerPageState {
    // The list.
    uint8_t top_channel;
    bool monitor_open; // the channel monitor is up over the list
    uint8_t max_scroll;
    uint8_t channel; // being edited, 0...25
    // The limits screen.
    ChannelLimit limit, backup;
    bool limit_changed;
    // Renaming: the virtual channel (1...10).
    uint8_t rename_virt;
    int keyboard_result;
    char edit[VIRT_NAME_LEN];
    // The reorder lists and the mixer list a channel reorder builds.
    uint8_t order[NUM_CHANNELS];
    bool order_refused; // the copies would not fit
    MixerEntry rebuilt[NUM_MIXERS];
    // The set-up screen.
    uint8_t cur_template;
    uint8_t num_mixers, num_complex_mixers;
    int8_t cur_mixer; // -1 while no set-up screen is open
    uint8_t link_curves;
    MixerEntry mixer[SETUP_MIXERS];
    GuiObject *first_obj; // of the template area
    int32_t raw[NUM_SOURCES + 1];
    // The curve editor.
    CurveDef edit_curve;
    CurveDef *curve;
    int8_t edit_point; // -1: "Symmetric"
    bool mirror;
    void (*parent)();
};

void PAGE_MixerInit(int first_row);
void PAGE_MixerEvent();
void PAGE_MixerExit();
// The display name of channel index c (0...25), in tempstring.
const char *MIXPAGE_ChanNameProtoCB(GuiObject *obj, const void *data);
void MIXPAGE_EditLimits();
// A signed percentage -100...100 stepped by 1 (big step 5), as "%d".
const char *PAGEMIXER_SetNumberCB(GuiObject *obj, int dir, void *data);

// The set-up screen and curve editor (mixer_setup.cpp).
// Opens the set-up screen of channel mp.channel.
void MIXPAGE_OpenSetup(unsigned channel);
void MIXPAGE_ChangeTemplate(int full);
void MIXPAGE_EditCurves(CurveDef *curve, void (*return_cb)());
void MIXPAGE_RedrawGraphs();
// The set-up screen's share of the slow tick.
void MIXPAGE_SetupEvent();
