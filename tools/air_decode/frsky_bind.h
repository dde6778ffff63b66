#pragma once
// The bind packet Frsky and Frsky-V8 share: the transmitter id (bytes 3-4,
// low first), the index of the first hop listed (byte 5) and five hop
// channels (bytes 6-10).
#include <cstdio>

#include "air_decode.h"

inline std::string FRSKYBIND_Line(const AirPacket &packet) {
    const std::vector<uint8_t> &b = packet.bytes;
    char fields[120];
    snprintf(fields, sizeof(fields), "id=%u index=%u hops=%u,%u,%u,%u,%u", b[3] | b[4] << 8, b[5],
             b[6], b[7], b[8], b[9], b[10]);
    return AIR_Bind(packet.us, fields);
}
