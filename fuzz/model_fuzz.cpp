// One input read as a model file, then merged as a template and as a layout.
// Besides surviving, what the writer makes of the result must read without a
// line in error, a model read from a written file must write the same text
// again, and a file the reader could not use must survive a save.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

#include "config/language.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "support/virtual_target.h"

namespace {

constexpr int MERGED = 1, WRITTEN = 2;

std::string write_model() {
    if (!CONFIG_WriteModel(WRITTEN)) abort();
    return fuzz::read_file("models/model2.ini");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::InScratch in_scratch;
    TEST_InstallVirtualTarget(0);
    Transmitter = {};
    fuzz::write_file("models/model1.ini", data, size);
    fuzz::link_once("../models/model1.ini", "template/input.ini");
    fuzz::link_once("../models/model1.ini", "layout/input.ini");
    fuzz::link_once("../models/model2.ini", "template/written.ini");

    CONFIG_ReadModel(MERGED);
    CONFIG_ReadTemplate("input.ini");
    CONFIG_ReadLayout("layout/input.ini");
    // A file that gave nothing usable is never saved over.
    if (!CONFIG_SaveModelIfNeeded() &&
        fuzz::read_file("models/model1.ini") != std::string((const char *)data, size))
        abort();
    write_model();
    if (!CONFIG_ReadTemplate("written.ini")) abort();

    CONFIG_ReadModel(WRITTEN);
    std::string once = write_model();
    CONFIG_ReadModel(WRITTEN);
    if (write_model() != once) abort();
    return 0;
}
