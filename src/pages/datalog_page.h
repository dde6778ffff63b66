#pragma once
// "Datalog" (page 6): the log's switch and rate, the space left, and the
// choice of the values it records.
#include <cstdint>

#include "gui/button.h"
#include "gui/label.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "services/datalog.h"

constexpr unsigned DATALOG_PAGE_ROWS = 8; // rows of 20 the list shows
constexpr unsigned DATALOG_COLUMNS = 2;

struct DatalogRowObjects {
    GuiLabel check[DATALOG_COLUMNS], name[DATALOG_COLUMNS];
};

struct DatalogPageObjects {
    GuiLabel enable_label, rate_label, select_label, remaining;
    GuiTextSelect enable, rate;
    GuiButton reset, all, none;
    GuiScrollable list;
    DatalogRowObjects row[DATALOG_PAGE_ROWS];
};

struct DatalogPageState {
    uint8_t item[DATALOG_COLUMNS][DLOG_NUM_ITEMS]; // the items of each column
    uint8_t count[DATALOG_COLUMNS];
    uint8_t ticks; // since the space left was read
    uint32_t remaining;
};

void PAGE_DatalogInit(int);
void PAGE_DatalogEvent();
