/*
 * Runs a spin box: a field with a text, between two arrows that change the value behind it. Keys
 * are turned into touch points, so touches and keys share one path through GUI_TouchTextSelect.
 * The first touch just records in state which part is held; the action follows on release, or on
 * hold repeats for an arrow. The value itself stays with the owner: ValueCB is called with a
 * direction to step it and with 0 to get the text while drawing. State and redraw mark are set
 * before an owner's callback for a press or step runs, as it may replace the page.
 */
#include "gui/textsel.h"

#include <iterator>

#include "config/display.h"
#include "controls/inputs.h"
#include "gui/label.h"

namespace {

constexpr uint16_t ARROW = 16;

// The field picture without and with a usable press action; field_image picks between them.
struct Layout {
    ImageMap field, press_field;
};
// Indexed by the TEXTSELECT_ constants, so the order of the entries must match their values.
constexpr Layout layouts[] = {
    {{"media/spin192.bmp", 192, 16, 0, 0}, {"media/spin192.bmp", 192, 16, 0, 0}},
    {{"media/spin96.bmp", 96, 16, 0, 0}, {"media/spinp96.bmp", 96, 16, 0, 0}},
    {{"media/spin32.bmp", 32, 16, 0, 0}, {"media/spinp32.bmp", 32, 16, 0, 0}},
    {{"media/spin64.bmp", 64, 16, 0, 0}, {"media/spinp64.bmp", 64, 16, 0, 0}},
    {{"media/spin192.bmp", 192, 16, 0, 0}, {"media/spin192.bmp", 192, 16, 0, 0}}, // unused: as 0
    {{"media/spin32.bmp", 32, 16, 0, 0}, {"media/spin32.bmp", 32, 16, 0, 0}},
};

// Cells of "media/arrows16.bmp": row 0 normal, row 1 pressed.
constexpr ImageMap ARROW_UP = {"media/arrows16.bmp", 16, 16, 0, 0},
                   ARROW_DOWN = {"media/arrows16.bmp", 16, 16, 16, 0},
                   ARROW_RIGHT = {"media/arrows16.bmp", 16, 16, 32, 0},
                   ARROW_LEFT = {"media/arrows16.bmp", 16, 16, 48, 0};

const Layout &layout_of(uint32_t type) {
    return type < std::size(layouts) ? layouts[type] : layouts[TEXTSELECT_192];
}

// The cast relies on header being the first member of GuiTextSelect.
GuiTextSelect *as_select(GuiObject *obj) {
    return reinterpret_cast<GuiTextSelect *>(obj);
}

bool vertical(const GuiTextSelect *s) {
    return s->type == TEXTSELECT_VERT;
}

// The press picture needs both the enable bit and a callback, so a selector without SelectCB keeps
// the plain field whatever the bit says.
const ImageMap *field_image(const GuiTextSelect *s) {
    const Layout &l = layout_of(s->type);
    return (s->enable & TEXTSEL_PRESS_ENABLED) && s->SelectCB ? &l.press_field : &l.field;
}

// Callers that step ignore the returned text; the redraw asks for it again with direction 0.
const char *value_text(GuiTextSelect *s, int dir) {
    return s->ValueCB ? s->ValueCB(&s->header, dir, s->cb_data) : nullptr;
}

// Which arrow holds the point: -1 decrement, +1 increment, 0 none.
int arrow_at(const GuiTextSelect *s, TouchPoint p) {
    // A horizontal box 96 wide has its arrows at columns 0 to 15 and 80 to 95, and the row is not
    // looked at. The vertical box is 32 wide and 48 high: its arrows take columns 8 to 23,
    // increment in rows 0 to 15 and decrement from row 32.
    const GuiBox &b = s->header.box;
    int dx = p.x - b.x, dy = p.y - b.y;
    if (vertical(s)) {
        int left = (b.width - ARROW) / 2;
        if (dx < left || dx >= left + ARROW) return 0;
        if (dy >= b.height - ARROW) return -1;
        return dy < ARROW ? 1 : 0;
    }
    if (dx < ARROW) return -1;
    return dx >= b.width - ARROW ? 1 : 0;
}

unsigned release(GuiTextSelect *s) {
    uint8_t state = s->state;
    // With nothing held there is nothing to end, and the release is reported as not taken.
    bool known = (state & TEXTSEL_STEPPED) || state == TEXTSEL_DEC_HELD ||
                 state == TEXTSEL_INC_HELD || state == TEXTSEL_CENTRE_HELD;
    if (!known) return 0;
    // State and redraw first: a callback may change the whole page.
    s->state = 0;
    _GUI_Redraw(&s->header);
    // Holds for the field as well: a press that began there and stepped on an arrow later does not
    // call SelectCB.
    if (state & TEXTSEL_STEPPED) return 1;
    if (state == TEXTSEL_CENTRE_HELD) {
        if (s->SelectCB) s->SelectCB(&s->header, s->cb_data);
    } else {
        value_text(s, state == TEXTSEL_DEC_HELD ? -1 : 1);
    }
    return 1;
}

void textsel_release(GuiObject *obj) {
    GUI_TouchTextSelect(obj, TouchPoint{0, 0}, TOUCH_RELEASED);
}

void textsel_input(GuiObject *obj, int source, int value) {
    GuiTextSelect *s = as_select(obj);
    // The kind's table is shared by all selectors, so those made by GUI_CreateTextSelect, which
    // passes no InputCB, end here.
    if (!s->InputCB) return;
    s->InputCB(obj, source, value, s->cb_data);
    _GUI_Redraw(obj);
}

} // namespace

const GuiKindOps GUI_TEXTSELECT_KIND = {
    .draw = GUI_DrawTextSelect,
    .touch = GuiTouch::Box,
    .press = GUI_TouchTextSelect,
    .release = textsel_release,
    .key = GUI_PressTextSelect,
    .input = textsel_input,
};

void GUI_CreateTextSource(GuiTextSelect *select, uint16_t x, uint16_t y, uint32_t type,
                          TextSelectPressCallback SelectCB, TextSelectValueCallback ValueCB,
                          TextSelectInputCallback InputCB, void *data) {
    clear_object(&select->header, sizeof(*select));
    select->type = type;
    // The box is the field plus two arrows: TEXTSELECT_64 gives 64 + 32 = 96 by 16, and the
    // vertical layout 32 by 16 + 32 = 48.
    const ImageMap &field = layout_of(type).field;
    select->header.box = vertical(select)
                             ? GuiBox{x, y, 32, (uint16_t)(field.height + 2 * ARROW)}
                             : GuiBox{x, y, (uint16_t)(field.width + 2 * ARROW), field.height};
    select->header.kind = KIND_TEXTSELECT;
    select->header.flags = GUI_TRANSPARENT | GUI_SELECTABLE;
    select->ValueCB = ValueCB;
    select->SelectCB = SelectCB;
    select->InputCB = InputCB;
    select->cb_data = data;
    select->enable = TEXTSEL_ENABLED | TEXTSEL_PRESS_ENABLED;
    // Must follow SelectCB and enable, which field_image reads.
    select->button = field_image(select);
    connect_object(&select->header);
}

void GUI_CreateTextSelect(GuiTextSelect *select, uint16_t x, uint16_t y, uint32_t type,
                          TextSelectPressCallback SelectCB, TextSelectValueCallback ValueCB,
                          void *data) {
    GUI_CreateTextSource(select, x, y, type, SelectCB, ValueCB, nullptr, data);
}

void GUI_DrawTextSelect(GuiObject *obj) {
    GuiTextSelect *s = as_select(obj);
    const GuiBox &b = obj->box;
    // Disabling hides the arrows alone; field and text are still drawn.
    bool enabled = s->enable & TEXTSEL_ENABLED;
    if (vertical(s)) {
        GUI_DrawImageHelper(b.x, (uint16_t)(b.y + ARROW), s->button, 0);
        if (enabled) {
            uint16_t ax = (uint16_t)(b.x + (b.width - ARROW) / 2);
            GUI_DrawImageHelper(ax, b.y, &ARROW_UP, (s->state & TEXTSEL_INC_HELD) ? 1 : 0);
            GUI_DrawImageHelper(ax, (uint16_t)(b.y + b.height - ARROW), &ARROW_DOWN,
                                (s->state & TEXTSEL_DEC_HELD) ? 1 : 0);
        }
    } else {
        GUI_DrawImageHelper((uint16_t)(b.x + ARROW), b.y, s->button, 0);
        if (enabled) {
            GUI_DrawImageHelper(b.x, b.y, &ARROW_LEFT, (s->state & TEXTSEL_DEC_HELD) ? 1 : 0);
            GUI_DrawImageHelper((uint16_t)(b.x + b.width - ARROW), b.y, &ARROW_RIGHT,
                                (s->state & TEXTSEL_INC_HELD) ? 1 : 0);
        }
    }
    // Last, because the field picture would cover the text.
    GUI_DrawCentredText(b, value_text(s, 0), &Display.font[TEXTSEL_FONT]);
}

unsigned GUI_TouchTextSelect(GuiObject *obj, TouchPoint point, int8_t press_type) {
    GuiTextSelect *s = as_select(obj);
    if (press_type < 0) return release(s);
    // While disabled, a touch where an arrow would be counts as one on the field and can still
    // start a press.
    int arrow = (s->enable & TEXTSEL_ENABLED) ? arrow_at(s, point) : 0;
    if (arrow) {
        if (press_type == TOUCH_FIRST) {
            // A first touch while another part is held is taken but does not change what is held.
            if (s->state == 0) {
                s->state = arrow < 0 ? TEXTSEL_DEC_HELD : TEXTSEL_INC_HELD;
                _GUI_Redraw(obj);
            }
        } else if (s->ValueCB) {
            // Without a ValueCB a repeat leaves the state alone, so the hold is not marked as
            // stepped.
            _GUI_Redraw(obj);
            s->state |= TEXTSEL_STEPPED;
            value_text(s, 2 * arrow);
        }
        return 1;
    }
    // Repeats on the field do nothing and return 0; SelectCB waits for the release.
    if (press_type == TOUCH_FIRST && s->state == 0 && s->SelectCB &&
        (s->enable & TEXTSEL_PRESS_ENABLED)) {
        s->state = TEXTSEL_CENTRE_HELD;
        _GUI_Redraw(obj);
        return 1;
    }
    return 0;
}

// The points are chosen to fall inside the parts that arrow_at tells apart. In a horizontal box 96
// wide, Left gives column 1, Right 81 and Enter 48. Other buttons are ignored.
void GUI_PressTextSelect(GuiObject *obj, unsigned button, int8_t press_type) {
    const GuiBox &b = obj->box;
    uint16_t y = (uint16_t)(b.y + 1);
    TouchPoint p;
    if (button == BUT_RIGHT)
        p = {(uint16_t)(b.x + b.width - 15), y};
    else if (button == BUT_LEFT)
        p = {(uint16_t)(b.x + 1), y};
    else if (button == BUT_ENTER)
        p = {(uint16_t)(b.x + b.width / 2), y};
    else
        return;
    GUI_TouchTextSelect(obj, p, press_type);
}

void GUI_TextSelectEnable(GuiTextSelect *select, bool enable) {
    bool now = select->enable & TEXTSEL_ENABLED;
    if (now == enable) return;
    // The early return above makes sure the bit differs, so flipping it sets the wanted value.
    select->enable ^= TEXTSEL_ENABLED;
    _GUI_Redraw(&select->header);
}

bool GUI_IsTextSelectEnabled(const GuiTextSelect *select) {
    return select->enable & TEXTSEL_ENABLED;
}

void GUI_TextSelectEnablePress(GuiTextSelect *select, bool enable) {
    if (enable)
        select->enable |= TEXTSEL_PRESS_ENABLED;
    else
        select->enable &= (uint8_t)~TEXTSEL_PRESS_ENABLED;
    const ImageMap *image = field_image(select);
    // Compares the addresses of the pictures, not their contents; without a SelectCB the picture
    // stays the same and no redraw is needed.
    if (image == select->button) return;
    select->button = image;
    _GUI_Redraw(&select->header);
}
