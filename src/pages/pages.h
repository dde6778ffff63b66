#pragma once
// Pages, menus and dialogs.
void PAGE_Init();
void PAGE_Event();
void PAGE_Test();
void PAGE_ShowLowBattDialog();
