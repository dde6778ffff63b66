// One input read as a model file, then merged as a template and as a layout.
// Besides surviving, what the writer makes of the result must read without a
// line in error, and a model read from a written file must write the same
// text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "support/virtual_target.h"

namespace {

constexpr int MERGED = 1, WRITTEN = 2;

// The firmware reads its files relative to the working directory; the fuzzer
// keeps its corpus relative to its own, so each run goes there and back.
const char *work_dir() {
    static char dir[] = "/tmp/zuve12-model-fuzz-XXXXXX";
    static bool made = false;
    if (!made) {
        if (!mkdtemp(dir)) abort();
        for (const char *sub : {"/models", "/template", "/layout"})
            if (mkdir((std::string(dir) + sub).c_str(), 0755) != 0) abort();
        atexit([] { std::filesystem::remove_all(dir); });
        made = true;
    }
    return dir;
}

void write_input(const char *path, const uint8_t *data, size_t size) {
    FILE *fh = fopen(path, "wb");
    if (!fh) abort();
    if (size && fwrite(data, 1, size, fh) != size) abort();
    fclose(fh);
}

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
    char home[4096];
    if (!getcwd(home, sizeof(home)) || chdir(work_dir()) != 0) abort();
    TEST_InstallVirtualTarget(0);
    Transmitter = {};
    for (const char *path : {"models/model1.ini", "template/input.ini", "layout/input.ini"})
        write_input(path, data, size);

    CONFIG_ReadModel(MERGED);
    CONFIG_ReadTemplate("input.ini");
    CONFIG_ReadLayout("layout/input.ini");
    std::string merged = write_model();
    write_input("template/written.ini", (const uint8_t *)merged.data(), merged.size());
    if (!CONFIG_ReadTemplate("written.ini")) abort();

    CONFIG_ReadModel(WRITTEN);
    std::string once = write_model();
    CONFIG_ReadModel(WRITTEN);
    if (write_model() != once) abort();
    if (chdir(home) != 0) abort();
    return 0;
}
