#include "protocol/protocol.h"

#include "config/tx.h"

const uint8_t EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 21};
const uint8_t TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 21};
const uint8_t AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 21};

const char *const ProtocolNames[PROTOCOL_COUNT] = {
    "None",      "DAVE",     "WK2801",   "WK2601",  "WK2401",  "DSM2",  "DSMX",   "J6Pro",
    "WFLY",      "Flysky",   "AFHDS-2A", "Hubsan4", "Joysway", "Bugs3", "Frsky",  "Frsky-V8",
    "FrskyX",    "Skyartec", "S-FHSS",   "Corona",  "Hitec",   "E010",  "V202",   "SLT",
    "HiSky",     "YD717",    "SymaX",    "CFlie",   "H377",    "HM830", "KN",     "ESky150",
    "ESky",      "BlueFly",  "CX10",     "CG023",   "HonTai",  "FY326", "Bayang", "H8-3D",
    "MJXq",      "MT99XX",   "ASSAN",    "FQ777",   "iNAV",    "Q303",  "GW008",  "DM002",
    "Bugs3Mini", "E012",     "E015",     "NCC1701", "V911S",   "GD00X", "LOLI",   "E016H",
    "V761",      "PPM",      "USBHID",
};

const uint8_t *const ProtocolChannelMap[PROTOCOL_COUNT] = {
    nullptr, EATRG, EATRG, EATRG, EATRG, TAERG, TAERG, AETRG, AETRG, AETRG,   AETRG,   AETRG,
    AETRG,   AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG,   AETRG,   AETRG,
    AETRG,   AETRG, AETRG, AETRG, AETRG, TAERG, TAERG, TAERG, AETRG, AETRG,   AETRG,   AETRG,
    AETRG,   AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG,   AETRG,   AETRG,
    AETRG,   AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, AETRG, nullptr, nullptr,
};

namespace {

// The last protocol number of each module, in module order.
constexpr unsigned LAST_CYRF6936 = 8, LAST_A7105 = 13, LAST_CC2500 = 21, LAST_NRF24L01 = 56;

unsigned get_module(unsigned protocol) {
    if (protocol == PROTOCOL_NONE || protocol > LAST_NRF24L01) return MOD_NONE;
    if (protocol <= LAST_CYRF6936) return MOD_CYRF6936;
    if (protocol <= LAST_A7105) return MOD_A7105;
    if (protocol <= LAST_CC2500) return MOD_CC2500;
    return MOD_NRF24L01;
}

} // namespace

int PROTOCOL_HasPowerAmp(unsigned protocol) {
    unsigned module = get_module(protocol);
    return module != MOD_NONE && ((Transmitter.module_has_pa >> module) & 1);
}
