#include "platform/channels.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/emulator.h"
#include "platform/lcd.h"
#include "platform/target.h"

const char *const tx_stick_names[NUM_STICKS] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

namespace {

// Switch counters in the order of the hardware record.
enum { SW_RUD_DR, SW_AIL_DR, SW_ELE_DR, SW_GEAR, SW_MIX, SW_FMODE, SW_HOLD, SW_TRN };
// Stick slots: right vertical, left horizontal, left vertical, right horizontal.
enum { STICK_RIGHT_V, STICK_LEFT_H, STICK_LEFT_V, STICK_RIGHT_H };

enum { MAX_HELD_KEYS = 16, MAX_UNSEEN_FRAMES = 32 };

struct PenState {
    bool down;
    uint16_t x, y;
};

// What the firmware reads of the keys and the pen during one main-loop pass.
struct InputFrame {
    uint32_t buttons; // bit n - 1 while key n is held
    PenState pen;
};

// Frames that no pass has seen yet, oldest first: the state after each key
// or pen change. Passes may be 100 ms apart; taking one frame per pass means
// a press and a release that both fall between two passes still arrive as a
// press and then a release, in the order they happened.
struct UnseenFrames {
    std::array<InputFrame, MAX_UNSEEN_FRAMES> frames;
    size_t first, count;

    void add(const InputFrame &f) {
        if (count == frames.size()) {
            // Full: the newest frame replaces the last, so the final state is never lost.
            frames[(first + count - 1) % frames.size()] = f;
            return;
        }
        frames[(first + count) % frames.size()] = f;
        count++;
    }
    bool take(InputFrame *f) {
        if (!count) return false;
        *f = frames[first];
        first = (first + 1) % frames.size();
        count--;
        return true;
    }
};

struct Controls {
    InputFrame now;  // the keys and the pen as they are
    InputFrame seen; // what the current pass reads
    UnseenFrames unseen;
    int32_t sticks[NUM_STICKS];
    int32_t knobs[NUM_KNOBS];
    int32_t switches[NUM_SWITCHES];
    bool power;
    bool sticks_pending;
    uint32_t touches, presses; // pen and key (or pen) presses the passes have seen
    int stick_mode;
    // The key bit each held host key set, so that its release clears that
    // bit whatever happened to Shift in between.
    struct {
        int keycode;
        int key;
    } held[MAX_HELD_KEYS];
};
Controls controls;

TouchCalibration calibration = {65536, 65536, 0, 0};

// Stick slot of physical inputs 1...4.
constexpr int stick_of_input[NUM_STICKS] = {STICK_RIGHT_H, STICK_LEFT_V, STICK_RIGHT_V,
                                            STICK_LEFT_H};

struct SwitchInputs {
    int first_input;
    int positions;
    int counter;
};
constexpr SwitchInputs switch_inputs[NUM_SWITCHES] = {
    {11, 3, SW_RUD_DR}, {14, 3, SW_ELE_DR}, {17, 3, SW_AIL_DR}, {20, 2, SW_GEAR},
    {22, 3, SW_MIX},    {25, 3, SW_FMODE},  {28, 2, SW_HOLD},   {30, 2, SW_TRN},
};

// Host key code of each transmitter key, by key number - 1.
constexpr int key_codes[NUM_KEYS] = {
    'A',
    'Q',
    'D',
    'E',
    'S',
    'W',
    'F',
    'R',
    'G',
    'T',
    'H',
    'Y',
    HOSTKEY_LEFT,
    HOSTKEY_RIGHT,
    HOSTKEY_DOWN,
    HOSTKEY_UP,
    HOSTKEY_RETURN,
    HOSTKEY_ESCAPE,
};

struct AnalogKey {
    int keycode;
    int input; // 1...10
    int step;
};
constexpr AnalogKey analog_keys[] = {
    {'q', 2, +1}, {'a', 2, -1}, {'w', 4, +1}, {'s', 4, -1},  {'e', 3, +1},
    {'d', 3, -1}, {'r', 1, +1}, {'f', 1, -1}, {'o', 5, +1},  {'l', 5, -1},
    {'p', 6, +1}, {';', 6, -1}, {'t', 7, +1}, {'g', 7, -1},  {'y', 8, +1},
    {'h', 8, -1}, {'u', 9, +1}, {'j', 9, -1}, {'i', 10, +1}, {'k', 10, -1},
};

struct SwitchKey {
    int keycode;
    int counter;
};
constexpr SwitchKey switch_keys[] = {
    {'x', SW_RUD_DR}, {'c', SW_ELE_DR}, {'v', SW_AIL_DR}, {'z', SW_GEAR},
    {'b', SW_MIX},    {'n', SW_FMODE},  {'m', SW_HOLD},   {',', SW_TRN},
};

int32_t *analog_slot(int input) {
    if (input >= 1 && input <= NUM_STICKS) return &controls.sticks[stick_of_input[input - 1]];
    if (input > NUM_STICKS && input <= NUM_STICKS + NUM_KNOBS)
        return &controls.knobs[input - NUM_STICKS - 1];
    return nullptr;
}

// Where each input 1...31 reads from, worked out once: the mixer reads every
// input every 5 ms.
struct InputSource {
    const int32_t *analog; // the position of a stick or knob, or null for a switch position
    uint8_t counter;       // the switch's counter
    uint8_t on_counts;     // bit c: the position reads on while the counter is c (0...5)
};

// The counter values 0...5 at which position p of an n-position switch is on.
constexpr uint8_t counts_on(int positions, int position) {
    uint8_t bits = 0;
    for (int c = 0; c < 6; c++)
        if (c % positions == position) bits |= (uint8_t)(1 << c);
    return bits;
}

std::array<InputSource, NUM_INPUTS + 1> input_sources = [] {
    std::array<InputSource, NUM_INPUTS + 1> t{};
    for (int input = 1; input <= NUM_STICKS + NUM_KNOBS; input++)
        t[(size_t)input].analog = analog_slot(input);
    for (const auto &sw : switch_inputs)
        for (int p = 0; p < sw.positions; p++)
            t[(size_t)(sw.first_input + p)] = {nullptr, (uint8_t)sw.counter,
                                               counts_on(sw.positions, p)};
    return t;
}();

bool is_power_key(int c) {
    return c == '\\' || c == '\'';
}

void remember_key(int keycode, int key) {
    for (auto &h : controls.held) {
        if (h.keycode == keycode || h.keycode == 0) {
            h = {keycode, key};
            return;
        }
    }
}

// The key bit a host key set when it went down, forgotten as it is returned.
int take_remembered_key(int keycode) {
    for (auto &h : controls.held) {
        if (h.keycode == keycode && keycode != 0) {
            int key = h.key;
            h = {0, 0};
            return key;
        }
    }
    return -1;
}

int lookup_key(const char *text, int keycode, bool shift) {
    int key = get_button((unsigned char)(text ? text[0] : 0), shift);
    return key >= 0 ? key : get_button(keycode, shift);
}

void set_buttons(uint32_t buttons) {
    if (buttons == controls.now.buttons) return;
    controls.now.buttons = buttons;
    controls.unseen.add(controls.now);
}

void move_control(int keycode) {
    for (const auto &k : analog_keys) {
        if (k.keycode != keycode) continue;
        int32_t *pos = analog_slot(k.input);
        if (!pos) return;
        int32_t next = *pos + k.step;
        if (next >= 0 && next <= STICK_STEPS) *pos = next;
        return;
    }
    for (const auto &k : switch_keys) {
        if (k.keycode != keycode) continue;
        controls.switches[k.counter] = (controls.switches[k.counter] + 1) % 6;
        return;
    }
    if (is_power_key(keycode)) controls.power = true;
}

uint16_t calibrate(int v, int32_t scale, int32_t offset) {
    return (uint16_t)((int64_t)v * scale / 65536 + offset);
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

int32_t CHAN_ReadInput(int input) {
    if ((unsigned)(input - 1) >= NUM_INPUTS) return 0;
    const InputSource &s = input_sources[(size_t)input];
    if (s.analog) return *s.analog * 2000 - 10000;
    return (s.on_counts >> controls.switches[s.counter]) & 1 ? 10000 : -10000;
}

int32_t CHAN_ReadRawInput(int input) {
    return CHAN_ReadInput(input);
}

void CHAN_Init() {}

uint32_t ScanButtons() {
    return controls.seen.buttons;
}

int SPITouch_IRQ() {
    return controls.seen.pen.down;
}

TouchPoint SPITouch_GetCoords() {
    return {controls.seen.pen.x, controls.seen.pen.y};
}

void CHAN_NextInputFrame() {
    InputFrame before = controls.seen;
    if (!controls.unseen.take(&controls.seen)) controls.seen = controls.now;
    bool touched = controls.seen.pen.down && !before.pen.down;
    controls.touches += touched;
    controls.presses += touched || (controls.seen.buttons & ~before.buttons) != 0;
}

uint32_t CHAN_TouchesSeen() {
    return controls.touches;
}

uint32_t CHAN_PressesSeen() {
    return controls.presses;
}

bool CHAN_InputPending() {
    return controls.unseen.count != 0;
}

bool CHAN_InputFull() {
    return controls.unseen.count == MAX_UNSEEN_FRAMES;
}

void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoffset, int32_t yoffset) {
    calibration = {xscale, yscale, xoffset, yoffset};
}

void SPITouch_Init() {}

void set_stick_positions() {
    for (auto &s : controls.sticks) s = STICK_STEPS / 2;
    int mode = controls.stick_mode;
    if (mode == 1 || mode == 3) controls.sticks[STICK_RIGHT_V] = 0;
    if (mode == 2 || mode == 4) controls.sticks[STICK_LEFT_V] = 0;
    for (auto &k : controls.knobs) k = STICK_STEPS / 2;
    controls.sticks_pending = false;
}

int PWR_CheckPowerSwitch() {
    TARGET().process_events(false);
    return controls.power;
}

void PWR_Shutdown() {
    TARGET_Exit(0);
}

void PWR_Sleep() {
    // While changes wait to be seen, the next pass comes with the next mixer tick.
    TARGET().sleep(CHAN_InputPending() ? MEDIUM_PRIORITY_MSEC : LOW_PRIORITY_MSEC);
}

int get_button(int code, bool shift) {
    // Shift makes a lower-case letter upper-case; other codes (arrows, Return)
    // stay keys while Shift is held.
    if (shift && code >= 'a' && code <= 'z') code -= 32;
    for (int i = 0; i < NUM_KEYS; i++)
        if (key_codes[i] == code) return i;
    return -1;
}

void CHAN_ResetControls() {
    int mode = controls.stick_mode;
    controls = Controls{};
    controls.stick_mode = mode;
    calibration = {65536, 65536, 0, 0};
}

void CHAN_SetSticksPending() {
    controls.sticks_pending = true;
}

bool CHAN_SticksPending() {
    return controls.sticks_pending;
}

void CHAN_SetStickMode(int mode) {
    controls.stick_mode = mode;
}

void EMU_HostKey(bool down, const char *text, int keycode, bool shift) {
    if (!down) {
        int key = take_remembered_key(keycode);
        if (key < 0) key = lookup_key(text, keycode, shift);
        if (key >= 0) set_buttons(controls.now.buttons & ~(1u << key));
        return;
    }
    int key = lookup_key(text, keycode, shift);
    if (key >= 0) {
        set_buttons(controls.now.buttons | 1u << key);
        remember_key(keycode, key);
    } else if (text && text[0] && !text[1] && is_power_key(text[0])) {
        controls.power = true;
    } else {
        move_control(keycode);
    }
}

void EMU_SetKey(int key, bool down) {
    if (key < 1 || key > NUM_KEYS) return;
    uint32_t bit = 1u << (key - 1);
    set_buttons(down ? controls.now.buttons | bit : controls.now.buttons & ~bit);
}

void EMU_Mouse(bool down, int screen_x, int screen_y) {
    PenState &pen = controls.now.pen;
    bool changed = down != pen.down;
    pen.down = down;
    if (down) {
        int x = clamp(screen_x, 0, LCD_WIDTH - 1);
        int y = clamp(screen_y, 0, LCD_HEIGHT - 1);
        pen.x = calibrate(x, calibration.xscale, calibration.xoffset);
        pen.y = calibrate(y, calibration.yscale, calibration.yoffset);
    }
    // A touch or a lift is a frame to be seen; a drag only moves the pen.
    if (changed) controls.unseen.add(controls.now);
}

void EMU_PressPower() {
    controls.power = true;
}
