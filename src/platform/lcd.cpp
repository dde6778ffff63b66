#include "platform/lcd.h"

#include <bit>
#include <cstring>

#include "platform/channels.h"
#include "platform/target.h"

LcdState lcd;

void LCD_Init() {
    memset(&lcd, 0, sizeof(lcd));
    CHAN_ResetControls();
    TARGET().open_window();
    CHAN_SetSticksPending();
}

namespace {

void open_window(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, int dir) {
    lcd.xstart = x0;
    lcd.xend = x1;
    lcd.ystart = y0;
    lcd.yend = y1;
    lcd.x = x0;
    if (dir) {
        lcd.y = y1;
        lcd.dir = -1;
    } else {
        lcd.y = y0;
        lcd.dir = 1;
    }
    TARGET().process_events(true);
    TARGET().safe_point();
}

} // namespace

LcdInk LCD_InkBegin() {
    lcd.ink_depth++;
    LcdInk before = lcd.ink;
    lcd.ink = {};
    return before;
}

LcdInk LCD_InkEnd(LcdInk before) {
    lcd.ink_depth--;
    LcdInk piece = lcd.ink;
    lcd.ink = before;
    LCD_MarkInk(piece.x0, piece.y0, piece.x1 - piece.x0, piece.y1 - piece.y0);
    return piece;
}

bool LCD_InkWithin(const LcdInk &ink, int x, int y, int w, int h) {
    return ink.x0 >= ink.x1 || (ink.x0 >= x && ink.y0 >= y && ink.x1 <= x + w && ink.y1 <= y + h);
}

void LCD_DrawStart(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, int dir) {
    LCD_MarkInk(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    open_window(x0, y0, x1, y1, dir);
}

void LCD_OpenScreen() {
    open_window(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1, 0);
}

// Rows of pixels are stored as little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace {

uint8_t *pixel_at(unsigned x, unsigned y) {
    return &lcd.image[(y * LCD_WIDTH + x) * LCD_BYTES_PER_PIXEL];
}

void store(uint8_t *p, uint16_t color) {
    Rgb c = LCD_Expand(color);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void advance_cursor(unsigned n) {
    lcd.x = (uint16_t)(lcd.x + n);
    if (lcd.x > lcd.xend) {
        lcd.x = lcd.xstart;
        lcd.y = (uint16_t)(lcd.y + lcd.dir);
    }
}

// Pixels the cursor writes before it wraps: to the right column, or one
// when it was placed beyond it.
unsigned row_room() {
    return lcd.x <= lcd.xend ? lcd.xend - lcd.x + 1u : 1u;
}

// How many of n pixels from the cursor land on the screen.
unsigned visible(unsigned n) {
    if (lcd.y >= LCD_HEIGHT || lcd.x >= LCD_WIDTH) return 0;
    unsigned room = LCD_WIDTH - lcd.x;
    return n < room ? n : room;
}

// One colour over n pixels: the first is stored, then the filled part is
// copied onto the rest in doubling steps.
void fill_pixels(uint8_t *p, unsigned n, uint16_t color) {
    store(p, color);
    for (unsigned done = 1; done < n;) {
        unsigned k = done < n - done ? done : n - done;
        memcpy(p + done * LCD_BYTES_PER_PIXEL, p, k * LCD_BYTES_PER_PIXEL);
        done += k;
    }
}

// Eight pixels at a time: the colour fields spread in 16-bit lanes, then
// shuffled into 24 bytes of frame buffer. Compiled twice, once for
// processors with byte shuffles, chosen at the first row (not through an
// ifunc, which the thread sanitizer cannot start with). The last pixel of a
// row goes byte by byte, so nothing is written past it.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Bytes __attribute__((vector_size(16)));
typedef uint8_t HalfBytes __attribute__((vector_size(8)));

[[gnu::always_inline]] inline void expand_row(uint8_t *p, const uint16_t *colors, unsigned n) {
    constexpr unsigned BLOCK = 8;
    unsigned i = 0;
    for (; i + BLOCK < n; i += BLOCK, p += BLOCK * LCD_BYTES_PER_PIXEL) {
        Lanes c;
        memcpy(&c, colors + i, sizeof(c));
        Lanes rg = ((c >> 8) & 0xF8) | (((c >> 3) & 0xFC) << 8), b = (c << 3) & 0xF8;
        Bytes rg_bytes = (Bytes)rg, b_bytes = (Bytes)b;
        // Byte i of red-green (r0 g0 r1 g1 ...) is i, of blue (b0 0 b1 0 ...) 16 + i.
        Bytes first = __builtin_shufflevector(rg_bytes, b_bytes, 0, 1, 16, 2, 3, 18, 4, 5, 20, 6, 7,
                                              22, 8, 9, 24, 10);
        HalfBytes rest = __builtin_shufflevector(rg_bytes, b_bytes, 11, 26, 12, 13, 28, 14, 15, 30);
        memcpy(p, &first, sizeof(first));
        memcpy(p + sizeof(first), &rest, sizeof(rest));
    }
    for (; i < n; i++, p += LCD_BYTES_PER_PIXEL) store(p, colors[i]);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("ssse3")]] void expand_row_ssse3(uint8_t *p, const uint16_t *colors, unsigned n) {
    expand_row(p, colors, n);
}
#endif

void expand_row_plain(uint8_t *p, const uint16_t *colors, unsigned n) {
    expand_row(p, colors, n);
}

void store_row(uint8_t *p, const uint16_t *colors, unsigned n) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        expand_row_ssse3(p, colors, n);
        return;
    }
#endif
    expand_row_plain(p, colors, n);
}

} // namespace

void LCD_DrawPixel(uint16_t color) {
    if (lcd.x < LCD_WIDTH && lcd.y < LCD_HEIGHT) store(pixel_at(lcd.x, lcd.y), color);
    advance_cursor(1);
}

void LCD_DrawPixelRun(uint16_t color, unsigned n) {
    // Whole screen rows downward are one stretch of the frame buffer.
    if (lcd.x == 0 && lcd.xstart == 0 && lcd.xend == LCD_WIDTH - 1u && lcd.dir > 0 &&
        lcd.y < LCD_HEIGHT) {
        unsigned rows = n / LCD_WIDTH, left = LCD_HEIGHT - lcd.y;
        if (rows > left) rows = left;
        if (rows) fill_pixels(pixel_at(0, lcd.y), rows * LCD_WIDTH, color);
        lcd.y = (uint16_t)(lcd.y + rows);
        n -= rows * LCD_WIDTH;
    }
    // A row segment already filled with this colour is copied onto the
    // rows below or above it instead of being filled again.
    const uint8_t *filled = nullptr;
    unsigned filled_x = 0, filled_len = 0;
    while (n > 0) {
        unsigned len = row_room() < n ? row_room() : n, shown = visible(len);
        if (shown) {
            uint8_t *p = pixel_at(lcd.x, lcd.y);
            if (filled && filled_x == lcd.x && filled_len == shown)
                memcpy(p, filled, shown * LCD_BYTES_PER_PIXEL);
            else
                fill_pixels(p, shown, color);
            filled = p;
            filled_x = lcd.x;
            filled_len = shown;
        }
        advance_cursor(len);
        n -= len;
    }
}

void LCD_DrawPixelRow(const uint16_t *colors, unsigned n) {
    while (n > 0) {
        unsigned len = row_room() < n ? row_room() : n, shown = visible(len);
        if (shown) store_row(pixel_at(lcd.x, lcd.y), colors, shown);
        advance_cursor(len);
        colors += len;
        n -= len;
    }
}

void LCD_DrawPixelXY(uint16_t x, uint16_t y, uint16_t color) {
    LCD_MarkInk(x, y, 1, 1);
    lcd.xstart = x;
    lcd.x = x;
    lcd.y = y;
    LCD_DrawPixel(color);
}

void LCD_DrawStop() {
    lcd.changed = true;
}

void LCD_CopyRows(unsigned x, unsigned w, unsigned from_y, unsigned to_y, unsigned h) {
    size_t n = (size_t)w * LCD_BYTES_PER_PIXEL;
    // Upward moves go from the top row, downward ones from the bottom row,
    // so that no row is overwritten before it is copied.
    for (unsigned i = 0; i < h; i++) {
        unsigned r = to_y < from_y ? i : h - 1 - i;
        memmove(pixel_at(x, to_y + r), pixel_at(x, from_y + r), n);
    }
    LCD_MarkInk((int)x, (int)to_y, (int)w, (int)h);
    lcd.changed = true;
}

void LCD_ForceUpdate() {
    if (!lcd.changed) return;
    lcd.changed = false;
    // Inside a piece being measured the ink is only the piece's: the whole
    // screen is shown then.
    if (lcd.ink_depth) {
        lcd.update = {0, 0, LCD_WIDTH, LCD_HEIGHT};
    } else {
        lcd.update = lcd.ink;
        lcd.ink = {};
    }
    TARGET().show_lcd();
    TARGET().process_events(false);
}

void LCD_Contrast(unsigned) {}
