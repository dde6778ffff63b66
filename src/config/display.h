#pragma once
// The display style: fonts, colours and box styles of every widget kind.
#include <cstdint>

enum { NUM_LABEL_STYLES = 21 };

struct LabelStyle {
    uint8_t font;
    uint32_t style;
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;
};

struct DisplayStyle {
    LabelStyle font[NUM_LABEL_STYLES];
};
extern DisplayStyle Display;

int CONFIG_ReadDisplay();
