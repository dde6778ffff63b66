// The window front end under a virtual X server: it starts, a stick key
// moves its read-out, the window can be captured, and the power key ends
// the process with code 0. Real time is unavoidable here; the test only
// waits for conditions, with generous limits, and asserts no timing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/headless/png_file.h"
#include "support/files.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto LIMIT = std::chrono::seconds(30);

template <typename Done> bool wait_until(Done done) {
    auto end = Clock::now() + LIMIT;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

Window find_emulator(Display *d) {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.width == 800 && a.height == 427 &&
            a.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

std::vector<uint8_t> capture_rgb(Display *d, Window w, int x, int y, int width, int height) {
    std::vector<uint8_t> rgb;
    XImage *img = XGetImage(d, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!img) return rgb;
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            unsigned long p = XGetPixel(img, col, row);
            rgb.push_back((uint8_t)((p & img->red_mask) >> 16));
            rgb.push_back((uint8_t)((p & img->green_mask) >> 8));
            rgb.push_back((uint8_t)(p & img->blue_mask));
        }
    XDestroyImage(img);
    return rgb;
}

void tap(Display *d, KeySym sym) {
    KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
}

TEST(Window, StartsMovesReadoutsAndPowersOff) {
    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d) << "no X display (run under xvfb-run)";
    TempDir dir;
    std::filesystem::create_directories(dir.file("filesystem/zuve12"));

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Without a sound device (as under the virtual server) nothing is printed.
        freopen(dir.file("out.txt").c_str(), "w", stdout);
        freopen(dir.file("err.txt").c_str(), "w", stderr);
        execl(ZUVE_BINARY, ZUVE_BINARY, "-C", dir.path().c_str(), (char *)nullptr);
        _exit(127);
    }
    Window w = 0;
    bool appeared = wait_until([&] { return (w = find_emulator(d)) != 0; });
    if (!appeared) kill(pid, SIGKILL);
    ASSERT_TRUE(appeared) << "the 800 x 427 window did not appear";

    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XWarpPointer(d, None, w, 0, 0, 0, 0, 700, 400);
    XSync(d, False);
    // Read-out text areas: input n of the first column at (570, 5 + 20 (n - 1)),
    // channel 1 at (530, 342). Once the sticks are at rest, the AUX2 knob
    // shows the same 0.00 % as channel 1.
    auto input_readout = [&](int n) { return capture_rgb(d, w, 572, 7 + 20 * (n - 1), 44, 11); };
    auto channel1 = [&] { return capture_rgb(d, w, 532, 344, 44, 11); };
    auto has_text = [](const std::vector<uint8_t> &rgb) {
        for (uint8_t v : rgb)
            if (v < 64) return true;
        return false;
    };
    EXPECT_TRUE(wait_until([&] {
        std::vector<uint8_t> knob = input_readout(5);
        return has_text(knob) && knob == channel1();
    })) << "the knobs never reached their rest position";
    std::vector<uint8_t> before = input_readout(3);
    tap(d, XK_e);
    EXPECT_TRUE(wait_until([&] { return input_readout(3) != before; }))
        << "the right stick's read-out did not move";
    EXPECT_NE(input_readout(3), channel1());

    std::vector<uint8_t> shot = capture_rgb(d, w, 0, 0, 800, 427);
    ASSERT_EQ(shot.size(), 800u * 427u * 3u);
    EXPECT_TRUE(IMAGE_WritePng("window_smoke.png", shot.data(), 800, 427));

    tap(d, XK_apostrophe);
    int status = -1;
    bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) kill(pid, SIGKILL);
    ASSERT_TRUE(ended) << "the power key did not end the process";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TEST_ReadFile(dir.file("out.txt")), "");
    EXPECT_EQ(TEST_ReadFile(dir.file("err.txt")), "");
    XCloseDisplay(d);
}

} // namespace
