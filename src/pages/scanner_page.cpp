/*
 * Steps through the channels with two cooperating parts that share ss. The timer callback
 * sampler() tunes the chip to ss.channel and gathers up to SAMPLES readings into ss.strength,
 * while PAGE_ScannerEvent draws that channel's bar and moves on to the next. Clearing ss.tuned is
 * the signal between them: the next sampler call then sets up the chip and restarts the count. The
 * chip is shared with the protocol, so turn_on stops the protocol first and turn_off starts it
 * again last.
 */
#include "pages/scanner_page.h"

#include "config/language.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "platform/clock.h"
#include "platform/crc.h"
#include "platform/stubs.h"
#include "protocol/chips/cyrf6936.h"
#include "protocol/protocol.h"

namespace {

ScannerObjects &gui = gui_objs.u.scanner;
ScannerState &ss = pagemem.scanner;

constexpr unsigned PAGE_SCANNER = 14;
constexpr uint16_t BAR_W = 6, BAR_Y = 70, BAR_H = 194, BUTTON_Y = 40;
constexpr int16_t BAR_MIN = 2, BAR_MAX = 31;
constexpr uint8_t REG_RX_CTRL = 0x05, REG_RX_CFG = 0x06, REG_RSSI = 0x13, RX_GO = 0x80;
constexpr uint8_t RX_CFG_ATTENUATED = 10, RX_CFG_FULL = 74;
constexpr unsigned SAMPLES = 5, STRENGTHS = 31;
constexpr uint16_t FIRST_DELAY = 1250, SAMPLE_DELAY = 300, NEXT_DELAY = 50;

// One reading of the chip's signal strength. The register accesses are
// the chip's; the strength itself this system draws at random.
uint8_t sample() {
    if (!(CYRF_ReadRegister(REG_RX_CTRL) & RX_GO)) CYRF_WriteRegister(REG_RX_CTRL, RX_GO);
    Delay(10);
    CYRF_ReadRegister(REG_RSSI);
    Delay(15);
    // Gives 0 to 30.
    return (uint8_t)(rand32() % STRENGTHS);
}

// Returns the delay until its next call.
uint16_t sampler() {
    if (!ss.tuned) {
        CYRF_ConfigRFChannel(ss.channel);
        CYRF_WriteRegister(REG_RX_CFG, ss.attenuated ? RX_CFG_ATTENUATED : RX_CFG_FULL);
        ss.tuned = 1;
        ss.samples = 0;
    }
    // The channel has its readings; the short delay keeps checking for the page event to move on.
    if (ss.samples >= SAMPLES) return NEXT_DELAY;
    uint8_t s = sample();
    uint8_t &v = ss.strength[ss.channel];
    // Average mode halves the distance to each reading, starting from 0: five readings of 20 give
    // 10, 15, 17, 18, 19. Peak mode keeps the highest.
    v = ss.average ? (uint8_t)((v + s) / 2) : (s > v ? s : v);
    return ++ss.samples < SAMPLES ? SAMPLE_DELAY : NEXT_DELAY;
}

void turn_on() {
    PROTOCOL_DeInit();
    ss.stopped_protocol = 1;
    CYRF_SetTxRxMode(RADIO_RX);
    // Makes the first sampler call set up the channel, so it is cleared before the timer starts.
    ss.tuned = 0;
    CLOCK_StartTimer(FIRST_DELAY, sampler);
    ss.on = 1;
}

// Only a protocol the scanner stopped is started again.
void turn_off() {
    // The timer stops before PROTOCOL_Init, so the sampler no longer uses the chip when the
    // protocol takes it back.
    CLOCK_StopTimer();
    ss.on = 0;
    if (!ss.stopped_protocol) return;
    ss.stopped_protocol = 0;
    PROTOCOL_Init(0);
}

int32_t bar_value(void *data) {
    return ss.strength[reinterpret_cast<intptr_t>(data)];
}

const char *enable_text(GuiObject *, const void *) {
    return ss.on ? _tr("Turn Off") : _tr("Turn On");
}
const char *mode_text(GuiObject *, const void *) {
    return ss.average ? _tr("Average") : _tr("Peak");
}
const char *attenuator_text(GuiObject *, const void *) {
    return ss.attenuated ? _tr("Att.: -20dB") : _tr("Att.: 0dB");
}

void enable_press(GuiObject *obj, const void *) {
    if (ss.on)
        turn_off();
    else
        turn_on();
    _GUI_Redraw(obj);
}
void mode_press(GuiObject *obj, const void *) {
    // Applies from the next sample on; the strength gathered so far is kept.
    ss.average = !ss.average;
    _GUI_Redraw(obj);
}
void attenuator_press(GuiObject *obj, const void *) {
    ss.attenuated = !ss.attenuated;
    ss.tuned = 0; // the next sample sets the chip up again
    _GUI_Redraw(obj);
}

} // namespace

void PAGE_ScannerInit(int) {
    ss = {};
    PAGE_ShowHeader(PAGE_GetTitle(PAGE_SCANNER));
    GUI_CreateButton(&gui.enable, 88, BUTTON_Y, BUTTON_96x24, enable_text, enable_press, nullptr);
    GUI_CreateButton(&gui.mode, 192, BUTTON_Y, BUTTON_96x24, mode_text, mode_press, nullptr);
    GUI_CreateButton(&gui.attenuator, 296, BUTTON_Y, BUTTON_96x24, attenuator_text,
                     attenuator_press, nullptr);
    // 80 bars of 6 fill x from 0 to 479. The channel number travels in the data pointer, which
    // bar_value casts back.
    for (unsigned ch = 0; ch < SCANNER_CHANNELS; ch++)
        GUI_CreateBarGraph(&gui.bar[ch], (uint16_t)(BAR_W * ch), BAR_Y, BAR_W, BAR_H, BAR_MIN,
                           BAR_MAX, BAR_VERTICAL, bar_value,
                           reinterpret_cast<void *>(intptr_t(ch)));
}

// One channel a tick: its bar drawn, then the next channel listened to
// from scratch.
void PAGE_ScannerEvent() {
    if (!ss.on) return;
    // The bar keeps this strength until the scan comes round to the channel again.
    _GUI_Redraw(&gui.bar[ss.channel].header);
    ss.channel = (uint8_t)((ss.channel + 1) % SCANNER_CHANNELS);
    // Both modes build on the stored strength, so the last round's value has to go first.
    ss.strength[ss.channel] = 0;
    ss.tuned = 0;
}

void PAGE_ScannerExit() {
    turn_off();
}
