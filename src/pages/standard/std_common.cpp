/*
 * Helpers shared by the standard pages: headers, channel and mode names, mixer lookup and
 * evaluation, and short texts. The text functions work as label callbacks or feed them, and return
 * shared buffers, so a result must be used before the next call that writes the same buffer.
 * Several helpers keep their data in pagemem.standard, so they may be called only while a standard
 * page owns that memory.
 */
#include <cstring>

#include "config/display.h"
#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/curves.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/page_objects.h"
#include "pages/pages.h"
#include "pages/standard/std_pages.h"
#include "platform/printf.h"
#include "platform/strings.h"
#include "protocol/protocol.h"

// Kept outside pagemem, which a page set-up clears; STDPAGES_Reset empties it.
StdKeptState std_kept;

namespace {

constexpr uint16_t INVALID_X = 0, INVALID_Y = 120, INVALID_W = 240, INVALID_H = 16;
char channel_name[16];

} // namespace

void STDPAGES_Reset() {
    std_kept = {};
}

// data is the channel counted from 0, while the name counts from 1. Channel 5 reads 6-PIT with or
// without a channel order, and channel 6 reads 7-AUX2.
const char *STDMIX_channelname_cb(GuiObject *, const void *data) {
    unsigned c = (unsigned)reinterpret_cast<uintptr_t>(data);
    const uint8_t *map = PROTOCOL_ChannelMap(PROTOCOL_Current());
    char src[12];
    if (c < 5 && map) {
        tfp_snprintf(channel_name, sizeof(channel_name), "%d-%s", c + 1,
                     INPUT_SourceNameAbbrevSwitch(src, sizeof(src), map[c]));
    } else if (c == 5) {
        tfp_snprintf(channel_name, sizeof(channel_name), "%d-%s", 6, _tr("PIT"));
    } else if (c < 5) {
        // Without a channel order the first five have no role to name.
        tfp_snprintf(channel_name, sizeof(channel_name), "Ch%d", c + 1);
    } else {
        tfp_snprintf(channel_name, sizeof(channel_name), "%d-%s%d", c + 1, "AUX", c - 4);
    }
    return channel_name;
}

// Collects, in model order, up to n mixers that have a source and drive the channel. out needs
// room for n pointers; unused ones become null. They point into Model.mixers, so writing through
// them changes the model.
unsigned STDMIX_GetMixers(MixerEntry **out, unsigned channel, unsigned n) {
    unsigned count = 0;
    for (MixerEntry &m : Model.mixers) {
        if (count == n) break;
        if (INPUT_SourceNumber(m.src) && m.dest == channel) out[count++] = &m;
    }
    for (unsigned i = count; i < n; i++) out[i] = nullptr;
    return count;
}

const char *STDMIX_ModeName(unsigned mode) {
    switch (mode) {
    case 0: return _tr("Normal");
    case 1: return _tr("Idle Up 1");
    case 2: return _tr("Idle Up 2");
    // Any mode above 2 counts as throttle hold.
    default: return _tr("Thr hold");
    }
}

int16_t STDMIX_EvalMixerCb(int16_t x, const MixerEntry *mixer, int16_t max, int16_t min) {
    int32_t in = INPUT_IsInverted(mixer->src) ? -x : x;
    // The scalar is a percentage and the offset counts in hundreds: a curve value of 8000 with
    // scalar 50 and offset 10 gives 4000 + 1000 = 5000.
    int32_t y = CURVE_Evaluate(in, &mixer->curve) * mixer->scalar / 100 + mixer->offset * 100;
    // Limited while still 32 bits wide, before the cast could cut the value off.
    return (int16_t)(y > max ? max : y < min ? min : y);
}

const char *STDMIX_TitleString(GuiObject *, const void *data) {
    uintptr_t d = reinterpret_cast<uintptr_t>(data);
    // Undoes the packing in STDMIX_ShowHeader: page in the low 16 bits, switch role above them.
    // Page 21 with role 2 arrives as 0x20015.
    unsigned page = (unsigned)(d & 0xFFFF), role = (unsigned)(d >> 16);
    StdPageState &sp = pagemem.standard;
    tfp_snprintf(sp.text, sizeof(sp.text), "%s - ", PAGE_GetName(page));
    size_t len = strlen(sp.text);
    // A role outside the table falls back to source 0 instead of reading past its end.
    uint8_t sw = role < SWITCHFUNC_LAST ? mapped_std_channels.switches[role] : 0;
    INPUT_SourceNameAbbrevSwitch(sp.text + len, sizeof(sp.text) - len, sw);
    return sp.text;
}

void STDMIX_ShowHeader(unsigned page, int switch_role) {
    // A negative role means the page has no switch, and the plain title is enough.
    if (switch_role < 0) {
        PAGE_ShowHeader_ExitOnly(PAGE_GetTitle(page), MODELMENU_Show);
        return;
    }
    PAGE_ShowHeader_ExitOnly(nullptr, MODELMENU_Show);
    // The title is built when drawn, so it shows the switch mapped at that moment.
    PAGE_ShowHeader_SetLabel(
        STDMIX_TitleString,
        reinterpret_cast<const void *>((uintptr_t)page | ((uintptr_t)switch_role << 16)));
}

void STDMIX_ShowInvalid() {
    pagemem.standard.invalid = true;
    GUI_CreateLabelBox(&gui_objs.u.standard.invalid, INVALID_X, INVALID_Y, INVALID_W, INVALID_H,
                       &Display.font[NARROW_FONT], nullptr, nullptr, "Invalid model ini!");
}

void STDMIX_ReadInputs() {
    const int32_t *inputs = MIXER_GetInputs();
    // Takes a snapshot of the mixer's inputs. The size is that of raw, which must not be longer
    // than the mixer's array.
    memcpy(pagemem.standard.raw, inputs, sizeof(pagemem.standard.raw));
}

const char *STDMIX_TrText(GuiObject *, const void *data) {
    return _tr(static_cast<const char *>(data));
}

// Puts the number between two texts: 5 with "(" and ")" gives "(5)". The result is in tempstring,
// which other text callbacks also overwrite.
const char *STDMIX_Number(int value, const char *before, const char *after) {
    tfp_snprintf(tempstring, sizeof(tempstring), "%s%d%s", before, value, after);
    return tempstring;
}
