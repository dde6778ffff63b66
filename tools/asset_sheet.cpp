// Draws every shipped image and a sample of every shipped font through the
// firmware's own readers onto screen-sized pages, written as PNG files:
//
//   asset_sheet CONFIG_DIR OUT_DIR [ZOOM]
//
// CONFIG_DIR is a configuration directory (filesystem/zuve12). ZOOM (1 to 4)
// enlarges the pages for a closer look.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/lcd_gfx.h"
#include "graphics/lcd_string.h"
#include "platform/headless/png_file.h"
#include "platform/lcd.h"
#include "platform/target.h"

namespace {

// Renders seven pages one after another into the shared lcd.image and saves each as a PNG before
// the next is drawn. main first makes the output path absolute, enters the configuration directory
// so that the relative image paths resolve, and installs a target with do-nothing hooks. The
// tables supply the pages with files, cell sizes and sample texts. The text helpers set font and
// colour on every call, since that state carries over between drawing calls. A failed PNG write
// ends the run at once.
struct Icon {
    const char *path;
    int w, h; // one cell
};

constexpr Icon HEADER_ICONS[] = {
    {"media/exit.bmp", 32, 31},     {"media/options.bmp", 32, 31},  {"media/modelico.bmp", 32, 31},
    {"media/prevpage.bmp", 32, 31}, {"media/nextpage.bmp", 32, 31}, {"media/chansico.bmp", 32, 31},
    {"media/orderico.bmp", 32, 31}, {"media/lay_add.bmp", 32, 31},  {"media/lay_cfg.bmp", 32, 31},
};
// Each file is read as two cells, the normal one on top and the pressed one b.h pixels below it.
constexpr Icon BUTTONS[] = {
    {"media/btn96_24.bmp", 96, 24}, {"media/btn48_24.bmp", 48, 24}, {"media/btn96_16.bmp", 96, 16},
    {"media/btn64_16.bmp", 64, 16}, {"media/btn48_16.bmp", 48, 16}, {"media/btn32_16.bmp", 32, 16},
};
// Indexed in step with BUTTONS, so a new button needs a text at the same position.
constexpr const char *BUTTON_TEXT[] = {"Cancel", "Ok", "Move Up", "Reset", "Add", "Set"};
constexpr Icon SPINS[] = {
    {"media/spin192.bmp", 192, 16}, {"media/spin96.bmp", 96, 16},  {"media/spinp96.bmp", 96, 16},
    {"media/spin64.bmp", 64, 16},   {"media/spinp64.bmp", 64, 16}, {"media/spin32.bmp", 32, 16},
    {"media/spinp32.bmp", 32, 16},
};
// The order matters: menu_page draws index 5 pressed and its caption names that entry.
constexpr const char *MENU_ICONS[] = {
    "mnumodel", "mnurvrse", "mnusubtr", "mnutradj", "mnuswash", "mnuexpdr",
    "mnuthrcv", "mnupitcv", "mnugyro",  "mnutrim",  "mnuswtch", "mnuthrhd",
    "mnufail",  "mnutimer", "mnutelem", "mnulog",   "mnucfg",
};
constexpr const char *TOGGLES[] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp"};
constexpr const char *PICTURES[] = {
    "modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp", "modelico/glider.bmp",
    "modelico/car.bmp",  "modelico/boat.bmp",  "media/noicon.bmp"};
// name is the font name looked up by FONT_GetFromString, not just a label.
struct FontSample {
    const char *name, *text;
};
constexpr FontSample FONTS[] = {
    {"normal", "normal: Model setup  Ch5 100%  Привет  Größe"},
    {"bold", "bold: Transmitter config  Ёлка Ärger"},
    {"narrow", "narrow: Throttle curve  Idle Up 1  Шаг винта"},
    {"small", "small: Channel monitor  AIL ELE THR RUD  Français"},
    {"tiny", "tiny: riv_ozad12-i5.0.0  -100 0 +100  Тест"},
    {"large", "large: Model 1  12:34  Модель"},
    {"big", "big: 01:23.4  11.8V"},
};

constexpr uint16_t TEXT = 0xEF7D, DIM = 0x9CF3;

std::string out_dir;
int zoom = 1;

// These stand in for the target's hooks, so calls made through them while drawing have no effect.
void nothing() {}
void no_events(bool) {}
void no_text(int, int, const char *) {}

// Enlarges by repeating pixels: at zoom 2, output pixel (5, 3) copies screen pixel (2, 1). Both
// images hold three bytes per pixel, row after row without padding.
void write_page(const char *name) {
    std::vector<uint8_t> big((size_t)LCD_WIDTH * zoom * LCD_HEIGHT * zoom * 3);
    for (int y = 0; y < LCD_HEIGHT * zoom; y++)
        for (int x = 0; x < LCD_WIDTH * zoom; x++)
            for (int k = 0; k < 3; k++)
                big[((size_t)y * LCD_WIDTH * zoom + x) * 3 + k] =
                    lcd.image[((y / zoom) * LCD_WIDTH + x / zoom) * 3 + k];
    std::string path = out_dir + "/" + name + ".png";
    if (!IMAGE_WritePng(path.c_str(), big.data(), LCD_WIDTH * zoom, LCD_HEIGHT * zoom)) {
        fprintf(stderr, "asset_sheet: cannot write %s\n", path.c_str());
        exit(1);
    }
    printf("%s\n", path.c_str());
}

void background() {
    LCD_DrawImageFromFile(0, 0, "media/zuve12.bmp");
}

void caption(int x, int y, const char *text) {
    LCD_SetFont(FONT_GetFromString("tiny"));
    LCD_SetFontColor(DIM);
    LCD_PrintStringXY(x, y, text);
}

void label(int x, int y, const char *font, uint16_t color, const char *text) {
    LCD_SetFont(FONT_GetFromString(font));
    LCD_SetFontColor(color);
    LCD_PrintStringXY(x, y, text);
}

// The font has to be set before measuring, because the dimensions depend on it. A text 40 wide in
// a 96-wide cell starts 28 pixels in; one wider than the cell gets a negative offset and sticks
// out equally on both sides. The text sits one pixel below the exact vertical centre.
void centred(int x, int y, int w, int h, const char *font, const char *text) {
    LCD_SetFont(FONT_GetFromString(font));
    uint16_t tw, th;
    LCD_GetStringDimensions(text, &tw, &th);
    LCD_SetFontColor(TEXT);
    LCD_PrintStringXY(x + (w - tw) / 2, y + (h - th) / 2 + 1, text);
}

// Header icons, buttons, selectors, arrows and status strips, each in its
// normal and pressed cell.
void widgets_page() {
    background();
    caption(4, 34, "header icons: normal / pressed");
    int x = 4;
    // Nine icons at a step of 36 end at x = 324, clear of the power strip at 336.
    for (const Icon &i : HEADER_ICONS) {
        LCD_DrawWindowedImageFromFile(x, 0, i.path, i.w, i.h, 0, 0);
        LCD_DrawWindowedImageFromFile(x, 46, i.path, i.w, i.h, 0, i.h);
        x += 36;
    }
    // Picks the last of the strip's eight cells, the highest power step.
    LCD_DrawWindowedImageFromFile(336, 4, "media/txpower.bmp", 48, 24, 48 * 7, 0);
    LCD_DrawImageFromFile(390, 5, "media/bat.bmp");
    caption(4, 82, "buttons");
    x = 4;
    for (size_t n = 0; n < std::size(BUTTONS); n++) {
        const Icon &b = BUTTONS[n];
        for (int row = 0; row < 2; row++) {
            LCD_DrawWindowedImageFromFile(x, 94 + row * 28, b.path, b.w, b.h, 0, row * b.h);
            centred(x, 94 + row * 28, b.w, b.h, "normal", BUTTON_TEXT[n]);
        }
        x += b.w + 6;
    }
    caption(4, 150, "value selectors and arrows");
    int y = 162;
    x = 4;
    for (const Icon &s : SPINS) {
        // The 32 is the room for the two 16-pixel arrows. Wrapping is decided before anything is
        // drawn, so a selector and its arrows stay on one row.
        if (x + s.w + 32 > LCD_WIDTH) x = 4, y += 20;
        LCD_DrawWindowedImageFromFile(x, y, "media/arrows16.bmp", 16, 16, 48, 0);
        LCD_DrawImageFromFile(x + 16, y, s.path);
        LCD_DrawWindowedImageFromFile(x + 16 + s.w, y, "media/arrows16.bmp", 16, 16, 32, 0);
        centred(x + 16, y, s.w, s.h, "normal", s.w >= 64 ? "Normal" : "25");
        // The arrows take 32 of these 40 pixels, leaving a gap of 8.
        x += s.w + 40;
    }
    // y is still at the last selector row here, so whatever follows moves down if the selectors
    // wrap onto more rows.
    y += 24;
    // The two rows of the arrow image are placed side by side: the first group ends at x = 80 and
    // the second starts at 94.
    for (int row = 0; row < 2; row++)
        for (int a = 0; a < 4; a++)
            LCD_DrawWindowedImageFromFile(4 + a * 20 + row * 90, y, "media/arrows16.bmp", 16, 16,
                                          a * 16, row * 16);
    caption(4, y + 24, "transmit power, 100uW to 150mW");
    for (int p = 0; p < 8; p++)
        LCD_DrawWindowedImageFromFile(4 + p * 52, y + 36, "media/txpower.bmp", 48, 24, 48 * p, 0);
    write_page("widgets");
}

void menu_page() {
    background();
    for (int i = 0; i < (int)std::size(MENU_ICONS); i++) {
        std::string path = std::string("media/") + MENU_ICONS[i] + ".bmp";
        // Five icons a row: index 5 opens the second row at (92, 99) and is taken from the pressed
        // cell, 47 pixels down in its file.
        LCD_DrawWindowedImageFromFile(92 + 60 * (i % 5), 40 + 59 * (i / 5), path.c_str(), 48, 47, 0,
                                      i == 5 ? 47 : 0);
    }
    caption(4, 260, "model menu (D/R & Exp shown pressed)");
    write_page("model_menu");
}

void toggles_page() {
    background();
    // Runs on across the files, so the icons form one continuous grid of 11 a row.
    int n = 0;
    for (const char *file : TOGGLES) {
        uint16_t w, h;
        // A file whose size cannot be read is passed over without a message, and the icons of
        // later files move up into its place.
        if (!LCD_ImageDimensions(file, &w, &h)) continue;
        // Only whole 32-pixel cells count: a file 100 pixels wide gives three icons.
        for (int i = 0; i < w / 32; i++, n++)
            LCD_DrawWindowedImageFromFile(8 + 40 * (n % 11), 40 + 40 * (n / 11), file, 32, 31,
                                          32 * i, 0);
    }
    caption(4, 260, "toggle icons, files 0 to 2 in order");
    write_page("toggles");
}

void pictures_page() {
    background();
    // Four pictures a row: index 5 lands at (124, 152).
    for (int i = 0; i < (int)std::size(PICTURES); i++)
        LCD_DrawImageFromFile(8 + 116 * (i % 4), 36 + 116 * (i / 4), PICTURES[i]);
    caption(4, 260, "model pictures and the missing-picture image");
    write_page("pictures");
}

void splash_page() {
    background();
    uint16_t w, h;
    if (LCD_ImageDimensions("media/splash.bmp", &w, &h))
        LCD_DrawImageFromFile((LCD_WIDTH - w) / 2, (LCD_HEIGHT - h) / 2, "media/splash.bmp");
    label((LCD_WIDTH - w) / 2, h / 2 + 141, "tiny", DIM, "riv_ozad12-i5.0.0-2019-08-26");
    write_page("splash");
}

void usb_page() {
    // This page starts from a cleared screen instead of the background image.
    LCD_Clear(0);
    LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
    write_page("usb_logo");
}

void fonts_page() {
    background();
    int y = 4;
    for (const FontSample &f : FONTS) {
        label(6, y, f.name, TEXT, f.text);
        uint16_t w, h;
        // Measures in the font label has just set, so each row is as tall as its own sample: a
        // height of 12 moves y from 4 to 22.
        LCD_GetStringDimensions(f.text, &w, &h);
        y += h + 6;
    }
    write_page("fonts");
}

} // namespace

// Returns 2 for a wrong argument count and 1 if the configuration directory cannot be entered; a
// failed page write also exits with 1.
int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        fputs("usage: asset_sheet CONFIG_DIR OUT_DIR [ZOOM]\n", stderr);
        return 2;
    }
    out_dir = argv[2];
    // Must come before chdir, or a relative OUT_DIR would be resolved inside CONFIG_DIR.
    out_dir = std::filesystem::absolute(out_dir).string();
    // atoi gives 0 for text that is not a number, which becomes 1; a 9 becomes 4.
    if (argc == 4) zoom = std::max(1, std::min(4, atoi(argv[3])));
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "asset_sheet: cannot change to %s\n", argv[1]);
        return 1;
    }
    // Static storage keeps the installed pointer valid for the whole run, and the braces zero
    // every member not set below.
    static Target target{};
    target.safe_point = nothing;
    target.process_events = no_events;
    target.text_drawn = no_text;
    // The hooks are in place before the first page draws.
    TARGET_Install(&target);
    widgets_page();
    menu_page();
    toggles_page();
    pictures_page();
    splash_page();
    fonts_page();
    usb_page();
    return 0;
}
