// One input read as a model file, then merged as a template and as a layout.
// Besides surviving, what the writer makes of the result must read without a
// line in error, and a model read from a written file must write the same
// text again.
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

std::string read_text(const char *path) {
    std::string text;
    FILE *fh = fopen(path, "rb");
    if (!fh) abort();
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof(buf), fh)) text.append(buf, n);
    fclose(fh);
    return text;
}

std::string write_model() {
    if (!CONFIG_WriteModel(WRITTEN)) abort();
    return read_text("models/model2.ini");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::InScratch in_scratch;
    TEST_InstallVirtualTarget(0);
    Transmitter = {};
    for (const char *path : {"models/model1.ini", "template/input.ini", "layout/input.ini"})
        fuzz::write_file(path, data, size);

    CONFIG_ReadModel(MERGED);
    CONFIG_ReadTemplate("input.ini");
    CONFIG_ReadLayout("layout/input.ini");
    std::string merged = write_model();
    fuzz::write_file("template/written.ini", (const uint8_t *)merged.data(), merged.size());
    if (!CONFIG_ReadTemplate("written.ini")) abort();

    CONFIG_ReadModel(WRITTEN);
    std::string once = write_model();
    CONFIG_ReadModel(WRITTEN);
    if (write_model() != once) abort();
    return 0;
}
