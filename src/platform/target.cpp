#include "platform/target.h"

#include <cstdio>
#include <cstdlib>

static const Target *installed;

void TARGET_Install(const Target *target) {
    installed = target;
}

const Target &TARGET() {
    if (!installed) {
        fputs("no target layer installed\n", stderr);
        abort();
    }
    return *installed;
}
