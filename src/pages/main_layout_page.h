#pragma once
// The main page's layout editor ("Main page config"): elements drawn as
// coloured boxes that are chosen, moved, added, configured and deleted;
// the four quick pages; and the chooser of a toggle's icons. Edits go
// straight into the model's layout, which the model file saves.
#include <cstdint>

#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "mixer/model.h"

constexpr unsigned LAYOUT_DIALOG_ROWS = 8; // rows of the configuration dialog shown
constexpr unsigned TOGGLE_GRID_COLS = 11, TOGGLE_GRID_ROWS = 5;

struct LayoutRowObjects {
    GuiLabel number;
    GuiTextSelect source;
    GuiButton remove, edit;
};

struct LayoutAddObjects {
    GuiLabel type_label, template_label, message;
    GuiTextSelect type;
    GuiButton add, load;
    GuiLabel menu_label[NUM_QUICKPAGES];
    GuiTextSelect menu[NUM_QUICKPAGES];
};

struct LayoutEditorObjects {
    GuiButton add, config;
    GuiLabel x_label, y_label;
    GuiTextSelect x, y;
    GuiLabel elem[NUM_LAYOUT_ELEMS];
    union {
        LayoutAddObjects add;
        struct {
            GuiScrollable list;
            LayoutRowObjects row[LAYOUT_DIALOG_ROWS];
        } config;
    } dialog;
};

struct ToggleChooserObjects {
    GuiLabel name;
    GuiLabel position_label[3];
    GuiImage position[3];
    GuiRect frame, mark;
    GuiImage icon[TOGGLE_GRID_COLS * TOGGLE_GRID_ROWS];
    GuiScrollbar scroll;
};

union MainLayoutObjects {
    LayoutEditorObjects editor;
    ToggleChooserObjects chooser;
};

constexpr uint8_t LAYOUT_NO_DIALOG = 0, LAYOUT_ADD_DIALOG = 1, LAYOUT_CONFIG_DIALOG = 2;
// Which screen's objects MainConfigObjects holds now.
constexpr uint8_t LAYOUT_NO_SCREEN = 0, LAYOUT_SCREEN_EDITOR = 1, LAYOUT_SCREEN_CHOOSER = 2;

struct MainLayoutState {
    int8_t chosen;       // the element being moved, or -1
    uint8_t dialog;      // which dialog is open
    uint8_t new_type;    // the kind the add dialog adds
    uint8_t dialog_type; // the kind the configuration dialog lists
    bool hold_acted;     // a hold on an element opened its dialog
    bool full;           // an addition was refused
    uint8_t screen;      // the screen built, LAYOUT_SCREEN_...
    // The toggle chooser.
    uint8_t toggle_elem, toggle_pos, toggle_row;
    uint8_t saved_icons[3];
};

void PAGE_MainLayoutInit(int page);
void PAGE_MainLayoutExit();
// Rebuilds the editor with the configuration dialog of the element's kind
// open (the toggle chooser returns through here).
void PAGE_MainLayoutRestoreDialog(int element);
// The toggle icon chooser for element (only one with a source).
void TGLICO_Select(int element);
