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

// A trim key as a user types it: Shift, the letter, both let go at once.
void tap_shifted(Display *d, KeySym sym) {
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_L), code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, shift, True, 0);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XTestFakeKeyEvent(d, shift, False, 0);
    XFlush(d);
}

// The first value of the trim's saved values.
int saved_trim(const std::string &model) {
    size_t at = model.find("[trim1]");
    at = at == std::string::npos ? at : model.find("value=", at);
    return at == std::string::npos ? 0 : atoi(model.c_str() + at + 6);
}

// The emulator window in dir, its output in dir/out.txt and dir/err.txt.
pid_t start_window(const TempDir &dir) {
    pid_t pid = fork();
    if (pid == 0) {
        // Without a sound device (as under the virtual server) nothing is printed.
        freopen(dir.file("out.txt").c_str(), "w", stdout);
        freopen(dir.file("err.txt").c_str(), "w", stderr);
        execl(ZUVE_BINARY, ZUVE_BINARY, "-C", dir.path().c_str(), (char *)nullptr);
        _exit(127);
    }
    return pid;
}

// The emulator's window once it is shown (the process is killed if it
// never is).
Window appeared(Display *d, pid_t pid) {
    Window w = 0;
    bool shown = wait_until([&] { return (w = find_emulator(d)) != 0; });
    if (!shown) kill(pid, SIGKILL);
    EXPECT_TRUE(shown) << "the 800 x 427 window did not appear";
    return w;
}

// The power key, then the process must end with code 0.
void power_off(Display *d, pid_t pid) {
    tap(d, XK_apostrophe);
    int status = -1;
    bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) kill(pid, SIGKILL);
    ASSERT_TRUE(ended) << "the power key did not end the process";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Window, StartsMovesReadoutsAndPowersOff) {
    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d) << "no X display (run under xvfb-run)";
    TempDir dir;
    TEST_CopyShippedConfig(dir.path());

    pid_t pid = start_window(dir);
    ASSERT_GE(pid, 0);
    Window w = appeared(d, pid);
    ASSERT_TRUE(w);

    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XWarpPointer(d, None, w, 0, 0, 0, 0, 700, 400);
    XSync(d, False);
    // Read-out text areas: input n of the first column at (570, 5 + 20 (n - 1)),
    // channel n of the first four at (530, 342 + 20 (n - 1)). Once the sticks
    // are at rest, the AUX2 knob shows the same 0.00 % as channel 2 (the
    // shipped first model's aileron).
    auto input_readout = [&](int n) { return capture_rgb(d, w, 572, 7 + 20 * (n - 1), 44, 11); };
    auto channel2 = [&] { return capture_rgb(d, w, 532, 364, 44, 11); };
    auto has_text = [](const std::vector<uint8_t> &rgb) {
        for (uint8_t v : rgb)
            if (v < 64) return true;
        return false;
    };
    EXPECT_TRUE(wait_until([&] {
        std::vector<uint8_t> knob = input_readout(5);
        return has_text(knob) && knob == channel2();
    })) << "the knobs never reached their rest position";
    std::vector<uint8_t> before = input_readout(3);
    tap(d, XK_e);
    EXPECT_TRUE(wait_until([&] { return input_readout(3) != before; }))
        << "the right stick's read-out did not move";

    // Trim taps at uneven moments, some right after a main-loop pass: each
    // one must reach the firmware, as the saved trim shows after power-off.
    constexpr int TAPS = 40;
    unsigned seed = 12345;
    for (int i = 0; i < TAPS; i++) {
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::milliseconds((seed >> 16) % 40));
        tap_shifted(d, XK_q);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<uint8_t> shot = capture_rgb(d, w, 0, 0, 800, 427);
    ASSERT_EQ(shot.size(), 800u * 427u * 3u);
    EXPECT_TRUE(IMAGE_WritePng("window_smoke.png", shot.data(), 800, 427));

    power_off(d, pid);
    EXPECT_EQ(saved_trim(TEST_ReadFile(dir.file("filesystem/zuve12/models/model1.ini"))), TAPS);
    EXPECT_EQ(TEST_ReadFile(dir.file("out.txt")), "");
    EXPECT_EQ(TEST_ReadFile(dir.file("err.txt")), "");
    XCloseDisplay(d);
}

// Without a configuration directory the window shows the USB logo (white
// inside its 300 x 135 box at (90, 69) of the screen), says once which
// directory it looked for, and writes nothing.
TEST(Window, MissingConfigurationDirectoryShowsTheUsbLogo) {
    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d) << "no X display (run under xvfb-run)";
    TempDir dir;
    pid_t pid = start_window(dir);
    ASSERT_GE(pid, 0);
    Window w = appeared(d, pid);
    ASSERT_TRUE(w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    constexpr int screen_y = (427 - 272) / 2;
    auto white_in_logo = [&] {
        std::vector<uint8_t> rgb = capture_rgb(d, w, 90, screen_y + 69, 300, 135);
        int white = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            white += rgb[i] > 240 && rgb[i + 1] > 240 && rgb[i + 2] > 240;
        return white;
    };
    EXPECT_TRUE(wait_until([&] { return white_in_logo() > 2000; })) << "no USB logo";
    power_off(d, pid);
    EXPECT_EQ(TEST_ReadFile(dir.file("err.txt")),
              dir.path() + "/filesystem/zuve12: no configuration directory (No such file or "
                           "directory); showing the USB screen\n");
    EXPECT_EQ(TEST_ListDir(dir.path()), (std::vector<std::string>{"err.txt", "out.txt"}));
    XCloseDisplay(d);
}

} // namespace
