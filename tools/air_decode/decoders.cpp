// The table of every protocol's decoder: a new decoder is its own file,
// one declaration and one line here.
#include "air_decode.h"

extern const AirDecoder DAVE_DECODER;
extern const AirDecoder FRSKYX_DECODER;
extern const AirDecoder FRSKY_DECODER;
extern const AirDecoder FRSKY_V8_DECODER;
extern const AirDecoder SKYARTEC_DECODER;
extern const AirDecoder SFHSS_DECODER;
extern const AirDecoder CORONA_DECODER;
extern const AirDecoder HITEC_DECODER;

namespace {

// One line each, so that decoders added side by side merge cleanly.
// clang-format off
const AirDecoder *const decoders[] = {
    &DAVE_DECODER,
    &FRSKY_DECODER,
    &FRSKY_V8_DECODER,
    &FRSKYX_DECODER,
    &SKYARTEC_DECODER,
    &SFHSS_DECODER,
    &CORONA_DECODER,
    &HITEC_DECODER,
};
// clang-format on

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
