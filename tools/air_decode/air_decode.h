#pragma once
// The receiver's side of the air log: each protocol's decoder turns the
// packets a transmitter put on the air back into what a receiver recovers
// (channel values, bind fields). Decoders are written from the packet
// descriptions alone, never from the encoders, so that the two check each
// other.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One line of the air log: `air US CHIP CHANNEL BYTES`.
struct AirPacket {
    uint64_t us = 0;
    std::string chip;
    unsigned channel = 0;
    std::vector<uint8_t> bytes;
};

// Reads one air line; false with the reason in *error when it is not one.
bool AIR_ParseLine(std::string_view line, AirPacket *packet, std::string *error);

struct DecodeOptions {
    uint32_t channels = 0; // 0: the count the packets themselves say, or the protocol's default
    bool has_id = false;   // the transmitter's fixed id, for protocols whose
    uint32_t id = 0;       // packets cannot be read without it
};

// One protocol's decoder. Its state is its own file's; `start` forgets every
// packet seen before, so one process can decode several logs.
struct AirDecoder {
    std::string_view protocol; // the name the protocol table gives
    std::string_view chip;     // the air log's name of the chip it runs on
    void (*start)(const DecodeOptions &options);
    // Appends zero or more result lines for the packet (made with the
    // helpers below): a frame, a bind line, or a skip with its reason.
    void (*decode)(const AirPacket &packet, std::vector<std::string> &out);
};

// The decoder of a protocol by its table name, or null; every name, in the
// table's order.
const AirDecoder *AIR_FindDecoder(std::string_view protocol);
std::vector<std::string_view> AIR_DecoderNames();

// `frame US V1 … Vn`: channel values on the channel scale (10000 = 100 %).
std::string AIR_Frame(uint64_t us, std::span<const int32_t> values);
// The frame of the first channels: as many as the options ask for, else
// count, never more than values holds.
std::string AIR_ChannelFrame(uint64_t us, std::span<const int32_t> values, unsigned count,
                             const DecodeOptions &options);
// `bind US FIELDS`, FIELDS being `NAME=VALUE` words separated by spaces.
std::string AIR_Bind(uint64_t us, std::string_view fields);
// `skip US REASON`
std::string AIR_Skip(uint64_t us, std::string_view reason);

struct DecodeResult {
    std::vector<std::string> lines;  // the decoder's output, in order
    std::vector<std::string> errors; // `line N: REASON` for each malformed air line
};

// Decodes a whole log: lines that do not start with "air " are passed over
// (so the driver's standard output can be read as it is), packets of other
// chips are skipped with the reason.
DecodeResult AIR_DecodeLog(const AirDecoder &decoder, std::istream &log,
                           const DecodeOptions &options);
