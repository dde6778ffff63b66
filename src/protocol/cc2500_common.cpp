#include "protocol/cc2500_common.h"

#include "mixer/model.h"
#include "platform/clock.h"
#include "protocol/chips/cc2500.h"

void CC2500COMMON_WriteRegisters(std::span<const RegValue> table) {
    for (const RegValue &rv : table) CC2500_WriteReg(rv.reg, rv.value);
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
