// Stand-ins for operations the start-up and main loop call before the
// modules that own them exist. Each does nothing or gives the neutral
// answer; each group goes away when its module is written.
#include "config/tx.h"
#include "controls/buttons.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "mixer/trim.h"
#include "protocol/protocol.h"
#include "services/timer.h"

// pages: the telemetry monitor as a sub-screen of another page. Until it
// exists, the page that asked comes straight back.
void PAGE_TelemtestModal(void (*return_page)(int), int arg) {
    return_page(arg);
}
void PAGE_TelemtestEvent() {}
