#include "pages/main_page.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "config/layout.h"
#include "page_fixture.h"
#include "pages/page_objects.h"
#include "services/telemetry.h"
#include "support/files.h"

namespace {

constexpr uint16_t BOX_X = 100, BOX_Y = 80;

class MainPage : public PageScreen {
protected:
    void SetUp() override {
        PageScreen::SetUp();
        Telemetry = {};
        TELEMETRY_SetType(TELEM_DAVE);
        TELEMETRY_Restart();
    }
    // The main page again, with one small box of telemetry value n.
    void show_box(unsigned n) {
        LayoutElement &e = Model.layout.elem[0];
        e = {};
        e.type = ELEM_SMALLBOX;
        ELEM_SetPosition(e, BOX_X, BOX_Y);
        e.src = (uint8_t)(BOX_TELEM1 + n - 1);
        PAGE_MainInit(0);
        GUI_RefreshScreen();
    }
    GuiLabel &box() { return gui_objs.u.main.elem[0].box; }
    // The texts the box drew since the last call.
    std::vector<std::string> box_texts() {
        std::vector<std::string> found;
        const GuiBox &b = box().header.box;
        for (size_t i = texts_seen; i < TEST_DrawnTexts().size(); i++) {
            const DrawnText &t = TEST_DrawnTexts()[i];
            if (t.x >= b.x && t.x < b.x + b.width && t.y >= b.y && t.y < b.y + b.height)
                found.push_back(t.text);
        }
        texts_seen = TEST_DrawnTexts().size();
        return found;
    }
    static std::string value_text(unsigned n) {
        char buf[32];
        return TELEMETRY_GetValueStr(buf, sizeof(buf), n);
    }
    size_t texts_seen = 0;
};

TEST_F(MainPage, ATelemetryBoxIsRedrawnWhenItsValueChangesAndOnlyThen) {
    const unsigned n = 1;
    ASSERT_TRUE(TELEMETRY_StoreValue(n, 110));
    show_box(n);
    box_texts();

    ASSERT_TRUE(TELEMETRY_StoreValue(n, 125));
    PAGE_Event();
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&box().header));
    GUI_RefreshScreen();
    EXPECT_EQ(box_texts(), std::vector<std::string>{value_text(n)});
    EXPECT_NE(value_text(n), "");

    ASSERT_TRUE(TELEMETRY_StoreValue(n, 125)); // the same value again
    PAGE_Event();
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&box().header));
}

// The header's name box is 128 wide at x 176, with the power and battery
// read-outs beside it: a long name is cut there by whole characters (".."
// marks the cut); a short one is drawn whole. Run on the shipped fonts.
TEST(MainPageHeader, ALongModelNameIsCutToItsBox) {
    const struct {
        const char *name;
        bool cut;
    } cases[] = {
        {"Trainer", false},
        {"WWWWWWWWWWWWWWWWWWWWWWW", true},
        {"\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        dir.write("filesystem/zuve12/models/model1.ini", std::string("name=") + c.name + "\n");
        RunResult r = TEST_RunHeadless(dir.path(), "wait 4000\nprint texts\n");
        // The header's text at the name box's height that begins as the name.
        std::string drawn;
        std::istringstream out(r.out);
        for (std::string line; std::getline(out, line);) {
            int x = 0, y = 0, n = 0;
            if (std::sscanf(line.c_str(), "text %d %d \"%n", &x, &y, &n) < 2 || n == 0) continue;
            std::string text = line.substr((size_t)n, line.size() - (size_t)n - 1);
            if (y >= 8 && y < 32 && text.compare(0, 2, c.name, 2) == 0) drawn = text;
        }
        ASSERT_FALSE(drawn.empty()) << r.out;
        if (!c.cut) {
            EXPECT_EQ(drawn, c.name);
            continue;
        }
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(drawn.substr(drawn.size() - 2), "..");
        std::string kept = drawn.substr(0, drawn.size() - 2);
        EXPECT_EQ(std::string(c.name).compare(0, kept.size(), kept), 0);
        EXPECT_NE((unsigned char)kept.back() & 0xC0, 0xC0u); // no lead byte left of a cut character
    }
}

} // namespace
