#include "pages/pages.h"

#include "config/language.h"

namespace {

// By page number. The names are also the keys under which a model file
// stores its quick pages.
constexpr const char *page_names[PAGE_COUNT] = {
    _tr_noop("Main page"),
    _tr_noop("Mixer"),
    _tr_noop("Model setup"),
    _tr_noop("Timers"),
    _tr_noop("Telemetry config"),
    _tr_noop("Trims"),
    _tr_noop("Datalog"),
    _tr_noop("Main page config"),
    _tr_noop("Transmitter config"),
    _tr_noop("Telemetry monitor"),
    _tr_noop("Range Test"),
    _tr_noop("Channel monitor"),
    _tr_noop("Input monitor"),
    _tr_noop("Button monitor"),
    _tr_noop("Scanner"),
    _tr_noop("USB"),
    _tr_noop("Real Time Clock"),
    _tr_noop("Welcome"),
    _tr_noop("Set permanent timer"),
    _tr_noop("Model menu"),
    _tr_noop("Reverse"),
    _tr_noop("D/R & Exp"),
    _tr_noop("Subtrim"),
    _tr_noop("Travel adjust"),
    _tr_noop("Throttle curves"),
    _tr_noop("Pitch curves"),
    _tr_noop("Throttle hold"),
    _tr_noop("Gyro sense"),
    _tr_noop("Swash"),
    _tr_noop("Fail-safe"),
    _tr_noop("Switch assignment"),
};

} // namespace

const char *PAGE_GetName(unsigned page) {
    return page < PAGE_COUNT ? _tr(page_names[page]) : "";
}
