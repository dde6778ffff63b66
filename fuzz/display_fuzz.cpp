// One input read as the display style file. Besides surviving, a second
// read of the same file must give the same style, and every font it names
// must be selectable (or refused) without harm.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"

#include "config/display.h"
#include "graphics/lcd_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::quiet_host();
    fuzz::InScratch in_scratch;
    memset(FontNames, 0, sizeof(FontNames));
    fuzz::write_file("media/config.ini", data, size);
    CONFIG_ResetDisplayFile();
    CONFIG_ReadDisplay();
    static unsigned char first[sizeof(Display)];
    memcpy(first, &Display, sizeof(Display));
    CONFIG_ReadDisplay();
    if (memcmp(first, &Display, sizeof(Display)) != 0) abort();
    for (const LabelStyle &label : Display.font) LCD_SetFont(label.font);
    LCD_SetFont(Display.keyboard.font);
    LCD_SetFont(Display.listbox.font);
    LCD_SetFont(0);
    return 0;
}
