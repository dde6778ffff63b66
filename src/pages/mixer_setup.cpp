#include "pages/mixer_page.h"
#include "pages/page_objects.h"
#include "pages/pages.h"

void MIXPAGE_OpenSetup(unsigned) {}
void MIXPAGE_SetupEvent() {}
