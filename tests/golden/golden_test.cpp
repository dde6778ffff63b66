// The golden-screen suite: every cases/NAME.txt is a headless script run on
// the widget test page, every pages/NAME.txt one run on the firmware itself
// with the shipped configuration; the screen it leaves must equal NAME.png
// beside it exactly. A page script may start with "# model N" to open model
// N. A new case is a new script (scripts/update-golden makes its image, to
// be looked at before it is committed).
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/images.h"

namespace {

namespace fs = std::filesystem;

const fs::path CASES = fs::path(ZUVE_SOURCE_DIR) / "tests" / "golden" / "cases";
const fs::path PAGES = fs::path(ZUVE_SOURCE_DIR) / "tests" / "golden" / "pages";

std::vector<std::string> case_names(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenScreen : public testing::TestWithParam<std::string> {};

void run_case(const std::string &binary, const fs::path &folder, const std::string &name) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    std::string script = TEST_ReadFile((folder / (name + ".txt")).string());
    const std::string model = "# model ";
    if (script.compare(0, model.size(), model) == 0)
        dir.write("filesystem/zuve12/tx.ini",
                  "current_model=" + script.substr(model.size(), script.find('\n') - model.size()) +
                      "\n");
    RunResult r = TEST_RunBinaryHeadless(binary, dir.path(),
                                         script + "\nscreenshot " + dir.file("actual.png") + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(TEST_CompareWithGolden(dir.file("actual.png"), (folder / (name + ".png")).string()),
              "");
}

auto param_name = [](const testing::TestParamInfo<std::string> &p) { return p.param; };

TEST_P(GoldenScreen, MatchesItsImage) {
    run_case(ZUVE_TESTPAGE_BINARY, CASES, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenScreen, testing::ValuesIn(case_names(CASES)), param_name);

class GoldenPage : public testing::TestWithParam<std::string> {};

TEST_P(GoldenPage, MatchesItsImage) {
    run_case(ZUVE_BINARY, PAGES, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPage, testing::ValuesIn(case_names(PAGES)), param_name);

} // namespace
