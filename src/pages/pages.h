#pragma once
// Pages, menus and dialogs.
constexpr unsigned PAGE_COUNT = 31; // page numbers 0 ... 30

void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
void PAGE_ShowLowBattDialog();
// A warning with an OK button; ignored while another standard dialog is open.
void PAGE_ShowWarning(const char *title, const char *text);
// The translated name of a page; empty for numbers past the last page.
const char *PAGE_GetName(unsigned page);
