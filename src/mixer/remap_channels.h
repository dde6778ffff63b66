#pragma once
// Moving output channels 1...5 between the channel orders of protocols.
#include <cstdint>

// From old_map (a channel order of the protocol table) to the order of the
// model's protocol; nothing when either has none or they are the same.
// Everything that belongs to a moved channel moves with it: its mixers,
// template, limits, safety entry and data-log bit, and every reference to
// it (trims, timers, mixer sources and switches, safety switches, PPM
// channel assignments, the data-log switch, main-page elements).
void RemapChannelsForProtocol(const uint8_t *old_map);
// The same between any two orders; nothing when either is missing or they
// are the same.
void RemapChannels(const uint8_t *from_map, const uint8_t *to_map);
