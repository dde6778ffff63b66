/*
 * Reads the text of an air log and runs one protocol's decoder over it. AIR_DecodeLog resets the
 * decoder, has AIR_ParseLine fill a single reused packet from each air line and hands that packet
 * on; the decoder appends result lines made with the formatting helpers here. Malformed lines and
 * packets of another chip never reach the decoder.
 */
#include "air_decode.h"

#include <charconv>
#include <istream>

namespace {

// Cuts the next word off the front of rest. The word is a view into the caller's text and lives no
// longer than that. Only spaces separate, and several count as one; with nothing but spaces left,
// both arguments stay unchanged.
bool next_word(std::string_view &rest, std::string_view *word) {
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    size_t end = rest.find(' ');
    *word = rest.substr(0, end);
    // At the last word end is npos, and removing more than the view holds is undefined.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return true;
}

template <typename T> bool parse_number(std::string_view word, T *value, int base = 10) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value, base);
    // The whole word must be used up: "12x" stops at the x and fails, as does a number too large
    // for the type.
    return ec == std::errc() && end == word.data() + word.size();
}

// from_chars alone would also take one digit or capitals, so length and digits are checked first.
bool parse_byte(std::string_view word, uint8_t *byte) {
    return word.size() == 2 &&
           word.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           parse_number(word, byte, 16);
}

std::string result_line(std::string_view kind, uint64_t us, std::string_view rest) {
    std::string line(kind);
    line += ' ';
    line += std::to_string(us);
    if (!rest.empty()) {
        line += ' ';
        line += rest;
    }
    return line;
}

} // namespace

bool AIR_ParseLine(std::string_view line, AirPacket *packet, std::string *error) {
    std::string_view rest = line, word;
    if (!next_word(rest, &word) || word != "air") return *error = "not an air line", false;
    if (!next_word(rest, &word) || !parse_number(word, &packet->us))
        return *error = "bad time", false;
    if (!next_word(rest, &word)) return *error = "no chip", false;
    // A line refused from here on leaves the packet partly overwritten, so its contents count only
    // after a true result.
    packet->chip = word;
    if (!next_word(rest, &word) || !parse_number(word, &packet->channel) || packet->channel > 255)
        return *error = "bad channel", false;
    // The caller reuses the packet; without this the bytes of earlier lines would pile up.
    packet->bytes.clear();
    while (next_word(rest, &word)) {
        uint8_t byte;
        if (!parse_byte(word, &byte)) return *error = "bad byte '" + std::string(word) + "'", false;
        packet->bytes.push_back(byte);
    }
    if (packet->bytes.empty()) return *error = "no bytes", false;
    return true;
}

std::string AIR_Frame(uint64_t us, std::span<const int32_t> values) {
    std::string rest;
    for (int32_t v : values) {
        if (!rest.empty()) rest += ' ';
        rest += std::to_string(v);
    }
    return result_line("frame", us, rest);
}

std::string AIR_ChannelFrame(uint64_t us, std::span<const int32_t> values, unsigned count,
                             const DecodeOptions &options) {
    // Asking for 20 channels of 14 values shows 14, since first() past the end of a span is
    // undefined.
    size_t shown = options.channels ? options.channels : count;
    return AIR_Frame(us, values.first(shown < values.size() ? shown : values.size()));
}

std::string AIR_Bind(uint64_t us, std::string_view fields) {
    return result_line("bind", us, fields);
}

std::string AIR_Skip(uint64_t us, std::string_view reason) {
    return result_line("skip", us, reason);
}

DecodeResult AIR_DecodeLog(const AirDecoder &decoder, std::istream &log,
                           const DecodeOptions &options) {
    DecodeResult result;
    decoder.start(options);
    std::string line, error;
    AirPacket packet;
    // Counts the lines passed over too, so an error names the line's place in the log.
    for (unsigned number = 1; std::getline(log, line); number++) {
        // A log that went through a CR LF line end reads as it was written.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("air ", 0) != 0) continue;
        if (!AIR_ParseLine(line, &packet, &error)) {
            result.errors.push_back("line " + std::to_string(number) + ": " + error);
            continue;
        }
        if (packet.chip != decoder.chip)
            result.lines.push_back(
                AIR_Skip(packet.us, "not a " + std::string(decoder.chip) + " packet"));
        else
            decoder.decode(packet, result.lines);
    }
    return result;
}
