/*
 * Turns the style file's text into the values of the global Display. CONFIG_ReadDisplay resets
 * Display, settles which file to use and hands it to the INI reader, which calls
 * CONFIG_DisplayIniHandler back with a section, key and value. The handler picks a table by
 * section, and the table's row gives the key's type and the address inside Display to write to, so
 * a plain key needs only a row. Labels, flag bits and bars take their own paths. A later entry
 * overwrites an earlier one for the same field, so the order within the file counts.
 */
#include "config/display.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <strings.h>

#include "config/ini.h"
#include "graphics/lcd_string.h"
#include "platform/files.h"

DisplayStyle Display;

namespace {

// The position is the label style's number and goes straight into Display.font as an index, so the
// order must follow the _FONT constants: "title" stands at 2, which is TITLE_FONT.
constexpr const char *FONT_VAL[NUM_LABEL_STYLES] = {
    "default",    "modelname",   "title",       "bigbox",     "smallbox",  "battery",
    "batt_alarm", "tiny",        "micro",       "bold",       "narrow",    "small",
    "bigboxneg",  "smallboxneg", "dialogtitle", "dialogbody", "normalbox", "normalboxneg",
    "section",    "textsel",     "button"};
// The position found here is stored as the label's style, so the order must match the LABEL_
// constants: "fill" is at 2, LABEL_FILL.
constexpr const char *BOX_VAL[NUM_NAMED_BOX_STYLES] = {
    "none", "center", "fill", "outline", "underline", "squarebox", "inverted"};
// This table, BAR_TRANSPARENT_FLAGS, _secbargraph and BARS share one index, 0 for the bar graph
// and 1 for the trim. Reordering one means reordering all four.
constexpr const char *BARGRAPH_VAL[2] = {"bargraph", "trim"};
constexpr uint32_t BAR_TRANSPARENT_FLAGS[2] = {BAR_TRANSPARENT, TRIM_TRANSPARENT};

constexpr uint8_t START_FONT = 7;
constexpr uint16_t WHITE = 0xFFFF;
constexpr size_t LABEL_NAME_AT = 5; // "font" and one separator

const char *const MYMEDIA_FILE = "mymedia/config.ini";
const char *const MEDIA_FILE = "media/config.ini";
// Null until a file has been chosen; afterwards it points at one of the two constants above, so
// there is nothing to free.
const char *style_file;

enum class Kind { U8, U16, Color, Font };

// The field pointer has lost its type, so kind must tell the field's true width. U8 and Font write
// one byte, U16 and Color two; a Color row aimed at a uint8_t would also overwrite what follows
// it.
struct KeyTarget {
    const char *key;
    Kind kind;
    void *field;
};

constexpr KeyTarget _secgeneral[] = {
    {"header_height", Kind::U8, &Display.general.header_height},
    {"header_widget_height", Kind::U8, &Display.general.header_widget_height},
    {"line_height", Kind::U8, &Display.general.line_height},
    {"line_space", Kind::U8, &Display.general.line_space},
};
constexpr KeyTarget _secselect[] = {
    {"width", Kind::U8, &Display.select.width},
    {"color", Kind::Color, &Display.select.color},
};
constexpr KeyTarget _seckeybd[] = {
    {"font", Kind::Font, &Display.keyboard.font},
    {"bg_key1", Kind::Color, &Display.keyboard.bg_key1},
    {"fg_key1", Kind::Color, &Display.keyboard.fg_key1},
    {"bg_key2", Kind::Color, &Display.keyboard.bg_key2},
    {"fg_key2", Kind::Color, &Display.keyboard.fg_key2},
    {"bg_key3", Kind::Color, &Display.keyboard.bg_key3},
    {"fg_key3", Kind::Color, &Display.keyboard.fg_key3},
    {"bg_color", Kind::Color, &Display.keyboard.bg_color},
};
constexpr KeyTarget _seclistbox[] = {
    {"font", Kind::Font, &Display.listbox.font},
    {"bg_color", Kind::Color, &Display.listbox.bg_color},
    {"fg_color", Kind::Color, &Display.listbox.fg_color},
    {"bg_select", Kind::Color, &Display.listbox.bg_select},
    {"fg_select", Kind::Color, &Display.listbox.fg_select},
};
constexpr KeyTarget _secscroll[] = {
    {"bg_color", Kind::Color, &Display.scrollbar.bg_color},
    {"fg_color", Kind::Color, &Display.scrollbar.fg_color},
};
constexpr KeyTarget _secxygraph[] = {
    {"bg_color", Kind::Color, &Display.xygraph.bg_color},
    {"fg_color", Kind::Color, &Display.xygraph.fg_color},
    {"axis_color", Kind::Color, &Display.xygraph.axis_color},
    {"grid_color", Kind::Color, &Display.xygraph.grid_color},
    {"point_color", Kind::Color, &Display.xygraph.point_color},
    {"outline_color", Kind::Color, &Display.xygraph.outline_color},
};
constexpr KeyTarget _secbackground[] = {
    {"drawn_background", Kind::U16, &Display.background.drawn_background},
    {"bg_color", Kind::Color, &Display.background.bg_color},
    {"hd_color", Kind::Color, &Display.background.hd_color},
};
// Display has static storage, so the addresses of its fields are constants and the rows for both
// bars can be built at compile time.
constexpr std::array<KeyTarget, 5> bar_keys(BarStyle &bar) {
    return {{{"bg_color", Kind::Color, &bar.bg_color},
             {"fg_color_pos", Kind::Color, &bar.fg_color_pos},
             {"fg_color_neg", Kind::Color, &bar.fg_color_neg},
             {"fg_color_zero", Kind::Color, &bar.fg_color_zero},
             {"outline_color", Kind::Color, &bar.outline_color}}};
}
constexpr std::array<KeyTarget, 5> _secbargraph[2] = {bar_keys(Display.bargraph),
                                                      bar_keys(Display.trim)};
BarStyle *const BARS[2] = {&Display.bargraph, &Display.trim};

int parse_int(const char *value) {
    return (int)strtol(value, nullptr, 10);
}

bool starts_with(const char *text, const char *prefix) {
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Index of name in the table, compared without case; -1 when absent.
int find_name(const char *name, std::span<const char *const> table) {
    for (size_t i = 0; i < table.size(); i++)
        if (strcasecmp(name, table[i]) == 0) return (int)i;
    return -1;
}

// The first row with the key's name wins. A key in no row changes nothing, and the caller is not
// told.
void assign_int(const char *key, const char *value, std::span<const KeyTarget> table) {
    for (const KeyTarget &t : table) {
        if (strcasecmp(key, t.key) != 0) continue;
        switch (t.kind) {
        // The cast keeps the low eight bits, so "300" is stored as 44. Text that does not start
        // with a number gives 0.
        case Kind::U8: *(uint8_t *)t.field = (uint8_t)parse_int(value); break;
        case Kind::U16: *(uint16_t *)t.field = (uint16_t)parse_int(value); break;
        case Kind::Color: *(uint16_t *)t.field = get_color(value); break;
        case Kind::Font: *(uint8_t *)t.field = (uint8_t)FONT_GetFromString(value); break;
        }
        return;
    }
}

void handle_label(LabelStyle *style, const char *key, const char *value) {
    if (strcasecmp(key, "font") == 0) {
        style->font = (uint8_t)FONT_GetFromString(value);
    } else if (strcasecmp(key, "font_color") == 0) {
        style->font_color = get_color(value);
    } else if (strcasecmp(key, "bg_color") == 0) {
        style->fill_color = get_color(value);
    } else if (strcasecmp(key, "outline_color") == 0) {
        style->outline_color = get_color(value);
    } else if (strcasecmp(key, "box_type") == 0) {
        int box = find_name(value, BOX_VAL);
        // An unknown box name leaves the style as it was.
        if (box >= 0) style->style = (uint32_t)box;
    }
}

// The value counts as a number, so "1" sets the bit, while "0" and a word such as "yes", which
// parses as 0, clear it.
void set_flag(uint32_t bit, const char *value) {
    if (parse_int(value))
        Display.flags |= bit;
    else
        Display.flags &= ~bit;
}

void handle_bar(int bar, const char *key, const char *value) {
    if (strcasecmp(key, "transparent") == 0) {
        set_flag(BAR_TRANSPARENT_FLAGS[bar], value);
    } else if (strcasecmp(key, "fg_color") == 0) {
        uint16_t color = get_color(value);
        // One key fills all three foreground colours. A fg_color_neg after it in the file refines
        // the result; one before it is overwritten.
        BARS[bar]->fg_color_pos = BARS[bar]->fg_color_neg = BARS[bar]->fg_color_zero = color;
    } else {
        assign_int(key, value, _secbargraph[bar]);
    }
}

} // namespace

// Red and blue keep their top five bits and green its top six, packed in that order from the top.
// "FF8000" gives 0xF800 for red, 0x0400 for green and 0 for blue, together 0xFC00.
uint16_t get_color(const char *text) {
    unsigned long rgb = strtoul(text, nullptr, 16);
    unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (uint16_t)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// The general, select, keyboard, listbox and scrollbar sections match by prefix, so a longer name
// starting with one of these words is taken too; the sections after them need the whole name.
int CONFIG_DisplayIniHandler(void *, const char *section, const char *name, const char *value) {
    // In "font-title" the label name starts at index 5; the separator itself is not checked. A
    // bare "font" has no name to look up, falls through the other tests and is accepted without
    // effect.
    if (starts_with(section, "font") && strlen(section) > LABEL_NAME_AT) {
        int label = find_name(section + LABEL_NAME_AT, FONT_VAL);
        // An unknown label is the one case answered with 0; unknown sections and keys are passed
        // over with 1.
        if (label < 0) return 0;
        handle_label(&Display.font[label], name, value);
    } else if (starts_with(section, "general")) {
        if (strcasecmp(name, "bat_icon") == 0)
            set_flag(SHOW_BAT_ICON, value);
        else if (strcasecmp(name, "header_time") == 0)
            set_flag(SHOW_TIME, value);
        else
            assign_int(name, value, _secgeneral);
    } else if (starts_with(section, "select")) {
        assign_int(name, value, _secselect);
    } else if (starts_with(section, "keyboard")) {
        assign_int(name, value, _seckeybd);
    } else if (starts_with(section, "listbox")) {
        assign_int(name, value, _seclistbox);
    } else if (starts_with(section, "scrollbar")) {
        assign_int(name, value, _secscroll);
    } else if (strcasecmp(section, "xygraph") == 0) {
        assign_int(name, value, _secxygraph);
    } else if (strcasecmp(section, "background") == 0) {
        assign_int(name, value, _secbackground);
    } else if (int bar = find_name(section, BARGRAPH_VAL); bar >= 0) {
        handle_bar(bar, name, value);
    }
    return 1;
}

int CONFIG_ReadDisplay() {
    // This must come before parsing. It also leaves each label's font at 0, which stands for the
    // default style's font, so that style needs a real font number of its own at once.
    memset(&Display, 0, sizeof(Display));
    Display.font[DEFAULT_FONT].font = START_FONT;
    Display.font[DEFAULT_FONT].font_color = WHITE;
    // A mymedia file takes the place of the media one; the two are not merged.
    if (!style_file) style_file = fexists(MYMEDIA_FILE) ? MYMEDIA_FILE : MEDIA_FILE;
    return CONFIG_IniParse(style_file, CONFIG_DisplayIniHandler, nullptr);
}

// Display keeps its present values; the new choice is made at the next CONFIG_ReadDisplay.
void CONFIG_ResetDisplayFile() {
    style_file = nullptr;
}
