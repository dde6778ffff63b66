#pragma once
// The on-screen keyboard: a full-screen, modal editor of a text (letters
// and symbols) or of a number (the number pad), by touch or with the keys.
#include <cstdint>

#include "controls/buttons.h"
#include "gui/gui.h"

// Layouts.
constexpr uint8_t KEYBOARD_ALPHA = 0, KEYBOARD_NUM = 1, KEYBOARD_SPECIAL = 2;
// Control keys, by the code the key tables hold.
constexpr uint8_t KEY_SPECIAL = 1, KEY_ALPHA = 2, KEY_DONE = 6, KEY_DEL = 8, KEY_CAPS = 9,
                  KEY_SPACE = 32;
// Bits of GuiKeyboard::flags.
constexpr uint8_t KEYBOARD_CAPS = 0x01, KEYBOARD_NAVIGATING = 0x02;

// Called when the keyboard is done: *result is 1 (or more) for OK, 0 when
// Exit cancelled. The owner removes the keyboard and rebuilds its screen.
typedef void (*KeyboardDoneCallback)(GuiObject *obj, int *result);

struct GuiKeyboard {
    GuiObject header;
    uint8_t highlight_row, highlight_col; // the key the buttons act on
    uint8_t latched;                      // code of the key held by a touch, 0: none
    uint8_t latched_row, latched_col;
    char *text;        // edited in place
    uint32_t max_size; // letters: bytes of text; number pad: the largest value
    uint8_t flags;
    uint8_t layout;
    ButtonAction action;
    KeyboardDoneCallback CallBack;
    int *result;
};

extern const GuiKindOps GUI_KEYBOARD_KIND;

// text holds at least max_size + 1 bytes for letters, and the digits of
// max_size + 1 for the number pad. The highlight starts on the first key.
void GUI_CreateKeyboard(GuiKeyboard *keyboard, uint8_t layout, char *text, uint32_t max_size,
                        KeyboardDoneCallback CallBack, int *result);
void GUI_DrawKeyboard(GuiObject *obj);
// Takes every touch on the screen.
unsigned GUI_TouchKeyboard(GuiObject *obj, TouchPoint point, int8_t press_type);
