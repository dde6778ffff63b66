// The table of every protocol's decoder: a new decoder is its own file,
// one declaration and one line here.
#include "air_decode.h"

extern const AirDecoder DAVE_DECODER;
extern const AirDecoder FRSKYX_DECODER;
extern const AirDecoder FRSKY_DECODER;
extern const AirDecoder FRSKY_V8_DECODER;

namespace {

const AirDecoder *const decoders[] = {
    &DAVE_DECODER,
    &FRSKYX_DECODER,
    &FRSKY_DECODER,
    &FRSKY_V8_DECODER,
};

} // namespace

const AirDecoder *AIR_FindDecoder(std::string_view protocol) {
    for (const AirDecoder *d : decoders)
        if (d->protocol == protocol) return d;
    return nullptr;
}

std::vector<std::string_view> AIR_DecoderNames() {
    std::vector<std::string_view> names;
    for (const AirDecoder *d : decoders) names.push_back(d->protocol);
    return names;
}
