#pragma once
// "Model setup" (page 2): the model's file operations, mixer interface,
// name, icon, type, PPM input, protocol, channel count, power, fixed id and
// binding; its three sub-screens (helicopter swash set-up, protocol
// options, PPM input set-up); and the list screen that loads a model,
// copies it to a slot, loads a template, chooses an icon or loads a layout.
#include <cstddef>
#include <cstdint>

#include "gui/button.h"
#include "gui/image.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/textsel.h"
#include "mixer/model.h"

constexpr unsigned MODEL_PAGE_ROWS = 9;
constexpr unsigned SWASH_ROWS = 7;
constexpr unsigned TRAINER_ROWS = 3;
constexpr unsigned MAX_LIST_ENTRIES = 200; // model slots the lists show at most
constexpr unsigned LIST_TEXT_LEN = MODEL_NAME_LEN + 20;

// What the list screen does.
enum ModelListKind : uint8_t {
    LIST_LOAD_MODEL,
    LIST_COPY_MODEL,
    LIST_TEMPLATE,
    LIST_ICON,
    LIST_LAYOUT
};

struct ModelSetupObjects {
    GuiLabel label[MODEL_PAGE_ROWS];
    GuiTextSelect file, mixer, type, ppm, protocol, channels, power;
    GuiButton name, icon, fixed_id, bind;
};

struct ModelSubscreenObjects {
    GuiLabel label[NUM_PROTO_OPTS + 1];
    GuiTextSelect value[NUM_PROTO_OPTS + 1];
    GuiLabel map_label[MAX_PPM_IN_CHANNELS];
    GuiTextSelect map[MAX_PPM_IN_CHANNELS];
};

struct ModelListObjects {
    GuiButton ok;
    GuiListbox list;
    GuiImage preview;
};

union ModelPageObjects {
    ModelSetupObjects setup;
    ModelSubscreenObjects sub;
    ModelListObjects list;
    GuiKeyboard keyboard;
};

struct ModelListEntry {
    char text[LIST_TEXT_LEN];
    char file[LIST_TEXT_LEN]; // the file an entry loads, or its picture
};

struct ModelPageState {
    MixerMode old_mixermode;
    TxPower old_power;
    uint8_t file_op;
    char edit[MODEL_NAME_LEN];
    int keyboard_result;
    // The list screen.
    ModelListKind list_kind;
    uint8_t entries;
    int16_t chosen; // -1: none
    void (*return_page)(int);
    char preview[LIST_TEXT_LEN];
    ModelListEntry entry[MAX_LIST_ENTRIES + 1];
};

void PAGE_ModelInit(int page);
void PAGE_ModelEvent();
void MODELPAGE_Config();
void MODELPROTO_Config();
void MODELTRAIN_Config();
// Cuts text (in place, a buffer of size bytes) to room pixels in font:
// characters go from the end, with ".." after what is left (a trailing '.'
// goes too).
void MODELPAGE_FitText(char *text, size_t size, unsigned font, uint16_t room);
// The list screen of a kind (ModelListKind); return_page is called, with
// 0, when it closes.
void MODELPage_ShowLoadSave(int kind, void (*return_page)(int));
