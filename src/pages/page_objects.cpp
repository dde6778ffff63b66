/*
 * Defines the storage for the current screen's widgets and page state.
 */
#include "pages/page_objects.h"

GuiObjects gui_objs;
PageMem pagemem;
