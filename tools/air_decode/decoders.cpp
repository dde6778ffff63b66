// The table of every protocol's decoder: a new decoder is its own file,
// one declaration and one line here.
#include "air_decode.h"

extern const AirDecoder DAVE_DECODER;
extern const AirDecoder DSM2_DECODER;
extern const AirDecoder DSMX_DECODER;
extern const AirDecoder WK2801_DECODER;
extern const AirDecoder WK2601_DECODER;
extern const AirDecoder WK2401_DECODER;
extern const AirDecoder J6PRO_DECODER;
extern const AirDecoder WFLY_DECODER;
extern const AirDecoder FLYSKY_DECODER;
extern const AirDecoder AFHDS2A_DECODER;
extern const AirDecoder HUBSAN_DECODER;
extern const AirDecoder JOYSWAY_DECODER;
extern const AirDecoder BUGS3_DECODER;
extern const AirDecoder FRSKYX_DECODER;
extern const AirDecoder FRSKY_DECODER;
extern const AirDecoder FRSKY_V8_DECODER;
extern const AirDecoder SKYARTEC_DECODER;
extern const AirDecoder SFHSS_DECODER;
extern const AirDecoder CORONA_DECODER;
extern const AirDecoder HITEC_DECODER;
extern const AirDecoder SYMAX_DECODER;

namespace {

// One line each, so that decoders added side by side merge cleanly.
// clang-format off
const AirDecoder *const decoders[] = {
    &DAVE_DECODER,
    &DSM2_DECODER,
    &DSMX_DECODER,
    &WK2801_DECODER,
    &WK2601_DECODER,
    &WK2401_DECODER,
    &J6PRO_DECODER,
    &WFLY_DECODER,
    &FLYSKY_DECODER,
    &AFHDS2A_DECODER,
    &HUBSAN_DECODER,
    &JOYSWAY_DECODER,
    &BUGS3_DECODER,
    &FRSKY_DECODER,
    &FRSKY_V8_DECODER,
    &FRSKYX_DECODER,
    &SKYARTEC_DECODER,
    &SFHSS_DECODER,
    &CORONA_DECODER,
    &HITEC_DECODER,
    &SYMAX_DECODER,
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
