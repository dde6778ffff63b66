/*
 * Brings the CC2500 from reset to a protocol's settings and spares it a synthesizer calibration at
 * every hop. Calibrate measures one channel and hands back three bytes, which Tune later restores
 * together with the same channel number. SendOnlyCmds offers a command to LifeCycle first and
 * answers what is left from the protocol's constants.
 */
#include "protocol/cc2500_common.h"

#include "mixer/model.h"
#include "platform/clock.h"
#include "platform/stubs.h"
#include "protocol/chips/cc2500.h"

void CC2500COMMON_WriteRegisters(std::span<const RegValue> table) {
    for (const RegValue &rv : table) CC2500_WriteReg(rv.reg, rv.value);
}

namespace {
constexpr uint8_t SIDLE = 0x36, SCAL = 0x33; // the idle and calibration strobes
constexpr uint8_t REG_CHANNR = 0x0A, REG_FSCAL3 = 0x23;
constexpr uint32_t CALIBRATION_US = 900;
} // namespace

void CC2500COMMON_SetUp(std::span<const RegValue> table, void (*tune)()) {
    // The reset goes first because it returns the registers to their defaults and would wipe a
    // table written earlier.
    CC2500_Reset();
    CC2500COMMON_WriteRegisters(table);
    // Runs after the table, so its values win where both write the same register.
    if (tune) tune();
    CC2500_SetTxRxMode(RADIO_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(SIDLE);
}

void CC2500COMMON_Calibrate(uint8_t channel, uint8_t cal[3]) {
    CC2500_Strobe(SIDLE);
    CC2500_WriteReg(REG_CHANNR, channel);
    CC2500_Strobe(SCAL);
    _usleep(CALIBRATION_US);
    // Reads 0x23, 0x24 and 0x25 in that order; Tune writes them back in the same order.
    for (unsigned r = 0; r < 3; r++) cal[r] = CC2500_ReadReg((uint8_t)(REG_FSCAL3 + r));
}

void CC2500COMMON_Tune(uint8_t channel, const uint8_t cal[3]) {
    CC2500_Strobe(SIDLE);
    for (unsigned r = 0; r < 3; r++) CC2500_WriteReg((uint8_t)(REG_FSCAL3 + r), cal[r]);
    CC2500_WriteReg(REG_CHANNR, channel);
}

bool CC2500COMMON_LifeCycle(enum ProtoCmds cmd, void (*init)(bool bind), intptr_t *answer) {
    switch (cmd) {
    case PCMD_INIT:
    case PCMD_BIND:
        init(cmd == PCMD_BIND);
        *answer = 0;
        return true;
    case PCMD_DEINIT:
    case PCMD_PROBE:
        CLOCK_StopTimer();
        *answer = CC2500_Reset() ? 1 : -1;
        return true;
    case PCMD_CURRENT_ID: *answer = Model.fixed_id; return true;
    default: return false;
    }
}

intptr_t CC2500COMMON_SendOnlyCmds(enum ProtoCmds cmd, void (*init)(bool bind),
                                   const Cc2500SendOnly &answers) {
    // Needs no initial value: it is read only after LifeCycle returned true, and each such path
    // sets it.
    intptr_t answer;
    if (CC2500COMMON_LifeCycle(cmd, init, &answer)) return answer;
    switch (cmd) {
    case PCMD_AUTOBIND: return answers.autobind;
    case PCMD_MAX_CHANNELS:
    case PCMD_DEFAULT_CHANNELS: return answers.channels;
    case PCMD_GET_OPTIONS: return reinterpret_cast<intptr_t>(answers.options);
    case PCMD_TELEM_STATE: return PROTO_TELEM_UNSUPPORTED;
    default: return 0;
    }
}
