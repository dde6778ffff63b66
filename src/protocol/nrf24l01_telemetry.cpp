/*
 * Decodes receivers' telemetry answers: marked checks length and mark first, then store puts each
 * field into Telemetry.value and flags it as updated.
 */
#include "protocol/nrf24l01_telemetry.h"

#include "protocol/nrf24l01_family.h"
#include "services/telemetry.h"

namespace {

// Value numbers of the layouts.
constexpr unsigned FRSKY_RSSI = 1, FRSKY_VOLT1 = 2;
constexpr unsigned DSM_VOLT1 = 7, DSM_VOLT2 = 8, DSM_LOSS = 5;
constexpr uint16_t NO_VALUE = 0xFFFF;

uint16_t word(const uint8_t *p) {
    return (uint16_t)(p[0] | p[1] << 8);
}

void store(unsigned n, uint16_t value) {
    // Returning here keeps the slot's earlier value and raises no update for it.
    if (value == NO_VALUE) return;
    Telemetry.value[n] = value;
    TELEMETRY_SetUpdated(n);
}

bool marked(const uint8_t *data, uint8_t len, uint8_t want) {
    return len >= want && data[0] == NRFFAM_ANSWER_MARK;
}

} // namespace

void NRFTELEM_Frsky(const uint8_t *data, uint8_t len) {
    if (!marked(data, len, NRFTELEM_FRSKY_LEN)) return;
    store(FRSKY_RSSI, data[1]);
    store(FRSKY_VOLT1, word(data + 2));
}

void NRFTELEM_Dsm(const uint8_t *data, uint8_t len) {
    if (marked(data, len, NRFTELEM_DSM_LEN)) NRFTELEM_DsmFields(data + 1);
}

// Checks neither length nor mark: the caller must provide six readable bytes, as NRFTELEM_Dsm does
// with its length test.
void NRFTELEM_DsmFields(const uint8_t *fields) {
    store(DSM_VOLT1, word(fields));
    store(DSM_VOLT2, word(fields + 2));
    store(DSM_LOSS, word(fields + 4));
}
