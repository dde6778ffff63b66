// The table of every protocol's decoder: a new decoder is its own file,
// one declaration and one line here.
#include "air_decode.h"

extern const AirDecoder DAVE_DECODER;
extern const AirDecoder FLYSKY_DECODER;
extern const AirDecoder AFHDS2A_DECODER;
extern const AirDecoder HUBSAN_DECODER;
extern const AirDecoder JOYSWAY_DECODER;
extern const AirDecoder BUGS3_DECODER;

namespace {

// One line each, so that decoders added side by side merge cleanly.
// clang-format off
const AirDecoder *const decoders[] = {
    &DAVE_DECODER,
    &FLYSKY_DECODER,
    &AFHDS2A_DECODER,
    &HUBSAN_DECODER,
    &JOYSWAY_DECODER,
    &BUGS3_DECODER,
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
