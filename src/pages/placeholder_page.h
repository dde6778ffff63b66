#pragma once
// The screen of every page that is not written yet: the standard header
// with the page's own title and nothing else. Each page replaces it in the
// page table when it is written.
#include "gui/button.h"

// The main page's stand-in also leads to the model menu.
struct PlaceholderObjects {
    GuiButton model_menu;
};

void PAGE_PlaceholderInit(int);
