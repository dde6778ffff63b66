// The models, templates and layouts that ship: each reads without a line in
// error and writes back as the same text; and a trim moved in the running
// emulator is what changes in the saved model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/layout.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "mixer/model.h"
#include "support/files.h"
#include "support/virtual_target.h"

namespace fs = std::filesystem;

namespace {

const fs::path SHIPPED = fs::path(ZUVE_SOURCE_DIR) / "filesystem" / "zuve12";

class ShippedModels : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        TEST_CopyShippedConfig(dir_.path());
        in_ = std::make_unique<ChangeDir>(config_.string());
        CONFIG_LoadTx();
    }

    std::string file(const std::string &name) const {
        return TEST_ReadFile((config_ / name).string());
    }
    void put(const std::string &name, const std::string &text) const {
        dir_.write("filesystem/zuve12/" + name, text);
    }

    bool reads_cleanly(const fs::path &path) {
        put("template/check.ini", file(path.string()));
        return CONFIG_ReadTemplate("check.ini");
    }

    // What the writer makes of a model without a file and without a layout.
    std::string empty_model() {
        fs::remove(config_ / "layout" / "default.ini");
        fs::remove(config_ / "models" / "model9.ini");
        CONFIG_ReadModel(9);
        CONFIG_WriteModel(9);
        return file("models/model9.ini");
    }

    TempDir dir_;
    fs::path config_ = fs::path(dir_.path()) / "filesystem" / "zuve12";
    std::unique_ptr<ChangeDir> in_;
};

std::vector<fs::path> shipped(const char *dir) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(SHIPPED / dir))
        if (entry.path().extension() == ".ini")
            files.push_back(fs::path(dir) / entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

int model_number(const fs::path &path) {
    std::string stem = path.stem().string();
    return stem == "default" ? 0 : std::stoi(stem.substr(5));
}

TEST_F(ShippedModels, EveryModelReadsCleanlyAndWritesBackTheSameText) {
    std::vector<fs::path> models = shipped("models");
    ASSERT_GE(models.size(), 5u);
    for (const fs::path &path : models) {
        SCOPED_TRACE(path.string());
        std::string original = file(path.string());
        EXPECT_TRUE(reads_cleanly(path));
        int n = model_number(path);
        CONFIG_ReadModel(n);
        EXPECT_FALSE(CONFIG_IsModelChanged());
        ASSERT_EQ(CONFIG_WriteModel(n), 1);
        EXPECT_EQ(file(path.string()), original);
    }
}

// The switch groups a model's file uses: "HOLD" of "safetysw=HOLD1", "ELE
// DR" of "switch=!ELE DR0", "GEAR" of a timer's "src=GEAR1".
std::vector<std::string> used_switches(const std::string &model) {
    std::vector<std::string> used;
    std::istringstream lines(model);
    std::string line;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key != "switch" && key != "safetysw" && key != "src") continue;
        if (!value.empty() && value[0] == '!') value.erase(0, 1);
        if (value.size() < 2 || !isdigit((unsigned char)value.back())) continue;
        value.pop_back();
        used.push_back(value);
    }
    return used;
}

// The toggles of a shipped model's main page show switches the model uses,
// and those it flies with first: the glider's motor cut, the helicopter's
// throttle hold and gyro gain.
TEST_F(ShippedModels, EveryToggleShowsASwitchTheModelUses) {
    const std::map<std::string, std::vector<std::string>> must_show = {
        {"models/model2.ini", {"HOLD"}},
        {"models/model3.ini", {"HOLD", "MIX"}},
    };
    for (const fs::path &path : shipped("models")) {
        SCOPED_TRACE(path.string());
        std::string model = file(path.string());
        std::vector<std::string> used = used_switches(model), toggles;
        std::istringstream lines(model);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("Toggle=", 0) == 0) toggles.push_back(line.substr(line.rfind(',') + 1));
        for (const std::string &t : toggles)
            EXPECT_NE(std::find(used.begin(), used.end(), t), used.end())
                << "a toggle for " << t << ", which the model does not use";
        auto wanted = must_show.find(path.string());
        if (wanted == must_show.end()) continue;
        for (const std::string &w : wanted->second)
            EXPECT_NE(std::find(toggles.begin(), toggles.end(), w), toggles.end())
                << "no toggle for " << w;
    }
}

TEST_F(ShippedModels, TheFirstModelIsTheOneTheTransmitterStartsOn) {
    EXPECT_EQ(CONFIG_GetCurrentModel(), 1);
    CONFIG_ReadModel(1);
    EXPECT_STRNE(Model.name, "Model1");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
}

// A template is the mixer part of a model: over a model without one, it
// writes back as its own text, after its top-level lines (of which a
// template sets only the mixer mode and the model type, written when it is
// not a helicopter's).
TEST_F(ShippedModels, EveryTemplateReadsCleanlyAndWritesBackTheSameText) {
    std::vector<fs::path> templates = shipped("template");
    ASSERT_GE(templates.size(), 2u);
    std::string empty = empty_model();
    size_t body_at = empty.find("[datalog]");
    for (const fs::path &path : templates) {
        SCOPED_TRACE(path.string());
        std::string text = file(path.string());
        std::string body = text.substr(text.find('['));
        std::string top = empty.substr(0, body_at);
        if (text.find("\nmixermode=Standard\n") < text.find('['))
            top.replace(top.find("mixermode=Advanced"), 18, "mixermode=Standard");
        for (const char *type : {"type=plane\n", "type=multi\n"})
            if (text.find(std::string("\n") + type) < text.find('['))
                top.insert(top.find('\n', top.find("mixermode=")) + 1, type);
        fs::remove(config_ / "models" / "model9.ini");
        CONFIG_ReadModel(9);
        ASSERT_TRUE(CONFIG_ReadTemplate(path.filename().c_str()));
        CONFIG_WriteModel(9);
        EXPECT_EQ(file("models/model9.ini"), top + body + empty.substr(body_at));
    }
}

TEST_F(ShippedModels, EveryLayoutReadsCleanlyAndWritesBackTheSameText) {
    std::vector<fs::path> layouts = shipped("layout");
    ASSERT_GE(layouts.size(), 1u);
    for (const fs::path &path : layouts) {
        SCOPED_TRACE(path.string());
        std::string text = file(path.string());
        std::string empty = empty_model();
        put(path.string(), text);
        fs::remove(config_ / "models" / "model9.ini");
        CONFIG_ReadModel(9);
        ASSERT_EQ(CONFIG_ReadLayout(path.c_str()), 1);
        CONFIG_WriteModel(9);
        EXPECT_EQ(file("models/model9.ini"), empty.substr(0, empty.find("[gui-480x272]")) + text);
    }
}

TEST_F(ShippedModels, ANewModelTakesTheDefaultLayout) {
    CONFIG_ReadModel(9);
    EXPECT_FALSE(ELEM_IsEmpty(Model.layout.elem[0]));
    EXPECT_NE(Model.layout.quickpage[0], 0);
}

// A trim key held in the running emulator, then the power switch: the saved
// model is the shipped one with that trim's value added.
TEST(ShippedModelHeadless, AMovedTrimIsAllThatChangesInTheSavedModel) {
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());
    const std::string path = dir.file("filesystem/zuve12/models/model1.ini");
    std::string original = TEST_ReadFile(path);
    RunResult r = TEST_RunHeadless(dir.path(), "wait 500\nhold TRIMLV+ 700\nwait 200\npower\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string trim = "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n";
    size_t at = original.find(trim);
    ASSERT_NE(at, std::string::npos);
    std::string expected = original;
    // One press and one long-press repeat: 1 + 9 steps.
    expected.insert(at + trim.size(), "value=10,0,0,0,0,0\n");
    EXPECT_EQ(TEST_ReadFile(path), expected);
}

} // namespace
