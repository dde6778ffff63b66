/*
 * Runs a text or number editor whose key positions, labels, touch tests and highlight moves are
 * all worked out from the layout strings by row and column. A touch latches a key on first contact
 * and acts when released; the button callback moves a highlight and acts on Enter, and both end in
 * press_key. Edits go straight into the owner's buffer and are painted at once, without the dirty
 * flag. Finishing calls the owner, who may remove the keyboard, so no code may use the object
 * after finish returns.
 */
#include "gui/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "gui/label.h"
#include "platform/lcd.h"
#include "services/music.h"

namespace {

constexpr int NUM_ROWS = 4;
// Each layout row by key codes: printable characters, and the control
// keys (CAPS is '\t', DEL '\b').
constexpr const char *LAYOUTS[3][NUM_ROWS] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\tZXCVBNM\b", "\x01 \x06"},
    {"123", "456", "789\b", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\b", "\x02 \x06"},
};

// Key cells: printable keys on a grid of 15 columns, each row centred.
constexpr int CELL_W = 32, CELL_H = 52, GRID_COLUMNS = 15, FIRST_ROW_Y = 46;
// Only the painted shape is inset: a 32x52 cell shows a 26x38 key, while key_under tests the whole
// cell, so that neighbouring keys leave no dead gap between them.
constexpr int INSET_X = 3, INSET_Y = 7, RADIUS = 3;
constexpr GuiBox TEXT_FIELD = {5, 18, 470, 24};
constexpr int TEXT_LEFT = 7;
constexpr uint16_t FIELD_COLOR = 0xFFFF, FIELD_TEXT_COLOR = 0x0000;

constexpr uint32_t KEY_LEFT_BIT = INPUT_KeyBit(BUT_LEFT), KEY_RIGHT_BIT = INPUT_KeyBit(BUT_RIGHT),
                   KEY_DOWN_BIT = INPUT_KeyBit(BUT_DOWN), KEY_UP_BIT = INPUT_KeyBit(BUT_UP),
                   KEY_ENTER_BIT = INPUT_KeyBit(BUT_ENTER), KEY_EXIT_BIT = INPUT_KeyBit(BUT_EXIT);

struct Key {
    uint8_t code;
    int x, y, w, h;
};

GuiKeyboard *as_keyboard(GuiObject *obj) {
    return reinterpret_cast<GuiKeyboard *>(obj);
}

// The space is left out on purpose: it has a fixed wide cell of its own and must not count when a
// row is centred.
bool printable(uint8_t code) {
    return code > KEY_SPACE;
}

const char *row_keys(const GuiKeyboard *kb, int row) {
    return LAYOUTS[kb->layout][row];
}

int row_length(const GuiKeyboard *kb, int row) {
    return (int)strlen(row_keys(kb, row));
}

// The column must be below row_length, as it indexes the layout string directly. Control keys and
// the space have fixed places; the others depend on how many printable keys share their row.
Key key_at(const GuiKeyboard *kb, int row, int col) {
    const char *keys = row_keys(kb, row);
    uint8_t code = (uint8_t)keys[col];
    int y = FIRST_ROW_Y + CELL_H * row;
    switch (code) {
    case KEY_CAPS: return {code, 0, y, 44, CELL_H};
    case KEY_DEL: return {code, 435, y, 44, CELL_H};
    case KEY_SPECIAL:
    case KEY_ALPHA: return {code, 0, y, 50, CELL_H};
    case KEY_SPACE: return {code, 50, y, 379, CELL_H};
    case KEY_DONE: return {code, 429, y, 50, CELL_H};
    default: break;
    }
    // Control keys are skipped in both counts, so they do not push the row off centre. In the
    // third letter row 7 printable keys give a left edge of 32 * (15 - 7) / 2 = 128; Z is in
    // column 1 but at position 0, so it starts there, and M at position 6 starts at 320.
    int count = 0, position = 0;
    for (int i = 0; keys[i]; i++) {
        if (!printable((uint8_t)keys[i])) continue;
        if (i < col) position++;
        count++;
    }
    return {code, CELL_W * position + CELL_W * (GRID_COLUMNS - count) / 2, y, CELL_W, CELL_H};
}

bool capitals(const GuiKeyboard *kb) {
    return kb->flags & KEYBOARD_CAPS;
}

// The layouts hold capitals only; a letter becomes small here unless CAPS is on. Labels use the
// same function, so a key shows just what it will type.
char typed_char(const GuiKeyboard *kb, uint8_t code) {
    bool letter = code >= 'A' && code <= 'Z';
    return (char)(letter && !capitals(kb) ? code - 'A' + 'a' : code);
}

// The buffer needs two bytes and must outlive the returned pointer, which may point into it.
const char *key_label(const GuiKeyboard *kb, uint8_t code, char *buf) {
    switch (code) {
    case KEY_SPECIAL: return _tr(".?123");
    case KEY_ALPHA: return _tr("ABC");
    case KEY_DONE: return _tr("DONE");
    case KEY_DEL: return _tr("DEL");
    case KEY_CAPS: return _tr("CAPS");
    case KEY_SPACE: return "";
    default:
        buf[0] = typed_char(kb, code);
        buf[1] = '\0';
        return buf;
    }
}

unsigned keyboard_font() {
    return Display.keyboard.font ? Display.keyboard.font : Display.font[DEFAULT_FONT].font;
}

void draw_key(const GuiKeyboard *kb, int row, int col, bool inverted) {
    const KeyboardStyle &style = Display.keyboard;
    Key k = key_at(kb, row, col);
    uint16_t fg = style.fg_key1, bg = style.bg_key1;
    if (k.code == KEY_DONE) {
        fg = style.fg_key3;
        bg = style.bg_key3;
    } else if (k.code < KEY_SPACE) {
        fg = style.fg_key2;
        bg = style.bg_key2;
    }
    // Swapping the colours marks both the highlighted key and the one held by a touch.
    if (inverted) std::swap(fg, bg);
    LCD_FillRoundRect(k.x + INSET_X, k.y + INSET_Y, k.w - 2 * INSET_X, k.h - 2 * INSET_Y, RADIUS,
                      bg);
    char buf[2];
    const char *label = key_label(kb, k.code, buf);
    // The words of the control keys are in the default font: in the larger
    // keyboard font they would not fit their keys.
    unsigned font =
        printable(k.code) ? keyboard_font() : GUI_StyleFont(&Display.font[DEFAULT_FONT]);
    uint16_t tw, th;
    // Measuring also selects the font that the print below uses.
    GUI_TextSize(label, font, &tw, &th);
    LCD_SetFontColor(fg);
    LCD_PrintStringXY(k.x + (k.w - tw) / 2 + 1, k.y + (k.h - th) / 2 + 1, label);
}

bool highlighted(const GuiKeyboard *kb, int row, int col) {
    return (kb->flags & KEYBOARD_NAVIGATING) && kb->highlight_row == row &&
           kb->highlight_col == col;
}

bool latched(const GuiKeyboard *kb, int row, int col) {
    return kb->latched && kb->latched_row == row && kb->latched_col == col;
}

// Repaints the keys without clearing the background, which is enough while the layout stays the
// same, as after CAPS.
void draw_keys(const GuiKeyboard *kb) {
    for (int row = 0; row < NUM_ROWS; row++)
        for (int col = 0; col < row_length(kb, row); col++)
            draw_key(kb, row, col, highlighted(kb, row, col) || latched(kb, row, col));
}

// The end of the text when it is too wide for the field, and a caret.
void draw_text_field(const GuiKeyboard *kb) {
    const GuiBox &f = TEXT_FIELD;
    LCD_FillRoundRect(f.x, f.y, f.width, f.height, RADIUS, FIELD_COLOR);
    unsigned font = keyboard_font();
    uint16_t tw, th, aw, ah;
    // The height of a fixed letter places the line and sizes the caret, so neither depends on the
    // text, which may be empty.
    GUI_TextSize("A", font, &aw, &ah);
    const char *shown = kb->text;
    // The room is 470 - 2 * (7 - 5) - 2 = 464 pixels, which keeps the caret after the text inside
    // the field.
    int room = f.width - 2 * (TEXT_LEFT - f.x) - 2;
    GUI_TextSize(shown, font, &tw, &th);
    // Drops whole UTF-8 characters from the front until the rest fits; only the pointer moves, the
    // text itself is unchanged.
    while (*shown && tw > room) {
        uint32_t c;
        shown = utf8_to_u32(shown, &c);
        GUI_TextSize(shown, font, &tw, &th);
    }
    int y = f.y + (f.height - ah) / 2;
    LCD_SetFontColor(FIELD_TEXT_COLOR);
    LCD_PrintStringXY(TEXT_LEFT, y, shown);
    LCD_DrawFastVLine(TEXT_LEFT + tw, y, ah, FIELD_TEXT_COLOR);
}

size_t text_length(const GuiKeyboard *kb) {
    return strlen(kb->text);
}

// The last character, with every byte of it.
void delete_last(GuiKeyboard *kb) {
    size_t len = text_length(kb);
    if (len == 0) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte. With "a" followed by C3 A9,
    // the length goes from 3 to 2 and then to 1, leaving "a".
    do len--;
    while (len > 0 && ((uint8_t)kb->text[len] & 0xC0) == 0x80);
    kb->text[len] = '\0';
}

unsigned digits(uint64_t value) {
    unsigned n = 1;
    while (value >= 10) {
        value /= 10;
        n++;
    }
    return n;
}

// The number pad appends arithmetically; a value past the largest one is
// refused.
bool append_digit(GuiKeyboard *kb, unsigned digit) {
    uint64_t value = 0;
    // Stopping once the value passes max_size keeps the 64-bit sum from overflowing, however long
    // the text is. An empty text counts as 0.
    for (const char *p = kb->text; *p >= '0' && *p <= '9' && value <= kb->max_size; p++)
        value = value * 10 + (uint64_t)(*p - '0');
    value = value * 10 + digit;
    // With a limit of 255, text "25" takes a 5 and becomes "255", but a 6 would give 256 and
    // leaves the text as it was.
    if (value > kb->max_size) return false;
    // The number is written anew, so a leading zero vanishes: "0" and then 5 gives "5". The size
    // is the digits of the limit plus the terminator, enough for any accepted value.
    snprintf(kb->text, digits(kb->max_size) + 1, "%llu", (unsigned long long)value);
    return true;
}

bool append_char(GuiKeyboard *kb, uint8_t code) {
    size_t len = text_length(kb);
    // The limit is in bytes without the terminator, which may land at index max_size.
    if (len >= kb->max_size) return false;
    kb->text[len] = typed_char(kb, code);
    kb->text[len + 1] = '\0';
    return true;
}

void enter_key(GuiKeyboard *kb, uint8_t code) {
    bool accepted = true;
    if (code == KEY_DEL)
        delete_last(kb);
    else if (kb->layout == KEYBOARD_NUM)
        accepted = append_digit(kb, (unsigned)(code - '0'));
    else
        accepted = append_char(kb, code);
    if (!accepted) MUSIC_Play(MUSIC_MAXLEN);
    draw_text_field(kb);
}

void clear_text(GuiKeyboard *kb) {
    kb->text[0] = '\0';
    draw_text_field(kb);
}

void finish(GuiKeyboard *kb, bool cancel) {
    // Unregistered first, since the owner's callback may remove the keyboard that holds this
    // action.
    BUTTON_UnregisterCallback(&kb->action);
    if (cancel && kb->result) *kb->result = 0;
    // DONE by touch as by Enter: OK is never 0, whatever the owner put there.
    if (!cancel && kb->result && *kb->result <= 0) *kb->result = 1;
    if (kb->CallBack) kb->CallBack(&kb->header, kb->result);
}

void switch_layout(GuiKeyboard *kb) {
    kb->layout = kb->layout == KEYBOARD_ALPHA ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
    // The same row may be shorter in the new layout: column 8 of the third letter row becomes 5,
    // the last of six symbol keys. Without this the highlight would index past the string.
    int last = row_length(kb, kb->highlight_row) - 1;
    if (kb->highlight_col > last) kb->highlight_col = (uint8_t)last;
    GUI_DrawKeyboard(&kb->header);
}

// What a key does when it is released (or Enter acts on it).
void press_key(GuiKeyboard *kb, int row, int col) {
    uint8_t code = key_at(kb, row, col).code;
    switch (code) {
    case KEY_DONE: finish(kb, false); break;
    case KEY_CAPS:
        kb->flags ^= KEYBOARD_CAPS;
        draw_keys(kb);
        break;
    case KEY_SPECIAL:
    case KEY_ALPHA: switch_layout(kb); break;
    default:
        // Takes the held look off the key again. The other cases repaint all the keys or end the
        // editing, so only this one needs it.
        draw_key(kb, row, col, highlighted(kb, row, col));
        enter_key(kb, code);
        break;
    }
}

// Returns the row, or -1 when no key is hit; the column is then left unset, so callers must test
// the row first.
int key_under(const GuiKeyboard *kb, TouchPoint p, int *col) {
    for (int row = 0; row < NUM_ROWS; row++)
        for (int c = 0; c < row_length(kb, row); c++) {
            Key k = key_at(kb, row, c);
            if (p.x >= k.x && p.x < k.x + k.w && p.y >= k.y && p.y < k.y + k.h) {
                *col = c;
                return row;
            }
        }
    return -1;
}

void move_highlight(GuiKeyboard *kb, uint32_t buttons) {
    int row = kb->highlight_row, col = kb->highlight_col, len = row_length(kb, row);
    // Left and right wrap within the row: from column 0 of ten keys, (0 + 10 - 1) % 10 gives 9.
    if (buttons & KEY_LEFT_BIT) col = (col + len - 1) % len;
    if (buttons & KEY_RIGHT_BIT) col = (col + 1) % len;
    if (buttons & (KEY_UP_BIT | KEY_DOWN_BIT)) {
        // Rows wrap too, and the column is cut to the new row: up from column 9 of the first
        // letter row lands on column 2 of the last, DONE.
        row = (row + ((buttons & KEY_UP_BIT) ? NUM_ROWS - 1 : 1)) % NUM_ROWS;
        col = std::min(col, row_length(kb, row) - 1);
    }
    draw_key(kb, kb->highlight_row, kb->highlight_col, false);
    kb->highlight_row = (uint8_t)row;
    kb->highlight_col = (uint8_t)col;
    draw_key(kb, row, col, true);
}

unsigned keyboard_keys(uint32_t buttons, uint8_t flags, void *data) {
    GuiKeyboard *kb = static_cast<GuiKeyboard *>(data);
    if (!GUI_TakesKeys(&kb->header)) return 0;
    bool press = flags & BTN_PRESS;
    // Tested before the highlight, so Exit cancels at once even after a touch. A long-press repeat
    // is taken but does nothing.
    if (buttons & KEY_EXIT_BIT) {
        if (press) finish(kb, true);
        return 1;
    }
    if (!(kb->flags & KEYBOARD_NAVIGATING)) {
        // The first key after a touch brings the highlight back to the
        // first key.
        kb->flags |= KEYBOARD_NAVIGATING;
        kb->highlight_row = kb->highlight_col = 0;
        draw_key(kb, 0, 0, true);
        MUSIC_Play(MUSIC_KEY_PRESSING);
        return 1;
    }
    if (buttons & KEY_ENTER_BIT) {
        uint8_t code = key_at(kb, kb->highlight_row, kb->highlight_col).code;
        // Holding Enter on DEL clears the whole text; repeats on other keys are swallowed, so a
        // character is typed once per press.
        if (!press) {
            if (code == KEY_DEL) clear_text(kb);
        } else {
            if (code == KEY_DONE && kb->result && *kb->result <= 0) *kb->result = 1;
            press_key(kb, kb->highlight_row, kb->highlight_col);
        }
        return 1;
    }
    // Only the four arrows get here, and their long-press repeats move the highlight on.
    move_highlight(kb, buttons);
    MUSIC_Play(MUSIC_KEY_PRESSING);
    return 1;
}

void keyboard_release(GuiObject *obj) {
    GUI_TouchKeyboard(obj, TouchPoint{0, 0}, TOUCH_RELEASED);
}

void keyboard_remove(GuiObject *obj) {
    BUTTON_UnregisterCallback(&as_keyboard(obj)->action);
}

} // namespace

const GuiKindOps GUI_KEYBOARD_KIND = {
    .draw = GUI_DrawKeyboard,
    .touch = GuiTouch::Anywhere,
    .press = GUI_TouchKeyboard,
    .release = keyboard_release,
    .remove = keyboard_remove,
};

void GUI_CreateKeyboard(GuiKeyboard *keyboard, uint8_t layout, char *text, uint32_t max_size,
                        KeyboardDoneCallback CallBack, int *result) {
    clear_object(&keyboard->header, sizeof(*keyboard));
    keyboard->header.box = {0, 0, LCD_WIDTH, LCD_HEIGHT};
    keyboard->header.kind = KIND_KEYBOARD;
    keyboard->header.flags = GUI_MODAL;
    // An unknown layout falls back to letters, so that LAYOUTS is never indexed out of range.
    keyboard->layout = layout <= KEYBOARD_SPECIAL ? layout : KEYBOARD_ALPHA;
    keyboard->text = text;
    // On the number pad this is a value and not a length, which is why the cut below leaves that
    // layout out.
    keyboard->max_size = max_size;
    keyboard->flags = KEYBOARD_NAVIGATING;
    keyboard->CallBack = CallBack;
    keyboard->result = result;
    // A text longer than its field is cut to it.
    if (keyboard->layout != KEYBOARD_NUM && strnlen(text, (size_t)max_size + 1) > max_size)
        text[max_size] = '\0';
    connect_object(&keyboard->header);
    // The registration holds the address of this record, so it must end before the record is
    // reused: finish ends it on DONE or Exit, keyboard_remove when the object is removed.
    BUTTON_RegisterCallback(&keyboard->action,
                            KEY_LEFT_BIT | KEY_RIGHT_BIT | KEY_DOWN_BIT | KEY_UP_BIT |
                                KEY_ENTER_BIT | KEY_EXIT_BIT,
                            BTN_PRESS | BTN_LONGPRESS | BTN_PRIORITY, keyboard_keys, keyboard);
}

void GUI_DrawKeyboard(GuiObject *obj) {
    GuiKeyboard *kb = as_keyboard(obj);
    LCD_FillRect(0, 0, LCD_WIDTH, LCD_HEIGHT, Display.keyboard.bg_color);
    draw_keys(kb);
    draw_text_field(kb);
}

unsigned GUI_TouchKeyboard(GuiObject *obj, TouchPoint point, int8_t press_type) {
    GuiKeyboard *kb = as_keyboard(obj);
    if (press_type == TOUCH_RELEASED) {
        if (!kb->latched) return 1;
        // Cleared before the key acts: a repaint in press_key would otherwise show it as still
        // held, and after finish the object may be gone.
        kb->latched = 0;
        press_key(kb, kb->latched_row, kb->latched_col);
        return 1;
    }
    if (press_type != TOUCH_FIRST) {
        // Holding DEL clears everything; the release that follows then finds an empty text and
        // delete_last returns at once.
        if (kb->latched == KEY_DEL) clear_text(kb);
        return 1;
    }
    if (kb->latched && !(kb->flags & KEYBOARD_NAVIGATING)) return 1;
    int col, row = key_under(kb, point, &col);
    if (row < 0) return 1;
    if (kb->flags & KEYBOARD_NAVIGATING) {
        kb->flags &= (uint8_t)~KEYBOARD_NAVIGATING;
        // The old highlight is erased before the touched key is drawn, so a touch on that same key
        // still ends up inverted.
        draw_key(kb, kb->highlight_row, kb->highlight_col, false);
    }
    kb->latched = key_at(kb, row, col).code;
    kb->latched_row = (uint8_t)row;
    kb->latched_col = (uint8_t)col;
    draw_key(kb, row, col, true);
    return 1;
}
