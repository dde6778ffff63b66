#pragma once
// Every object of the current screen lives in gui_objs, nothing is
// allocated: first the objects that every page may have and that other
// modules address directly, then one member per page (or group of pages
// sharing a screen). A page change clears the whole record. pagemem holds
// the page's other state (rows, edit buffers, indices); the toolkit never
// clears it, but each page's set-up does. A key registration that outlives
// its widget (a ButtonAction of the page itself) lives in neither: cleared
// while linked, it would cut the key list.
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/label.h"
#include "pages/datalog_page.h"
#include "pages/main_layout_page.h"
#include "pages/main_page.h"
#include "pages/mixer_page.h"
#include "pages/model_page.h"
#include "pages/monitor_pages.h"
#include "pages/range_page.h"
#include "pages/reorder_list.h"
#include "pages/rtc_page.h"
#include "pages/scanner_page.h"
#include "pages/splash_page.h"
#include "pages/standard/std_pages.h"
#include "pages/telem_config_page.h"
#include "pages/telem_pages.h"
#include "pages/timer_page.h"
#include "pages/trim_page.h"
#include "pages/tx_config_page.h"
#include "pages/usb_page.h"

// One member per page; pages add theirs here.
union PageObjects {
    MainPageObjects main;
    MainLayoutObjects layout;
    MixerPageObjects mixer;
    ModelPageObjects model;
    MonitorObjects monitor;
    ReorderObjects reorder;
    SplashObjects splash;
    TxConfigObjects txconfig;
    RtcPageObjects rtc;
    UsbPageObjects usb;
    TelemMonitorObjects telem;
    TimerPageObjects timer;
    TrimPageObjects trim;
    DatalogPageObjects datalog;
    TelemConfigObjects telemconfig;
    RangeObjects range;
    ScannerObjects scanner;
    StdPageObjects standard;
};
union PageMem {
    MainPageState main;
    MainLayoutState layout;
    MixerPageState mixer;
    ModelPageState model;
    SplashState splash;
    TxConfigState txconfig;
    RtcPageState rtc;
    UsbPageState usb;
    TimerPageState timer;
    TrimPageState trim;
    DatalogPageState datalog;
    RangeState range;
    ScannerState scanner;
    StdPageState standard;
};

struct GuiObjects {
    GuiButton exit;     // the page's exit icon
    GuiLabel title;     // the page title
    GuiButton previous; // previous-page icon, or Cancel
    GuiButton next;     // next-page icon, or OK
    GuiDialog dialog;   // shared by all standard dialogs
    PageObjects u;
};

extern GuiObjects gui_objs;
extern PageMem pagemem;
