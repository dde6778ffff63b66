#include "gui/scrollable.h"

#include <algorithm>

#include "platform/lcd.h"

namespace {

using RowMask = uint64_t;
static_assert(SCROLLABLE_MAX_ROWS <= 64, "a row mask holds every row shown");

constexpr RowMask row_bit(int row) {
    return RowMask{1} << row;
}

GuiScrollable *as_scrollable(GuiObject *obj) {
    return reinterpret_cast<GuiScrollable *>(obj);
}

bool selectable(const GuiObject *obj) {
    return (obj->flags & GUI_SELECTABLE) && !(obj->flags & GUI_HIDDEN);
}

// Height of a row in row units; a size callback's 0 or less counts as 1.
int units(const GuiScrollable *s, int row) {
    if (!s->size_cb) return 1;
    int u = s->size_cb(row, s->cb_data);
    return u > 0 ? u : 1;
}

// The first row of a view that shows row, coming from direction (negative
// up, positive down): with single-unit rows, row clamped so that the view
// stays full; a positive direction lets the last row that does not fit end
// the view instead.
int first_row_for(const GuiScrollable *s, int row, int direction) {
    row = std::clamp(row, 0, (int)s->item_count);
    int space = s->max_visible_rows, start = row, k = row;
    while (k < s->item_count && space > 0) space -= units(s, k++);
    if (space < 0) {
        int last = k - 1;
        if (direction <= 0) {
            space += units(s, last);
        } else if (last < s->cur_row + s->visible_rows + direction) {
            start = last + 1;
            space = s->max_visible_rows;
        }
    }
    while (start > 0 && space > 0) space -= units(s, --start);
    if (direction <= 0 && start - space == row) return row;
    if (space < 0 && start < row) start++;
    return start;
}

// Index of obj among the selectable row objects, or -1.
int index_of(const GuiScrollable *s, const GuiObject *obj) {
    int i = 0;
    for (const GuiObject *o = s->head; o; o = o->next) {
        if (o == obj) return selectable(o) ? i : -1;
        if (selectable(o)) i++;
    }
    return -1;
}

GuiObject *nth_selectable(const GuiScrollable *s, int n) {
    for (GuiObject *o = s->head; o; o = o->next)
        if (selectable(o) && n-- == 0) return o;
    return nullptr;
}

void remove_rows(GuiScrollable *s) {
    if (!s->head) return;
    // Only the rows go; the screen is not redrawn for it.
    uint8_t full = FullRedraw;
    GuiObject *main = objHEAD;
    objHEAD = s->head;
    GUI_RemoveAllObjects();
    objHEAD = main;
    s->head = nullptr;
    FullRedraw = full;
}

int count_selectable(const GuiObject *from) {
    int n = 0;
    for (const GuiObject *o = from; o; o = o->next)
        if (selectable(o)) n++;
    return n;
}

int count_objects(const GuiObject *from) {
    int n = 0;
    for (; from; from = from->next) n++;
    return n;
}

GuiObject *skip(GuiObject *from, int n) {
    while (n-- > 0 && from) from = from->next;
    return from;
}

void set_dirty(GuiObject *from, GuiObject *end, bool dirty) {
    for (GuiObject *o = from; o != end; o = o->next) {
        if (dirty)
            o->flags |= GUI_DIRTY;
        else
            o->flags &= (uint8_t)~GUI_DIRTY;
    }
}

// Whether a shown row's objects are on the screen as they are: none of them
// changed, selected or pressed since it was drawn.
bool row_unchanged(const GuiObject *from, const GuiObject *end) {
    for (const GuiObject *o = from; o != end; o = o->next)
        if ((o->flags & GUI_DIRTY) || o == objSELECTED || o == objTOUCHED) return false;
    return true;
}

// The rows of the view from first that the screen already shows, as a mask
// of that view: unchanged rows of the view built now that were drawn inside
// their strips, wholly inside the box where they are and where they go.
// Rows of other heights are not looked at.
RowMask rows_on_screen(const GuiScrollable *s, int first) {
    if (!s->head || !s->screen_confined || s->size_cb) return 0;
    int fit = s->header.box.height / s->row_height;
    RowMask kept = 0;
    GuiObject *from = s->head;
    for (int i = 0; i < s->visible_rows; i++) {
        GuiObject *end = skip(from, s->row_objects[i]);
        int row = s->cur_row + i, at = row - s->screen_first, to = row - first;
        if (at >= 0 && at < fit && to >= 0 && to < fit && (s->screen_confined & row_bit(at)) &&
            row_unchanged(from, end))
            kept |= row_bit(to);
        from = end;
    }
    return kept;
}

// The objects of the kept rows are taken as drawn: the refresh moves them.
void keep_rows(GuiScrollable *s, RowMask kept) {
    GuiObject *from = s->head;
    for (int j = 0; j < s->visible_rows; j++) {
        GuiObject *end = skip(from, s->row_objects[j]);
        if (kept & row_bit(j)) set_dirty(from, end, false);
        from = end;
    }
}

GuiObject *last_of(GuiObject *head) {
    while (head && head->next) head = head->next;
    return head;
}

// Builds the rows from first while they fit, into a list of their own.
void build_rows(GuiScrollable *s, int first) {
    const GuiBox &b = s->header.box;
    int y = b.y, bottom = b.y + b.height;
    s->cur_row = (uint8_t)first;
    s->visible_rows = 0;
    s->num_selectable = 0;
    GuiObject *main = objHEAD;
    objHEAD = nullptr;
    for (int row = first;
         row < s->item_count && s->visible_rows < s->max_visible_rows && y < bottom; row++) {
        int h = s->row_height * units(s, row);
        // A row may stick out of the box, but not by most of a row.
        if (y + h > bottom + s->row_height - 4) break;
        GuiObject *before = last_of(objHEAD);
        if (s->row_cb) s->row_cb(row, s->visible_rows, y, s->cb_data);
        // Counted rather than taken from the callback, so that bookmarks
        // and the walk agree with the objects as they are.
        GuiObject *made = before ? before->next : objHEAD;
        int n = count_selectable(made);
        s->row_objects[s->visible_rows] = (uint8_t)count_objects(made);
        s->row_selectable[s->visible_rows++] = (uint8_t)n;
        s->num_selectable = (uint8_t)(s->num_selectable + n);
        y += h;
    }
    s->head = objHEAD;
    objHEAD = main;
    for (GuiObject *o = s->head; o; o = o->next) o->flags |= GUI_IN_SCROLLABLE;
}

void show_position(GuiScrollable *s) {
    bool all_shown = s->cur_row == 0 && s->visible_rows >= s->item_count;
    GUI_SetHidden(&s->scrollbar.header, all_shown);
    int pos;
    if (s->cur_row == 0)
        pos = 0;
    else if (s->cur_row + s->visible_rows >= s->item_count)
        pos = s->item_count - 1;
    else
        pos = (2 * s->cur_row + s->visible_rows) / 2;
    GUI_SetScrollbar(&s->scrollbar, (uint8_t)pos);
}

// Shows the view from first. Returns where tracked (a row object shown
// before) now stands among the selectable row objects: counted down by the
// rows that went off the top, up by those that came in above, kept within
// the view; -1 when tracked was not a row object here.
int rebuild(GuiScrollable *s, int first, const GuiObject *tracked) {
    int index = index_of(s, tracked);
    if (s->head && first == s->cur_row) return index;
    int old_first = s->cur_row, old_rows = s->visible_rows;
    uint8_t old_counts[SCROLLABLE_MAX_ROWS];
    std::copy(s->row_selectable, s->row_selectable + SCROLLABLE_MAX_ROWS, old_counts);
    RowMask kept = rows_on_screen(s, first);
    remove_rows(s);
    build_rows(s, first);
    keep_rows(s, kept);
    s->moved = true;
    show_position(s);
    _GUI_Redraw(&s->header);
    if (index < 0) return -1;
    for (int r = old_first; r < std::min(first, old_first + old_rows); r++)
        index -= old_counts[r - old_first];
    if (first > old_first + old_rows) index = 0; // jumped past every old row
    for (int r = first; r < std::min(old_first, first + (int)s->visible_rows); r++)
        index += s->row_selectable[r - first];
    if (old_first > first + s->visible_rows) index = s->num_selectable; // below the view
    return s->num_selectable ? std::clamp(index, 0, s->num_selectable - 1) : -1;
}

// Shows the view from first; a selected row object stays selected where it
// now stands.
void scroll_to(GuiScrollable *s, int first) {
    int index = rebuild(s, first, objSELECTED);
    if (index >= 0) GUI_SetSelected(nth_selectable(s, index));
}

int scroll(GuiObject *parent, uint8_t, int8_t step, void *) {
    GuiScrollable *s = as_scrollable(parent);
    int rows = (step == 2 || step == -2) ? std::max<int>(s->visible_rows, 1) : 1;
    int delta = step < 0 ? -rows : rows;
    scroll_to(s, first_row_for(s, s->cur_row + delta, delta));
    return -1;
}

// Draws the dirty row objects (over the box just painted when fresh is set)
// and notes which rows drew inside their own strips. A row that drew
// outside its strip may have drawn over another: then none is known to be
// moved safely.
void draw_rows(GuiScrollable *s, bool fresh) {
    const GuiBox &b = s->header.box;
    RowMask confined = 0;
    bool spilt = false;
    GuiObject *from = s->head;
    for (int j = 0, y = b.y; j < s->visible_rows; j++) {
        GuiObject *end = skip(from, s->row_objects[j]);
        int h = s->row_height * units(s, s->cur_row + j);
        LcdInk before = LCD_InkBegin();
        GUI_RefreshRowObjects(from, end, fresh ? &b : nullptr);
        if (LCD_InkWithin(LCD_InkEnd(before), b.x, y, b.width, h))
            confined |= row_bit(j);
        else
            spilt = true;
        from = end;
        y += h;
    }
    // Rows drawn one by one over another view's: nothing is known of them.
    if (!fresh && s->screen_first != s->cur_row) spilt = true;
    s->screen_confined = spilt ? 0 : fresh ? confined : s->screen_confined & confined;
    if (fresh) s->screen_epoch = GUI_ScreenEpoch();
    s->screen_first = s->cur_row;
}

void paint_between(const GuiBox &b, int top, int bottom) {
    if (bottom > top) GUI_DrawBackground(b.x, (uint16_t)top, b.width, (uint16_t)(bottom - top));
}

void draw_whole(GuiScrollable *s) {
    const GuiBox &b = s->header.box;
    GUI_DrawBackground(b.x, b.y, b.width, b.height);
    set_dirty(s->head, nullptr, true);
    draw_rows(s, true);
}

// Moves the rows that stay in view to where they now stand, then paints the
// rest of the box and draws the rows that are not on the screen, as drawing
// the whole box would. False (nothing done) when the screen may not show
// the rows as drawn.
bool move_rows(GuiScrollable *s) {
    const GuiBox &b = s->header.box;
    if (!s->screen_confined || s->screen_epoch != GUI_ScreenEpoch() || !GUI_OwnsItsBox(&s->header))
        return false;
    RowMask kept = 0;
    GuiObject *from = s->head;
    for (int j = 0; j < s->visible_rows; j++) {
        GuiObject *end = skip(from, s->row_objects[j]);
        if (row_unchanged(from, end))
            kept |= row_bit(j);
        else
            set_dirty(from, end, true);
        from = end;
    }
    if (!kept) return false;
    int h = s->row_height, shift = (s->screen_first - s->cur_row) * h;
    // Rows going up are moved from the top, rows going down from the bottom.
    for (int i = 0; i < s->visible_rows; i++) {
        int j = shift < 0 ? i : s->visible_rows - 1 - i;
        if (!(kept & row_bit(j))) continue;
        int to = b.y + j * h;
        LCD_CopyRows(b.x, b.width, (unsigned)(to - shift), (unsigned)to, (unsigned)h);
    }
    // The kept rows lie wholly inside the box; the rest of it is painted.
    int gap = b.y;
    for (int j = 0; j < s->visible_rows; j++) {
        if (!(kept & row_bit(j))) continue;
        int y = b.y + j * h;
        paint_between(b, gap, y);
        gap = y + h;
    }
    paint_between(b, gap, b.y + b.height);
    s->screen_first = s->cur_row;
    draw_rows(s, true);
    return true;
}

void refresh_rows(GuiObject *obj) {
    GuiScrollable *s = as_scrollable(obj);
    bool whole = obj->flags & GUI_DIRTY, moved = s->moved;
    s->moved = false;
    if (!whole) {
        draw_rows(s, false);
        return;
    }
    obj->flags &= (uint8_t)~GUI_DIRTY;
    if (moved && move_rows(s) && s->screen_confined) return;
    // A row drawn over the moved ones: the box is drawn whole instead.
    draw_whole(s);
}

GuiObject **scrollable_rows(GuiObject *obj) {
    return &as_scrollable(obj)->head;
}

GuiObject *next_row(GuiObject *obj, GuiObject *current) {
    return GUI_ScrollableGetNextSelectable(as_scrollable(obj), current);
}

GuiObject *prev_row(GuiObject *obj, GuiObject *current) {
    return GUI_ScrollableGetPrevSelectable(as_scrollable(obj), current);
}

// The rows and the bar go with the scrollable.
void scrollable_remove(GuiObject *obj) {
    GuiScrollable *s = as_scrollable(obj);
    remove_rows(s);
    if (s->scrollbar.header.flags & GUI_USED) GUI_RemoveObj(&s->scrollbar.header);
}

} // namespace

const GuiKindOps GUI_SCROLLABLE_KIND = {
    .draw = GUI_DrawScrollable,
    .touch = GuiTouch::Rows,
    .remove = scrollable_remove,
    .rows = scrollable_rows,
    .next_row = next_row,
    .prev_row = prev_row,
    .refresh_rows = refresh_rows,
};

void GUI_CreateScrollable(GuiScrollable *scrollable, uint16_t x, uint16_t y, uint16_t width,
                          uint16_t height, uint8_t row_height, uint8_t item_count,
                          ScrollableRowCallback row_cb, ScrollableGetObjCallback getobj_cb,
                          ScrollableSizeCallback size_cb, void *data) {
    clear_object(&scrollable->header, sizeof(*scrollable));
    uint16_t rows_width = width > SCROLLBAR_WIDTH ? (uint16_t)(width - SCROLLBAR_WIDTH) : 0;
    scrollable->header.box = {x, y, rows_width, height};
    scrollable->header.kind = KIND_SCROLLABLE;
    scrollable->header.flags = GUI_SELECTABLE;
    scrollable->item_count = item_count;
    scrollable->row_height = row_height ? row_height : 1;
    int max_rows = (height + scrollable->row_height / 2) / scrollable->row_height;
    scrollable->max_visible_rows =
        (uint8_t)std::min({max_rows, (int)item_count, SCROLLABLE_MAX_ROWS});
    scrollable->row_cb = row_cb;
    scrollable->getobj_cb = getobj_cb;
    scrollable->size_cb = size_cb;
    scrollable->cb_data = data;
    connect_object(&scrollable->header);
    GUI_CreateScrollbar(&scrollable->scrollbar, (uint16_t)(x + rows_width), y, height, item_count,
                        &scrollable->header, scroll, nullptr);
    rebuild(scrollable, 0, nullptr);
    if (!scrollable->num_selectable) GUI_SetSelected(&scrollable->header);
}

void GUI_DrawScrollable(GuiObject *obj) {
    GuiScrollable *s = as_scrollable(obj);
    if (!s->head) {
        GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
        return;
    }
    // Drawn in a full redraw: the background is painted already.
    s->moved = false;
    set_dirty(s->head, nullptr, true);
    draw_rows(s, true);
}

GuiObject *GUI_ScrollableGetNextSelectable(GuiScrollable *scrollable, GuiObject *current) {
    GuiScrollable *s = scrollable;
    if (!current) {
        rebuild(s, 0, nullptr);
        return nth_selectable(s, 0);
    }
    for (GuiObject *o = current->next; o; o = o->next)
        if (selectable(o)) return o;
    if (s->cur_row + s->visible_rows >= s->item_count) return nullptr;
    int index = rebuild(s, first_row_for(s, s->cur_row + 1, 1), current);
    if (!s->num_selectable) return nullptr;
    return nth_selectable(s, std::min(index + 1, s->num_selectable - 1));
}

GuiObject *GUI_ScrollableGetPrevSelectable(GuiScrollable *scrollable, GuiObject *current) {
    GuiScrollable *s = scrollable;
    if (!current) {
        rebuild(s, first_row_for(s, s->item_count, 0), nullptr);
        return s->num_selectable ? nth_selectable(s, s->num_selectable - 1) : nullptr;
    }
    GuiObject *prev = nullptr;
    for (GuiObject *o = s->head; o && o != current; o = o->next)
        if (selectable(o)) prev = o;
    if (prev) return prev;
    if (s->cur_row == 0) return nullptr;
    int index = rebuild(s, first_row_for(s, s->cur_row - 1, -1), current);
    if (!s->num_selectable) return nullptr;
    return nth_selectable(s, std::max(index - 1, 0));
}

GuiObject *GUI_GetScrollableObj(GuiScrollable *scrollable, int row, int col) {
    int rel = row - scrollable->cur_row;
    if (rel < 0 || rel >= scrollable->visible_rows || !scrollable->getobj_cb) return nullptr;
    return scrollable->getobj_cb(rel, col, scrollable->cb_data);
}

GuiObject *GUI_ShowScrollableRowCol(GuiScrollable *scrollable, int row, int col) {
    GuiScrollable *s = scrollable;
    if (row < s->cur_row || row >= s->cur_row + s->visible_rows)
        scroll_to(s, first_row_for(s, row, row < s->cur_row ? -1 : 0));
    return GUI_GetScrollableObj(s, row, col);
}

int GUI_ScrollableGetObjRowOffset(GuiScrollable *scrollable, GuiObject *obj) {
    return scrollable->cur_row * 256 + std::max(index_of(scrollable, obj), 0);
}

GuiObject *GUI_ShowScrollableRowOffset(GuiScrollable *scrollable, int row_idx) {
    GuiScrollable *s = scrollable;
    rebuild(s, first_row_for(s, row_idx >> 8, 0), nullptr);
    if (!s->num_selectable) return nullptr;
    return nth_selectable(s, std::min(row_idx & 0xFF, s->num_selectable - 1));
}

int GUI_ScrollableCurrentRow(const GuiScrollable *scrollable) {
    return scrollable->cur_row;
}

int GUI_ScrollableVisibleRows(const GuiScrollable *scrollable) {
    return scrollable->visible_rows;
}
