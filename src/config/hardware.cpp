#include "config/hardware.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "platform/misc.h"

const char *const MODULE_NAME[NUM_TX_MODULES] = {"CYRF6936", "A7105", "CC2500", "NRF24l01",
                                                 "MultiMod"};

namespace {

constexpr int MULTIMOD_MODULE = 4;
constexpr size_t MODULE_KEY_PREFIX = 6; // "enable", "has_pa", "config"

int module_number(const char *name) {
    for (int i = 0; i < NUM_TX_MODULES; i++)
        if (strcasecmp(name, MODULE_NAME[i]) == 0) return i;
    return -1;
}

int set_module_key(const char *prefix, int module, const char *value) {
    if (strcasecmp(prefix, "enable") == 0) {
        int ok = MCU_SetPin(&Transmitter.module_enable[module], value);
        // This target has no switch board: its pin is kept but reported.
        return ok && module != MULTIMOD_MODULE;
    }
    if (strcasecmp(prefix, "has_pa") == 0) {
        uint8_t bit = (uint8_t)(1 << module);
        if (atoi(value))
            Transmitter.module_has_pa |= bit;
        else
            Transmitter.module_has_pa &= (uint8_t)~bit;
        return 1;
    }
    if (strcasecmp(prefix, "config") == 0) {
        Transmitter.module_config[module] = (uint8_t)strtoul(value, nullptr, 16);
        return 1;
    }
    return 0;
}

// "enable-a7105" and its kind: a six-letter prefix, one separator, a name.
int modules_key(const char *key, const char *value) {
    if (strcasecmp(key, "force") == 0) {
        if (atoi(value)) Transmitter.hardware_flags |= TX_FORCE_MODULES;
        return 1;
    }
    if (strlen(key) <= MODULE_KEY_PREFIX + 1) return 0;
    int module = module_number(key + MODULE_KEY_PREFIX + 1);
    if (module < 0) return 0;
    char prefix[MODULE_KEY_PREFIX + 1];
    strlcpy(prefix, key, sizeof(prefix));
    return set_module_key(prefix, module, value);
}

int hardware_handler(void *, const char *section, const char *key, const char *value) {
    if (!*section) {
        if (strcasecmp(key, "txid") == 0) Transmitter.txid = (uint32_t)strtoul(value, nullptr, 16);
        return 1;
    }
    if (strcasecmp(section, "modules") == 0) return modules_key(key, value);
    return 0;
}

} // namespace

int CONFIG_LoadHardware() {
    return CONFIG_IniParse("hardware.ini", hardware_handler, nullptr);
}
