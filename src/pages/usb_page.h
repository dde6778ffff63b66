#pragma once
// "USB" (page 15): hands the configuration's file system to a host until
// Enter is pressed again. On this target no host is attached: the files
// stay where they are, and the model is read again when the page takes
// them back, as it would be after a host changed them.
#include <cstdint>

#include "gui/label.h"

struct UsbPageObjects {
    GuiLabel time, date, address, text;
};

struct UsbPageState {
    bool on;       // the file system is with the host
    uint32_t time; // the clock value shown
    uint32_t date; // the day shown
    char text[160];
};

void PAGE_USBInit(int page);
void PAGE_USBEvent();
void PAGE_USBExit();
