#include "pages/main_page.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config/layout.h"
#include "page_fixture.h"
#include "pages/page_objects.h"
#include "services/telemetry.h"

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

} // namespace
