/*
 * Holds the one installed host layer; using it before TARGET_Install aborts the process, except in
 * TARGET_SyncsFiles, which then answers yes.
 */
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

bool TARGET_SyncsFiles() {
    return !installed || !installed->skip_file_sync;
}

void TARGET_Exit(int code) {
    TARGET().exit(code);
    abort(); // a target's exit never comes back
}
