#pragma once
// Moving output channels 1...5 between the channel orders of protocols.
#include <cstdint>

// From old_map (a channel order of the protocol table) to the order of the
// model's protocol; nothing when either has none or they are the same.
void RemapChannelsForProtocol(const uint8_t *old_map);
