#pragma once
// The text selector: the value spin box of every editable setting, a value
// between a decrement and an increment arrow. The owner's value callback
// steps the setting and returns the text to show.
#include <cstdint>

#include "controls/value_step.h"
#include "gui/gui.h"

// dir 0 only asks for the text; +1/-1 step once, +2/-2 by the big step.
typedef const char *(*TextSelectValueCallback)(GuiObject *obj, int dir, void *data);
typedef void (*TextSelectPressCallback)(GuiObject *obj, void *data);
typedef void (*TextSelectInputCallback)(GuiObject *obj, int source, int value, void *data);

// Layouts by the width of the value field; the vertical one has its arrows
// above and below.
constexpr uint32_t TEXTSELECT_192 = 0, TEXTSELECT_96 = 1, TEXTSELECT_32 = 2, TEXTSELECT_64 = 3,
                   TEXTSELECT_VERT = 5;

// Arrow state: which part is held, and that a hold repeat has stepped.
constexpr uint8_t TEXTSEL_DEC_HELD = 1, TEXTSEL_INC_HELD = 2, TEXTSEL_CENTRE_HELD = 4,
                  TEXTSEL_STEPPED = 0x80;
constexpr uint8_t TEXTSEL_ENABLED = 0x01, TEXTSEL_PRESS_ENABLED = 0x02;

struct GuiTextSelect {
    GuiObject header;
    const ImageMap *button; // the value field
    uint8_t state;
    uint32_t type;
    TextSelectValueCallback ValueCB;
    TextSelectPressCallback SelectCB;
    TextSelectInputCallback InputCB;
    void *cb_data;
    uint8_t enable;
};

extern const GuiKindOps GUI_TEXTSELECT_KIND;

// Transparent, selectable and enabled; an unknown layout is drawn as 0.
void GUI_CreateTextSelect(GuiTextSelect *select, uint16_t x, uint16_t y, uint32_t type,
                          TextSelectPressCallback SelectCB, TextSelectValueCallback ValueCB,
                          void *data);
// A selector of an input source, which also takes a control moved while
// it is selected.
void GUI_CreateTextSource(GuiTextSelect *select, uint16_t x, uint16_t y, uint32_t type,
                          TextSelectPressCallback SelectCB, TextSelectValueCallback ValueCB,
                          TextSelectInputCallback InputCB, void *data);
void GUI_DrawTextSelect(GuiObject *obj);
// A tap on an arrow steps by one when the finger lifts; holding steps by
// the big step on every repeat and not again on release.
unsigned GUI_TouchTextSelect(GuiObject *obj, TouchPoint point, int8_t press_type);
// Left, Right and Enter as touches on the arrows and the field.
void GUI_PressTextSelect(GuiObject *obj, unsigned button, int8_t press_type);
void GUI_TextSelectEnable(GuiTextSelect *select, bool enable);
bool GUI_IsTextSelectEnabled(const GuiTextSelect *select);
// A selector whose press does nothing now shows the plain field.
void GUI_TextSelectEnablePress(GuiTextSelect *select, bool enable);
