// The golden-screen suite: every script of a case folder is run by that
// folder's build of the emulator; the screen it leaves must equal the PNG
// beside it exactly. cases/ runs on the widget test page, lists/ on the
// lists-and-dialogs screen, firmware/ on the emulator as shipped (a script
// there may start with "# model N" to open model N). A new case is a new
// script (scripts/update-golden makes its image, to be looked at before it
// is committed).
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/images.h"

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN = fs::path(ZUVE_SOURCE_DIR) / "tests" / "golden";

struct Folder {
    const char *name;
    const char *binary;
};
constexpr Folder FOLDERS[] = {
    {"cases", ZUVE_TESTPAGE_BINARY},
    {"lists", ZUVE_LISTPAGE_BINARY},
    {"firmware", ZUVE_BINARY},
};

struct Case {
    const Folder *folder;
    std::string name;
};

// The test list shows a case as its script's path, not as raw bytes.
void PrintTo(const Case &c, std::ostream *out) {
    *out << c.folder->name << "/" << c.name << ".txt";
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Folder &f : FOLDERS) {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(GOLDEN / f.name))
            if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        for (const std::string &n : names) cases.push_back({&f, n});
    }
    return cases;
}

class GoldenScreen : public testing::TestWithParam<Case> {};

TEST_P(GoldenScreen, MatchesItsImage) {
    const Case &c = GetParam();
    const fs::path base = GOLDEN / c.folder->name / c.name;
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    std::string script = TEST_ReadFile(base.string() + ".txt");
    const std::string model = "# model ";
    if (script.compare(0, model.size(), model) == 0)
        dir.write("filesystem/zuve12/tx.ini",
                  "current_model=" + script.substr(model.size(), script.find('\n') - model.size()) +
                      "\n");
    RunResult r = TEST_RunBinaryHeadless(c.folder->binary, dir.path(),
                                         script + "\nscreenshot " + dir.file("actual.png") + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(TEST_CompareWithGolden(dir.file("actual.png"), base.string() + ".png"), "");
}

// The widget page's cases keep their plain names.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenScreen, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case> &p) {
                             const std::string folder = p.param.folder->name;
                             return folder == "cases" ? p.param.name : folder + "_" + p.param.name;
                         });

} // namespace
