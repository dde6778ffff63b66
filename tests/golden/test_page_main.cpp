// The emulator with the widget test page in place of the pages the firmware
// opens at start-up: this executable is linked with PAGE_Init wrapped, so
// the firmware's own start-up and the headless driver run the page. The
// page keys and the Welcome page are left out, so that the widget page
// stays whatever the keys do.
#include "golden/test_page.h"

// PAGE_Init() by its mangled name, as the linker's --wrap sees it.
extern "C" void __wrap__Z9PAGE_Initv();

void __wrap__Z9PAGE_Initv() {
    TEST_ShowWidgetPage();
}
