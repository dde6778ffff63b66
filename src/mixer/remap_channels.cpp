/*
 * Rearranges the model in place when its first five output channels change order. The two orders
 * are turned into one permutation, which is applied to the mixer destinations, then to the data
 * stored per channel, and last to the references to those channels elsewhere in the model. It must
 * be applied once per change of order, since a second pass would move the channels again.
 */
#include "mixer/remap_channels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/layout.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/model.h"
#include "protocol/protocol.h"
#include "services/datalog.h"

namespace {

using Permutation = std::array<uint8_t, PROTO_MAP_LEN>;

// A reference to channel k (k = 0...4), stored as base + k, becomes one to
// channel perm[k]; any other byte (an inverted source too) stays.
template <typename T> void map_ref(const Permutation &perm, T &ref, unsigned base) {
    // A PPM entry of -1 becomes a huge unsigned number here, so it fails the range test and stays
    // -1.
    unsigned v = (unsigned)ref;
    if (v >= base && v < base + PROTO_MAP_LEN) ref = (T)(base + perm[v - base]);
}

void map_inp(const Permutation &perm, uint8_t &src) {
    map_ref(perm, src, SRC_CH1);
}

// perm[r]: the position in new_map of old_map's input r. A position whose
// input the new map lacks keeps its place, so the result is always a
// permutation of 0...4.
Permutation permutation(const uint8_t *old_map, const uint8_t *new_map) {
    Permutation perm;
    // Old order 1 2 3 4 5 and new order 3 1 2 4 5 give perm 1 2 0 3 4: what was on the first
    // channel goes to the second.
    for (uint8_t r = 0; r < PROTO_MAP_LEN; r++) {
        const uint8_t *found = std::find(new_map, new_map + PROTO_MAP_LEN, old_map[r]);
        perm[r] = found == new_map + PROTO_MAP_LEN ? r : (uint8_t)(found - new_map);
    }
    // An input that keeps its place can collide with one that moved. Old 1 2 3 4 5 and new 2 6 3 4
    // 5 give 0 0 2 3 4, which would put two channels on the first place, so the unchanged order is
    // returned instead.
    Permutation sorted = perm;
    std::sort(sorted.begin(), sorted.end());
    for (uint8_t r = 0; r < PROTO_MAP_LEN; r++)
        if (sorted[r] != r) return {0, 1, 2, 3, 4};
    return perm;
}

bool datalog_bit(unsigned item) {
    return Model.datalog.source_bits[item / 8] & (1u << (item % 8));
}

// The per-channel data of outputs 1...5 move together to their new places.
void move_channel_data(const Permutation &perm) {
    constexpr unsigned DLOG_CH1 = DLOG_INPUT1 + NUM_INPUTS;
    uint8_t templates[PROTO_MAP_LEN], safety[PROTO_MAP_LEN];
    ChannelLimit limits[PROTO_MAP_LEN];
    bool logged[PROTO_MAP_LEN];
    // Everything is copied out first, because writing straight to the new places would overwrite
    // channels not yet moved.
    for (unsigned r = 0; r < PROTO_MAP_LEN; r++) {
        templates[r] = Model.templates[r];
        limits[r] = Model.limits[r];
        safety[r] = Model.safety[SRC_CH1 + r];
        logged[r] = datalog_bit(DLOG_CH1 + r);
    }
    for (unsigned r = 0; r < PROTO_MAP_LEN; r++) {
        unsigned s = perm[r];
        Model.templates[s] = templates[r];
        Model.limits[s] = limits[r];
        Model.safety[SRC_CH1 + s] = safety[r];
        DATALOG_ApplyMask(DLOG_CH1 + s, logged[r]);
    }
}

void map_layout(const Permutation &perm) {
    for (LayoutElement &e : Model.layout.elem) {
        // A bit-field cannot bind to a reference, so the source is mapped in a copy and written
        // back.
        uint8_t src = (uint8_t)e.src;
        switch (e.type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: map_ref(perm, src, BOX_CHAN1); break;
        case ELEM_TOGGLE: map_inp(perm, src); break;
        case ELEM_BAR: map_ref(perm, src, 1); break; // Ch1 is 1, 0 no channel
        default: break;
        }
        e.src = src;
    }
}

void map_references(const Permutation &perm) {
    for (MixerEntry &m : Model.mixers) {
        map_inp(perm, m.src);
        map_inp(perm, m.sw);
    }
    for (TrimDef &t : Model.trims) {
        map_inp(perm, t.src);
        map_inp(perm, t.sw);
    }
    for (TimerDef &t : Model.timers) {
        map_inp(perm, t.src);
        map_inp(perm, t.resetsrc);
    }
    for (ChannelLimit &l : Model.limits) map_inp(perm, l.safetysw);
    if (Model.ppmin_mode == PPM_IN_CHANNEL)
        for (int8_t &ch : Model.ppm_map) map_ref(perm, ch, 0);
    map_inp(perm, Model.datalog.switch_src);
    map_layout(perm);
}

} // namespace

void RemapChannels(const uint8_t *from_map, const uint8_t *to_map) {
    if (!from_map || !to_map || std::equal(from_map, from_map + PROTO_MAP_LEN, to_map)) return;
    Permutation perm = permutation(from_map, to_map);
    for (MixerEntry &m : Model.mixers) {
        // The first mixer without a source ends the list.
        if (m.src == 0) break;
        if (m.dest < PROTO_MAP_LEN) m.dest = perm[m.dest];
    }
    move_channel_data(perm);
    map_references(perm);
    MIXER_SetMixers(nullptr, 0);
}

// The model's protocol must already be the new one, as the target order is looked up here.
void RemapChannelsForProtocol(const uint8_t *old_map) {
    RemapChannels(old_map, PROTOCOL_ChannelMap(PROTOCOL_Current()));
}
