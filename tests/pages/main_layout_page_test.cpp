// The layout editor through the emulator: each case a script of edits on a
// small layout, then the window's close with saving; the model file's
// layout section must read as given.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>

#include "support/files.h"

namespace {

// Each case starts from these four elements, and the numbers after a name begin with its x and y.
// The expected sections below differ from this one just where the edit does.
const char MODEL[] = "name=Fixture\n"
                     "[gui-480x272]\n"
                     "Big-box=8,40,Timer1\n"
                     "Small-box=359,40,Ch1\n"
                     "Toggle=359,176,5,6,7,FMODE\n"
                     "V-trim=136,48,1\n";

// After the Welcome page: the model menu's icon, then Left from its first
// page opens the editor.
const char OPEN_EDITOR[] = "wait 4000\n"
                           "touch 48 15\nwait 100\nuntouch\nwait 300\n"
                           "press Left\nwait 100\nrelease Left\nwait 300\n";

std::string tap(int x, int y) {
    // The wait between touch and release gives the emulated program time to notice the touch, and
    // the one after it time to react before the next command.
    return "touch " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 100\nuntouch\nwait 300\n";
}
std::string key(const char *name) {
    return std::string("press ") + name + "\nwait 100\nrelease " + name + "\nwait 200\n";
}

// Returns the lines of the layout section without its header and without blank lines, each ended
// by a newline. A file that lacks the section gives an empty string.
std::string layout_section(const std::string &file) {
    std::istringstream in(file);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        // Any section header decides anew, so the lines of a following section are left out.
        if (!line.empty() && line[0] == '[')
            inside = line == "[gui-480x272]";
        else if (inside && !line.empty())
            out += line + "\n";
    }
    return out;
}

struct Edit {
    const char *what;
    std::string script;
    std::string section;
};

TEST(LayoutEditor, EditsReachTheModelFile) {
    // The points lie inside the boxes at 8,40 and 359,40, so the taps choose those elements.
    const std::string timer1 = tap(60, 60), ch1 = tap(400, 50), enter = key("Enter");
    // One arrow key moves the chosen element by one pixel: two Right and one Down take 8,40 to
    // 10,41. Nine Up from y 40 would reach 31, but the box stops at 32. An added element goes to
    // the end of the section and is chosen at once, so Right takes it from 183 to 184 and leaves
    // Timer1 where it was.
    const Edit edits[] = {
        {"nothing", "",
         "Big-box=8,40,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"move right twice and down once", timer1 + key("Right") + key("Right") + key("Down"),
         "Big-box=10,41,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"the X selector moves across, the Y selector down the screen",
         timer1 + tap(170, 15) + tap(170, 15) + tap(205, 15),
         "Big-box=10,39,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"up stops below the header",
         timer1 + key("Up") + key("Up") + key("Up") + key("Up") + key("Up") + key("Up") +
             key("Up") + key("Up") + key("Up") + key("Exit") + key("Up"),
         "Big-box=8,32,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"delete the first box", timer1 + enter + tap(262, 66),
         "Small-box=359,40,Ch1\nToggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"next source of the second box", ch1 + enter + tap(218, 86),
         "Big-box=8,40,Timer1\nSmall-box=359,40,Ch2\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"add a small box", tap(48, 15) + tap(336, 68),
         "Big-box=8,40,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\nSmall-box=183,140,None\n"},
        {"the element tapped last is the one moved", timer1 + ch1 + key("Right"),
         "Big-box=8,40,Timer1\nSmall-box=360,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\n"},
        {"an element added while another is chosen is the one moved",
         timer1 + tap(48, 15) + tap(336, 68) + key("Right"),
         "Big-box=8,40,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\nSmall-box=184,140,None\n"},
        {"first quick page", tap(48, 15) + tap(368, 118) + tap(238, 230),
         "Big-box=8,40,Timer1\nSmall-box=359,40,Ch1\n"
         "Toggle=359,176,5,6,7,FMODE\nV-trim=136,48,1\nquickpage1=Mixer\n"},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        // A directory for each case, since the run saves its edits into the model file.
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        // Written after the copy, which would otherwise put the shipped model back in its place.
        dir.write("filesystem/zuve12/models/model1.ini", MODEL);
        RunResult r =
            TEST_RunHeadless(dir.path(), std::string(OPEN_EDITOR) + e.script + "close save\n");
        // A failed run ends the whole test, as its model file would say nothing about the edit;
        // the error output is shown with it.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Compares the complete section, so an edit that disturbs another element or the order
        // fails too.
        EXPECT_EQ(layout_section(TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini"))),
                  e.section);
    }
}

// Random-input runs that went from the toggle chooser back to keys the
// editor takes: its element boxes were moved through the chooser's objects
// (which share their memory), and the chooser then drew or walked garbage.
TEST(LayoutEditor, KeysAfterTheToggleChooserLeaveItsObjectsAlone) {
    // Both scripts run even if the first one fails, because the checks below do not end the test.
    for (std::string_view name : {"editor_after_chooser_move", "editor_after_chooser_draw"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        TEST_CopyShippedConfig(dir.path());
        std::string script = TEST_ReadFile(std::string(ZUVE_SOURCE_DIR) + "/tests/pages/fixtures/" +
                                           std::string(name) + ".txt");
        // OPEN_EDITOR is not put in front: the recorded script has to reach the editor by itself,
        // on the shipped model.
        RunResult r = TEST_RunHeadless(dir.path(), script + "close save\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // A run can end with exit code 0 and still have reported an error, so the error output
        // must be empty as well.
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
