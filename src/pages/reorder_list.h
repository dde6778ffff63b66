#pragma once
// The reorder list: a modal screen that rearranges a short list of numbered
// items (move up and down, copy one over another, and when the caller allows
// a longer list, insert an empty entry or remove one). It knows nothing of
// the items: the caller names them and gets the new order back.
#include <cstdint>

#include "gui/button.h"
#include "gui/listbox.h"
#include "gui/textsel.h"

// Position i of the list holds the number of the item now there: 1...count
// at the start, 0 for an unused position, REORDER_INSERTED for an inserted
// empty entry.
constexpr uint8_t REORDER_UNUSED = 0, REORDER_INSERTED = 255;

typedef const char *(*ReorderNameCallback)(uint8_t item);
// With the list on OK, then with null (also alone on Cancel): the null call
// is the caller's cue to rebuild its page.
typedef void (*ReorderDoneCallback)(uint8_t *list);

struct ReorderObjects {
    GuiButton up, down, copy, insert, remove;
    GuiTextSelect copy_to;
    GuiListbox list;
};

// list holds max(count, maximum) bytes; a maximum of 0 allows neither
// inserting nor removing. selected is the position selected first.
void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t maximum,
                          ReorderNameCallback name_cb, ReorderDoneCallback done_cb);
