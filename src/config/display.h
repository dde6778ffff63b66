#pragma once
// The display style: fonts, colours and box styles of every widget kind,
// read once at start-up from "media/config.ini" (or "mymedia/config.ini").
#include <cstdint>

// Label styles, in the order of their names in the style file.
constexpr int DEFAULT_FONT = 0, MODELNAME_FONT = 1, TITLE_FONT = 2, BIGBOX_FONT = 3,
              SMALLBOX_FONT = 4, BATTERY_FONT = 5, BATTALARM_FONT = 6, TINY_FONT = 7,
              MICRO_FONT = 8, BOLD_FONT = 9, NARROW_FONT = 10, SMALL_FONT = 11, BIGBOXNEG_FONT = 12,
              SMALLBOXNEG_FONT = 13, DIALOGTITLE_FONT = 14, DIALOGBODY_FONT = 15,
              NORMALBOX_FONT = 16, NORMALBOXNEG_FONT = 17, SECTION_FONT = 18, TEXTSEL_FONT = 19,
              BUTTON_FONT = 20;
constexpr int NUM_LABEL_STYLES = 21;

// Box styles; the first seven can be named in the style file.
constexpr uint32_t LABEL_NO_BOX = 0, LABEL_CENTER = 1, LABEL_FILL = 2, LABEL_OUTLINE = 3,
                   LABEL_UNDERLINE = 4, LABEL_SQUAREBOX = 5, LABEL_INVERTED = 6, LABEL_LEFT = 7,
                   LABEL_RIGHT = 8, LABEL_BOX = 9;
constexpr int NUM_NAMED_BOX_STYLES = 7;

// Flag bits of DisplayStyle::flags.
constexpr uint32_t BAR_TRANSPARENT = 0x01, TRIM_TRANSPARENT = 0x02, SHOW_TIME = 0x40,
                   SHOW_BAT_ICON = 0x80;

struct LabelStyle {
    uint8_t font; // font number; 0 stands for the default style's font
    uint32_t style;
    uint16_t font_color;
    uint16_t fill_color;
    uint16_t outline_color;
};
static_assert(sizeof(LabelStyle) == 16);

struct KeyboardStyle {
    uint16_t bg_color;
    uint16_t fg_key1, bg_key1, fg_key2, bg_key2, fg_key3, bg_key3;
    uint8_t font;
};

struct ListboxStyle {
    uint8_t font;
    uint16_t bg_color, fg_color, bg_select, fg_select;
};

struct ScrollbarStyle {
    uint16_t bg_color, fg_color;
};

struct GeneralStyle {
    uint8_t header_height, header_widget_height, line_height, line_space;
};

struct BackgroundStyle {
    uint16_t drawn_background; // 0: copied from the background image
    uint16_t bg_color, hd_color;
};

struct BarStyle {
    uint16_t bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
};

struct XYGraphStyle {
    uint16_t bg_color, fg_color, grid_color, axis_color, point_color, outline_color;
};

struct SelectStyle {
    uint16_t color;
    uint8_t width;
};

struct DisplayStyle {
    LabelStyle font[NUM_LABEL_STYLES];
    KeyboardStyle keyboard;
    ListboxStyle listbox;
    ScrollbarStyle scrollbar;
    GeneralStyle general;
    BackgroundStyle background;
    BarStyle bargraph;
    XYGraphStyle xygraph;
    BarStyle trim;
    SelectStyle select;
    uint32_t flags;
};
extern DisplayStyle Display;

// Fills Display: defaults first (white text in font 7), then the style file.
// The style file is chosen on the first call and kept. Returns the INI
// reader's result.
int CONFIG_ReadDisplay();
// The section handler of the style file.
int CONFIG_DisplayIniHandler(void *user, const char *section, const char *name, const char *value);
// RRGGBB (hexadecimal, "0x" allowed) as RGB565.
uint16_t get_color(const char *text);
// Forgets the style file chosen, as before the first CONFIG_ReadDisplay.
void CONFIG_ResetDisplayFile();
