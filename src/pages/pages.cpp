#include "pages/pages.h"

#include "config/language.h"

namespace {

// By page number. The names are also the keys under which a model file
// stores its quick pages.
constexpr const char *page_names[PAGE_COUNT] = {
    "Main page",
    "Mixer",
    "Model setup",
    "Timers",
    "Telemetry config",
    "Trims",
    "Datalog",
    "Main page config",
    "Transmitter config",
    "Telemetry monitor",
    "Range Test",
    "Channel monitor",
    "Input monitor",
    "Button monitor",
    "Scanner",
    "USB",
    "Real Time Clock",
    "Welcome",
    "Set permanent timer",
    "Model menu",
    "Reverse",
    "D/R & Exp",
    "Subtrim",
    "Travel adjust",
    "Throttle curves",
    "Pitch curves",
    "Throttle hold",
    "Gyro sense",
    "Swash",
    "Fail-safe",
    "Switch assignment",
};

} // namespace

const char *PAGE_GetName(unsigned page) {
    return page < PAGE_COUNT ? _tr(page_names[page]) : "";
}
