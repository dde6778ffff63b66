#pragma once
// "Trims" (page 5): the ten trims with their input, keys and step, and an
// edit screen that changes a copy of one trim until OK.
#include <cstdint>

#include "gui/button.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "mixer/model.h"

constexpr unsigned TRIM_LIST_ROWS = 8; // rows of 24 that the list shows at most
constexpr unsigned TRIM_EDIT_ROWS = 5;

struct TrimListObjects {
    GuiLabel heading[4];
    GuiScrollable list;
    GuiButton input[TRIM_LIST_ROWS];
    GuiLabel neg[TRIM_LIST_ROWS], pos[TRIM_LIST_ROWS];
    GuiTextSelect step[TRIM_LIST_ROWS];
};

struct TrimEditObjects {
    GuiLabel title;
    GuiLabel label[TRIM_EDIT_ROWS];
    GuiTextSelect value[TRIM_EDIT_ROWS];
};

union TrimPageObjects {
    TrimListObjects list;
    TrimEditObjects edit;
};

struct TrimPageState {
    TrimDef edit;  // the copy OK stores
    uint8_t index; // of the trim being edited
};

void PAGE_TrimInit(int);
// The text of a trim step ("On/Off" ... "3 Pos", 0.1 ... 9.9, 10 ... 100).
const char *TRIMPAGE_StepText(char *buf, unsigned len, uint8_t step);
