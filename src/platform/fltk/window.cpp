#include "platform/fltk/window.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "config/language.h"
#include "platform/channels.h"
#include "platform/emulator.h"
#include "platform/fltk/audio.h"
#include "platform/fltk/readouts.h"
#include "platform/host_tick/host_tick.h"
#include "platform/lcd.h"
#include "platform/target.h"

// The screen sits at the left edge, centred vertically; read-outs to its right.
constexpr int WINDOW_WIDTH = LCD_WIDTH + 320, WINDOW_HEIGHT = 427;
constexpr int image_ypos = (WINDOW_HEIGHT - LCD_HEIGHT) / 2;

static_assert(FL_Left == HOSTKEY_LEFT && FL_Right == HOSTKEY_RIGHT && FL_Up == HOSTKEY_UP &&
              FL_Down == HOSTKEY_DOWN && FL_Enter == HOSTKEY_RETURN && FL_Escape == HOSTKEY_ESCAPE);

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    int handle(int event) override;
    int get_button(int code) { return ::get_button(code, Fl::event_state(FL_SHIFT) != 0); }
};

class image_box : public Fl_Box {
public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override {
        fl_draw_image(lcd.image, x(), y(), LCD_WIDTH, LCD_HEIGHT, LCD_BYTES_PER_PIXEL, 0);
    }
};

namespace {

enum { LABEL_LEN = 16, VALUE_LEN = 16 };

struct Window {
    mywin *main;
    image_box *image;
    Fl_Output *readouts[NUM_READOUTS];
    char labels[NUM_READOUTS][LABEL_LEN];
    int32_t values[NUM_READOUTS]; // what each read-out shows
    bool shown[NUM_READOUTS];
};
Window win;

void key_event(bool down) {
    FirmwareLock lock;
    EMU_HostKey(down, Fl::event_text(), Fl::event_key(), Fl::event_state(FL_SHIFT) != 0);
}

void mouse_event(bool down) {
    FirmwareLock lock;
    EMU_Mouse(down, Fl::event_x(), Fl::event_y() - image_ypos);
}

// A read-out is formatted and written only when its value changed.
void update_channels(void *) {
    if (!win.readouts[0]) return;
    FirmwareLock lock;
    for (int n = 0; n < NUM_READOUTS; n++) {
        int32_t v = READOUT_Raw(n);
        if (win.shown[n] && win.values[n] == v) continue;
        char text[VALUE_LEN];
        READOUT_Format(v, text, sizeof(text));
        win.readouts[n]->value(text);
        win.values[n] = v;
        win.shown[n] = true;
    }
}

// The question runs its own event loop; the tick keeps running meanwhile.
void close_window(Fl_Widget *, void *) {
    if (HOSTTICK_MainHoldsLock()) HOSTTICK_Release();
    char save_label[64];
    snprintf(save_label, sizeof(save_label), "%s && %s\n", _tr("Save"), _tr("Exit"));
    int answer = fl_choice(" ", save_label, _tr("Exit"), nullptr);
    HOSTTICK_Acquire();
    firmware_close(answer == 0);
}

Fl_Output *make_readout(int n, int x, int y, int w) {
    READOUT_Label(n, win.labels[n], LABEL_LEN);
    Fl_Output *out = new Fl_Output(x, y, w, 15, win.labels[n]);
    out->textsize(10);
    out->labelsize(10);
    return out;
}

void open_window() {
    Fl::visual(FL_RGB);
    win.main = new mywin(WINDOW_WIDTH, WINDOW_HEIGHT);
    win.image = new image_box(0, image_ypos, LCD_WIDTH, LCD_HEIGHT);
    for (int i = 0; i < NUM_INPUTS; i++) {
        int y = i <= 14 ? 5 + 20 * i : 20 * i - 295;
        win.readouts[i] = make_readout(i, i <= 14 ? 570 : 710, y, 60);
    }
    static constexpr int channel_x[3] = {530, 630, 740};
    for (int j = 0; j < NUM_READOUT_CHANNELS; j++)
        win.readouts[NUM_INPUTS + j] =
            make_readout(NUM_INPUTS + j, channel_x[j / 4], 342 + 20 * (j % 4), 50);
    win.main->end();
    win.main->show();
    win.main->callback(close_window);
    Fl::add_check(update_channels, nullptr);
    HOSTTICK_Release();
    Fl::wait(0.5);
    HOSTTICK_Acquire();
}

// Only the area written is drawn again: the image is clipped to it.
void show_lcd() {
    const LcdInk &a = lcd.update;
    if (!win.image || a.x0 >= a.x1 || a.y0 >= a.y1) return;
    win.image->damage(FL_DAMAGE_USER1, win.image->x() + a.x0, win.image->y() + a.y0, a.x1 - a.x0,
                      a.y1 - a.y0);
}

// Drawing operations ask for this by the thousand in one screen of text;
// for them events are handled (and output flushed) once after each tick
// (at least every 5 ms, the mixer's rhythm), which is often enough that the
// window never stalls: the tick's flag costs them a load where a clock
// read would cost a call. Other callers are always served.
void process_events(bool flush) {
    if (flush && !HOSTTICK_TakeTicked()) return;
    Fl::check();
    if (flush) Fl::flush();
}

void window_sleep(uint32_t max_ms) {
    HOSTTICK_Release();
    Fl::wait(max_ms / 1000.0);
    HOSTTICK_Acquire();
}

int64_t unix_time() {
    return (int64_t)time(nullptr);
}
void no_text(int, int, const char *) {}

[[noreturn]] void window_exit(int code) {
    HOSTTICK_Stop();
    AUDIO_Shutdown();
    fflush(stdout);
    exit(code);
}

Target window_target() {
    Target t{};
    HOSTTICK_Attach(&t); // the clock, the tick and the safe points
    t.unix_time = unix_time;
    t.sleep = window_sleep;
    t.process_events = process_events;
    t.open_window = open_window;
    t.show_lcd = show_lcd;
    t.text_drawn = no_text;
    t.usleep = HOSTTICK_BusyWaitUs;
    t.audio_init = AUDIO_Init;
    t.audio_start = AUDIO_Start;
    t.audio_stop = AUDIO_Stop;
    t.exit = window_exit;
    return t;
}

} // namespace

int mywin::handle(int event) {
    switch (event) {
    case FL_PUSH:
    case FL_DRAG: mouse_event(true); return 1;
    case FL_RELEASE: mouse_event(false); return 1;
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;
    case FL_KEYDOWN:
        redraw();
        key_event(true);
        return 1;
    case FL_KEYUP: key_event(false); return 1;
    default: return Fl_Window::handle(event);
    }
}

bool WINDOW_Install() {
    ::Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fputs("zuve12: cannot open the display; use --headless to run without a window\n", stderr);
        return false;
    }
    fl_open_display(display);
    static const Target target = window_target();
    TARGET_Install(&target);
    return true;
}
