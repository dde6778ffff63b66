/*
 * Reads hardware.ini into the global Transmitter and supplies the transmitter's identity bytes.
 * The INI reader calls hardware_handler for an entry; keys of the modules section go on to
 * modules_key, which splits off the module's name, and then to set_module_key, which stores the
 * value. These return 1 for an entry taken and 0 for one refused. MCU_InitModules belongs before
 * the load, because it clears the enable pins and replaces the amplifier bits that the file may
 * set.
 */
#include "config/hardware.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "platform/crc.h"
#include "platform/strings.h"

// The position is the module number, which indexes module_enable and module_config and picks the
// bit in module_has_pa.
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
        // One bit for each module: A7105, number 1, has 0x02. The other modules' bits stay as they
        // are.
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
    // Tested first, since its five letters would fail the length test below.
    if (strcasecmp(key, "force") == 0) {
        if (atoi(value)) Transmitter.hardware_flags |= TX_FORCE_MODULES;
        return 1;
    }
    // At least one character must follow the prefix and separator. In "enable-a7105" the name
    // starts at index 7.
    if (strlen(key) <= MODULE_KEY_PREFIX + 1) return 0;
    int module = module_number(key + MODULE_KEY_PREFIX + 1);
    if (module < 0) return 0;
    char prefix[MODULE_KEY_PREFIX + 1];
    // The buffer's size cuts the copy after six letters, leaving just "enable" or its like.
    strlcpy(prefix, key, sizeof(prefix));
    return set_module_key(prefix, module, value);
}

int hardware_handler(void *, const char *section, const char *key, const char *value) {
    if (!*section) {
        // Entries ahead of the first section header arrive with an empty section name; keys other
        // than txid are accepted there and ignored.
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

void MCU_InitModules() {
    memset(Transmitter.module_enable, 0, sizeof(Transmitter.module_enable));
    Transmitter.module_enable[0] = {0xBBBBBBBBu, 1u << 12};
    Transmitter.module_has_pa = 1 << 0;
}

// The pin is written only once the whole text has passed, so a refused text leaves the earlier pin
// in place.
int MCU_SetPin(mcu_pin *pin, const char *text) {
    static constexpr struct {
        char letter;
        uint32_t port;
    } ports[] = {{'A', 0xAAAAAAAAu}, {'B', 0xBBBBBBBBu}, {'C', 0xCCCCCCCCu},
                 {'D', 0xDDDDDDDDu}, {'E', 0xEEEEEEEEu}, {'G', 0xABCDEFABu}};
    if (strcasecmp(text, "None") == 0) {
        *pin = {0, 0};
        return 1;
    }
    char letter = (char)toupper((unsigned char)text[0]);
    // For these letters the hexadecimal number is stored as it is: "S1F" gives 0x1F, while "B12"
    // below gives the single bit 1 << 12, or 0x1000.
    if (letter == 'F' || letter == 'S') {
        char *end;
        unsigned long value = strtoul(text + 1, &end, 16);
        if (end == text + 1 || *end) return 0;
        *pin = {0xFFFFFFFFu, (uint32_t)value};
        return 1;
    }
    for (const auto &p : ports) {
        if (p.letter != letter) continue;
        const char *digits = text + 1;
        if (!*digits) return 0;
        unsigned n = 0;
        for (const char *c = digits; *c; c++) {
            if (!isdigit((unsigned char)*c)) return 0;
            n = n * 10 + (unsigned)(*c - '0');
            // Checking after each digit also keeps a long run of digits from overflowing n.
            if (n > 15) return 0;
        }
        *pin = {p.port, 1u << n};
        return 1;
    }
    return 0;
}

int MCU_SerialNumber(uint8_t *buffer, int length) {
    static constexpr uint8_t fixed_id[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
                                             0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    int n = length < 12 ? length : 12;
    if (n <= 0) return 0;
    uint8_t id[12];
    // A txid of 0 counts as none given and selects the fixed bytes. Otherwise its four bytes are
    // fed in, lowest first, and three 32-bit results fill the twelve bytes, again lowest byte
    // first.
    if (Transmitter.txid) {
        uint32_t state = 0x4d3ab5d0u;
        for (int i = 0; i < 4; i++) rand32_r(&state, (uint8_t)(Transmitter.txid >> (8 * i)));
        rand32_r(&state, 0);
        for (int v = 0; v < 3; v++) {
            uint32_t x = rand32_r(&state, 0);
            for (int b = 0; b < 4; b++) id[v * 4 + b] = (uint8_t)(x >> (8 * b));
        }
    } else {
        memcpy(id, fixed_id, sizeof(id));
    }
    // The full identity is built first, so a shorter request gets the leading bytes of the same
    // twelve.
    memcpy(buffer, id, (size_t)n);
    return n;
}
