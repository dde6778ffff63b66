#pragma once
// A configuration directory of its own for model file tests, with the
// transmitter, the translation and the model back at their start state.
#include <gtest/gtest.h>

#include <string>

#include "config/language.h"
#include "config/model_file.h"
#include "config/tx.h"
#include "mixer/model.h"
#include "services/telemetry.h"
#include "support/files.h"
#include "support/virtual_target.h"

class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEST_InstallVirtualTarget();
        Transmitter = {};
        Transmitter.mode = 2;
        Telemetry = {};
        CONFIG_ReadLang(0);
        MIXER_ClearModel();
        for (const char *dir : {"models", "template", "layout"})
            dir_.write(std::string(dir) + "/.keep", "");
    }

    void write(const std::string &name, const std::string &text) const { dir_.write(name, text); }
    std::string read(const std::string &name) const { return TEST_ReadFile(dir_.file(name)); }

    // The file of model 1 as the reader leaves it and the writer writes it.
    std::string roundtrip(const std::string &text) {
        write("models/model1.ini", text);
        CONFIG_ReadModel(1);
        EXPECT_EQ(CONFIG_WriteModel(1), 1);
        return read("models/model1.ini");
    }

    // Whether every line of text is accepted by the model reader: read as
    // a template, which fails on any line in error.
    bool reads_cleanly(const std::string &text) {
        write("template/check.ini", text);
        return CONFIG_ReadTemplate("check.ini");
    }

    TempDir dir_;
    ChangeDir in_{dir_.path()};
};
