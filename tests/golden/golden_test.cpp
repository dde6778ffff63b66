// The golden-screen suite: every cases/NAME.txt is a headless script run on
// the widget test page; the screen it leaves must equal cases/NAME.png
// exactly. A new case is a new script (scripts/update-golden makes its
// image, to be looked at before it is committed).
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

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(CASES))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenScreen : public testing::TestWithParam<std::string> {};

TEST_P(GoldenScreen, MatchesItsImage) {
    const std::string &name = GetParam();
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    std::string script = TEST_ReadFile((CASES / (name + ".txt")).string());
    RunResult r = TEST_RunBinaryHeadless(ZUVE_TESTPAGE_BINARY, dir.path(),
                                         script + "\nscreenshot " + dir.file("actual.png") + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(TEST_CompareWithGolden(dir.file("actual.png"), (CASES / (name + ".png")).string()),
              "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenScreen, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string> &p) { return p.param; });

} // namespace
