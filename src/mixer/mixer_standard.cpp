#include "mixer/mixer_standard.h"

#include "config/language.h"

const char *STDMIXER_ModeName(unsigned mode) {
    return mode ? _tr("Standard") : _tr("Advanced");
}
