// What the pages cost on the main loop, in the shipped theme: a page change
// with the full redraw that follows it (and to and from Model setup), the
// model list scrolled by one line (its preview picture follows), a
// scrollable of 50 rows scrolled by one row (the rows rebuilt and redrawn;
// on a drawn background the rows that stay are moved instead),
// a list box of 100 items scrolled by one line, the keyboard drawn whole,
// and one move of its highlight; the mixer page's change and its set-up
// screen's graphs while a stick moves; the monitors' slow-tick passes. Each
// figure is one call; the main loop has 100 ms between slow passes. The
// scrollable's figure also comes as a ratio to a page change with its full
// redraw measured in the same run
// ("page_change" counter; goal: 1).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "config/display.h"
#include "config/hardware.h"
#include "config/language.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/mixer_page.h"
#include "pages/model_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/tx_config_page.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "platform/strings.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace {

constexpr int NUM_ROWS = 50, NUM_ITEMS = 100, ROW_HEIGHT = 24, MAX_SHOWN = 10;

struct Screen {
    GuiScrollable rows;
    GuiLabel names[MAX_SHOWN];
    GuiTextSelect values[MAX_SHOWN];
    GuiListbox list;
    GuiKeyboard keyboard;
} screen;
char text[24] = "Heli 450";
int result;

void enter_config() {
    if (!TEST_EnterShippedConfig()) return;
    CONFIG_ReadDisplay();
    Transmitter.splash_delay = 0;
    PAGE_Init();
}

[[gnu::noinline]] void refresh() {
    _GUI_RefreshScreen(nullptr);
}

const char *row_name(GuiObject *, const void *data) {
    snprintf(tempstring, sizeof(tempstring), "Row %d", (int)(intptr_t)data + 1);
    return tempstring;
}
const char *row_value(GuiObject *, int, void *data) {
    snprintf(tempstring, sizeof(tempstring), "%d%%", (int)(intptr_t)data);
    return tempstring;
}
int build_row(int absrow, int relrow, int y, void *) {
    void *row = reinterpret_cast<void *>(intptr_t{absrow});
    GUI_CreateLabelBox(&screen.names[relrow], 40, (uint16_t)y, 100, 18, &Display.font[DEFAULT_FONT],
                       row_name, nullptr, row);
    GUI_CreateTextSelect(&screen.values[relrow], 160, (uint16_t)(y + 1), TEXTSELECT_64, nullptr,
                         row_value, row);
    return 1;
}

const char *item_name(uint8_t item, void *) {
    snprintf(tempstring, sizeof(tempstring), "%d: Model %d", item + 1, item + 1);
    return tempstring;
}

unsigned changed_page = PAGE_TXCONFIG;

void change_page() {
    changed_page = changed_page == PAGE_TXCONFIG ? PAGE_TELEMMONITOR : PAGE_TXCONFIG;
    PAGE_ChangeByID(changed_page);
    refresh();
}

void BM_PageChangeAndFullRedraw(benchmark::State &state) {
    enter_config();
    for (auto _ : state) change_page();
}
BENCHMARK(BM_PageChangeAndFullRedraw);

// Transmitter config switched between English and the shipped German as
// its language list's Load does it: the file read, the page rebuilt and
// redrawn whole.
void BM_LanguageSwitchAndRedraw(benchmark::State &state) {
    enter_config();
    PAGE_ChangeByID(PAGE_TXCONFIG);
    refresh();
    unsigned language = 0;
    for (auto _ : state) {
        language = 1 - language;
        CONFIG_ReadLang(language);
        PAGE_TxConfigureInit(0);
        refresh();
    }
    CONFIG_ReadLang(0);
}
BENCHMARK(BM_LanguageSwitchAndRedraw);

// Model setup from another page and back, each with its full redraw.
void BM_ModelSetupChangeAndFullRedraw(benchmark::State &state) {
    enter_config();
    unsigned page = PAGE_MODELSETUP;
    for (auto _ : state) {
        page = page == PAGE_MODELSETUP ? PAGE_MIXER : PAGE_MODELSETUP;
        PAGE_ChangeByID(page);
        refresh();
    }
}
BENCHMARK(BM_ModelSetupChangeAndFullRedraw);

// The model list of the shipped configuration, one line at a time.
void BM_ModelListOneLine(benchmark::State &state) {
    enter_config();
    MODELPage_ShowLoadSave(LIST_LOAD_MODEL, PAGE_ModelInit);
    refresh();
    GuiListbox &list = gui_objs.u.model.list.list;
    int item = 0, step = 1;
    for (auto _ : state) {
        if (item + step < 0 || item + step >= list.item_count) step = -step;
        item += step;
        GUI_ListBoxSelect(&list, (uint16_t)item);
        refresh();
    }
    PAGE_RemoveAllObjects();
    PAGE_SetModal(0);
}
BENCHMARK(BM_ModelListOneLine);

using Clock = std::chrono::steady_clock;

double ns_since(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Nanoseconds of a page change with its full redraw, now: the median of
// five batches (the machine is shared; one batch may be slowed).
double page_change_ns() {
    constexpr int BATCHES = 5, RUNS = 100;
    change_page(); // warm
    double batches[BATCHES];
    for (double &b : batches) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < RUNS; i++) change_page();
        b = ns_since(start) / RUNS;
    }
    std::sort(batches, batches + BATCHES);
    return batches[BATCHES / 2];
}

// Argument 0: the shipped background picture; 1: the style's drawn
// background, on which the rows that stay in view are moved.
void BM_ScrollableOneRow(benchmark::State &state) {
    enter_config();
    uint16_t shipped = Display.background.drawn_background;
    Display.background.drawn_background = (uint16_t)state.range(0);
    double page_ns = page_change_ns();
    PAGE_RemoveAllObjects();
    GUI_CreateScrollable(&screen.rows, 20, 40, 440, 224, ROW_HEIGHT, NUM_ROWS, build_row, nullptr,
                         nullptr, nullptr);
    refresh();
    int first = 0, step = 1, last_first = NUM_ROWS - GUI_ScrollableVisibleRows(&screen.rows);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (first + step < 0 || first + step > last_first) step = -step;
        first += step;
        GUI_ShowScrollableRowOffset(&screen.rows, first << 8);
        refresh();
    }
    state.counters["page_change"] = ns_since(start) / (double)state.iterations() / page_ns;
    PAGE_RemoveAllObjects();
    Display.background.drawn_background = shipped;
}
BENCHMARK(BM_ScrollableOneRow)->Arg(0)->Arg(1);

// The mixer page from another page and back, each with its full redraw.
void BM_MixerPageChangeAndFullRedraw(benchmark::State &state) {
    enter_config();
    unsigned page = PAGE_MIXER;
    for (auto _ : state) {
        page = page == PAGE_MIXER ? PAGE_TXCONFIG : PAGE_MIXER;
        PAGE_ChangeByID(page);
        refresh();
    }
}
BENCHMARK(BM_MixerPageChangeAndFullRedraw);

// The set-up screen's slow pass while a stick moves: the graphs redrawn at
// the new position (Expo&DR on Ch2: three graphs; Complex on Ch6: a graph
// and the channel preview through every mixer of the model).
void BM_MixerSetupGraphsWhileAStickMoves(benchmark::State &state) {
    enter_config();
    CONFIG_ReadModel(1);
    PAGE_ChangeByID(PAGE_MIXER);
    MIXPAGE_OpenSetup((unsigned)state.range(0));
    refresh();
    int32_t stick = 5000;
    for (auto _ : state) {
        // The page's copy away from the engine's reading: the pass sees a
        // move of more than 1 % and redraws.
        stick = -stick;
        pagemem.mixer.raw[INP_AILERON] = stick;
        PAGE_MixerEvent();
        refresh();
    }
    PAGE_RemoveAllObjects();
    PAGE_SetModal(0);
    PAGE_ChangeByID(PAGE_TXCONFIG);
}
BENCHMARK(BM_MixerSetupGraphsWhileAStickMoves)->Arg(1)->Arg(5);

void BM_ListboxOneLine(benchmark::State &state) {
    enter_config();
    PAGE_RemoveAllObjects();
    GUI_CreateListBox(&screen.list, 88, 40, 200, 224, NUM_ITEMS, 0, item_name, nullptr, nullptr,
                      nullptr);
    refresh();
    int item = 0, step = 1;
    for (auto _ : state) {
        if (item + step < 0 || item + step >= NUM_ITEMS) step = -step;
        item += step;
        GUI_ListBoxSelect(&screen.list, (uint16_t)item);
        refresh();
    }
    PAGE_RemoveAllObjects();
}
BENCHMARK(BM_ListboxOneLine);

void BM_KeyboardWhole(benchmark::State &state) {
    enter_config();
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&screen.keyboard, KEYBOARD_ALPHA, text, sizeof(text) - 1, nullptr, &result);
    for (auto _ : state) GUI_DrawKeyboard(&screen.keyboard.header);
    PAGE_RemoveAllObjects();
}
BENCHMARK(BM_KeyboardWhole);

void BM_KeyboardTouchOneKey(benchmark::State &state) {
    enter_config();
    PAGE_RemoveAllObjects();
    GUI_CreateKeyboard(&screen.keyboard, KEYBOARD_ALPHA, text, sizeof(text) - 1, nullptr, &result);
    GUI_DrawKeyboard(&screen.keyboard.header);
    for (auto _ : state) {
        // Q pressed and released: drawn pressed, then normal, then the text
        // field with the letter and without it again.
        GUI_TouchKeyboard(&screen.keyboard.header, {96, 70}, TOUCH_FIRST);
        GUI_TouchKeyboard(&screen.keyboard.header, {0, 0}, TOUCH_RELEASED);
        GUI_TouchKeyboard(&screen.keyboard.header, {456, 174}, TOUCH_FIRST);
        GUI_TouchKeyboard(&screen.keyboard.header, {0, 0}, TOUCH_RELEASED);
    }
    PAGE_RemoveAllObjects();
}
BENCHMARK(BM_KeyboardTouchOneKey);

// The monitors' slow-tick pass (their event and the redraw it asks for),
// with every value changing each pass (arg 1) or none (arg 0). Goals: at
// most 0.5 ms with every value changing, 5 % of that with none.
void monitor_pass(benchmark::State &state, unsigned page, void (*change)(bool)) {
    enter_config();
    PAGE_ChangeByID(page);
    refresh();
    bool changing = state.range(0) != 0, flip = false;
    for (auto _ : state) {
        if (changing) change(flip = !flip);
        PAGE_Event();
        refresh();
    }
    PAGE_ChangeByID(PAGE_MAIN);
}

// Every output and virtual channel in use.
void change_channels(bool flip) {
    int32_t *raw = MIXER_GetInputs();
    for (int32_t &c : Channels) c = flip ? 5000 : -5000;
    for (unsigned v = 0; v < NUM_VIRT_CHANNELS; v++) raw[SRC_VIRT1 + v] = flip ? 7000 : -7000;
}
void BM_ChannelMonitorPass(benchmark::State &state) {
    enter_config();
    for (unsigned ch = 0; ch < NUM_CHANNELS; ch++)
        if (!MIXER_GetTemplate(ch)) MIXER_SetTemplate(ch, MIXERTEMPLATE_SIMPLE);
    // The mixer would rewrite the channels: the pass reads what is set here.
    CLOCK_StopTimer();
    monitor_pass(state, 11, change_channels);
}
BENCHMARK(BM_ChannelMonitorPass)->Arg(1)->Arg(0);

void no_change(bool) {}
void BM_InputMonitorPass(benchmark::State &state) {
    monitor_pass(state, 12, no_change);
}
BENCHMARK(BM_InputMonitorPass)->Arg(0);

void change_keys(bool flip) {
    for (int key = 1; key <= NUM_KEYS; key++) EMU_SetKey(key, flip);
    CHAN_NextInputFrame();
}
void BM_ButtonMonitorPass(benchmark::State &state) {
    monitor_pass(state, 13, change_keys);
    change_keys(false);
}
BENCHMARK(BM_ButtonMonitorPass)->Arg(1)->Arg(0);

// The DAVE layout, each of its values and the GPS ones stored anew.
void change_telemetry(bool flip) {
    for (unsigned n = 1; n <= TELEM_NUM_DAVE; n++) TELEMETRY_StoreValue(n, flip ? 10 : 20);
    for (unsigned n = TELEM_GPS_LAT; n <= TELEM_GPS_TIME; n++)
        TELEMETRY_StoreValue(n, flip ? 1000 : 2000);
}
void BM_TelemetryMonitorPass(benchmark::State &state) {
    enter_config();
    MCU_InitModules(); // the CYRF6936 fitted
    Model.protocol = 0;
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++)
        if (PROTOCOL_TABLE[p].name && !strcmp(PROTOCOL_TABLE[p].name, "DAVE")) Model.protocol = p;
    PROTOCOL_Load();
    char why[64];
    state.counters["telemetry_on"] = PAGE_TelemStateCheck(why, sizeof(why));
    monitor_pass(state, PAGE_TELEMMONITOR, change_telemetry);
}
BENCHMARK(BM_TelemetryMonitorPass)->Arg(1)->Arg(0);
// Each page of the standard mixer (19 the model menu, 20...30 the
// helicopter pages) opened from another one with its full redraw, on the
// shipped standard helicopter; only the change to the page is timed.
void BM_StandardPageChangeAndFullRedraw(benchmark::State &state) {
    enter_config();
    ModelRecord saved = Model;
    Model.type = MODELTYPE_HELI;
    if (!CONFIG_ReadTemplate("heli_std.ini")) {
        state.SkipWithError("the standard helicopter template could not be read");
        return;
    }
    unsigned page = (unsigned)state.range(0), other = page == PAGE_MODELMENU ? 20 : PAGE_MODELMENU;
    for (auto _ : state) {
        state.PauseTiming();
        PAGE_ChangeByID(other);
        refresh();
        state.ResumeTiming();
        PAGE_ChangeByID(page);
        refresh();
    }
    PAGE_ChangeByID(PAGE_MAIN);
    Model = saved;
    STDMIXER_Reset();
}
BENCHMARK(BM_StandardPageChangeAndFullRedraw)->DenseRange(PAGE_MODELMENU, 30);

} // namespace

BENCHMARK_MAIN();
