#include "graphics/lcd_gfx.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/file_stamp.h"
#include "graphics/usb_logo.h"
#include "platform/files.h"
#include "platform/lcd.h"

namespace {

// Shapes are computed in 64 bits so that no sum of two 32-bit coordinates
// wraps; what is streamed is then clipped to the screen.
using i64 = int64_t;

constexpr int MAX_RADIUS = 0xFFFF;

i64 clamp_x(i64 x) {
    return std::clamp<i64>(x, 0, LCD_WIDTH - 1);
}
i64 clamp_y(i64 y) {
    return std::clamp<i64>(y, 0, LCD_HEIGHT - 1);
}
bool on_screen(i64 x, i64 y) {
    return x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT;
}

// Cuts [start, start + len) to [0, limit); false when nothing is left.
bool clip_span(i64 *start, i64 *len, int limit) {
    i64 end = std::min<i64>(*start + *len, limit);
    *start = std::max<i64>(*start, 0);
    *len = end - *start;
    return *len > 0;
}

void fill_window(i64 x, i64 y, i64 w, i64 h, uint16_t color) {
    if (!clip_span(&x, &w, LCD_WIDTH) || !clip_span(&y, &h, LCD_HEIGHT)) return;
    LCD_DrawStart((uint16_t)x, (uint16_t)y, (uint16_t)(x + w - 1), (uint16_t)(y + h - 1), 0);
    LCD_DrawPixelRun(color, (unsigned)(w * h));
    LCD_DrawStop();
}

void hline(i64 x, i64 y, i64 w, uint16_t color) {
    fill_window(x, y, w, 1, color);
}
void vline(i64 x, i64 y, i64 h, uint16_t color) {
    fill_window(x, y, 1, h, color);
}
void plot(i64 x, i64 y, uint16_t color) {
    if (on_screen(x, y)) LCD_DrawPixelXY((uint16_t)x, (uint16_t)y, color);
}

// Shapes placed pixel by pixel open the whole screen: every pixel is
// positioned (and marks its ink), so the window only brackets the drawing.
void points_start() {
    LCD_OpenScreen();
}

void dashed(i64 x, i64 y, i64 len, int space, bool vertical, uint16_t color) {
    if (space <= 0) {
        vertical ? vline(x, y, len, color) : hline(x, y, len, color);
        return;
    }
    i64 fixed = vertical ? x : y, start = vertical ? y : x;
    i64 from = std::max<i64>(0, -start);
    i64 to = std::min<i64>(len, (vertical ? LCD_HEIGHT : LCD_WIDTH) - start);
    if (from >= to) return;
    points_start();
    for (i64 i = from; i < to; i++) {
        if ((i / space) & 1)
            vertical ? plot(fixed, start + i, color) : plot(start + i, fixed, color);
    }
    LCD_DrawStop();
}

// The midpoint circle: f = 1 - r, ddF_x = 1, ddF_y = -2r, x = 0, y = r.
struct CircleState {
    i64 f, ddF_x, ddF_y, x, y;
};
CircleState circle_start(int r) {
    return {1 - r, 1, -2 * (i64)r, 0, r};
}
void _calcCircleHelper(CircleState *s) {
    if (s->f >= 0) {
        s->y--;
        s->ddF_y += 2;
        s->f += s->ddF_y;
    }
    s->x++;
    s->ddF_x += 2;
    s->f += s->ddF_x;
}

void fill_circle_helper(i64 x0, i64 y0, int r, unsigned sides, i64 delta, uint16_t color) {
    if (r < 0 || r > MAX_RADIUS) return;
    for (CircleState s = circle_start(r); s.x < s.y;) {
        _calcCircleHelper(&s);
        if (sides & SIDE_RIGHT) {
            vline(x0 + s.x, y0 - s.y, 2 * s.y + 1 + delta, color);
            vline(x0 + s.y, y0 - s.x, 2 * s.x + 1 + delta, color);
        }
        if (sides & SIDE_LEFT) {
            vline(x0 - s.x, y0 - s.y, 2 * s.y + 1 + delta, color);
            vline(x0 - s.y, y0 - s.x, 2 * s.x + 1 + delta, color);
        }
    }
}

void draw_circle_helper(i64 x0, i64 y0, int r, unsigned corners, uint16_t color) {
    if (r < 0 || r > MAX_RADIUS) return;
    points_start();
    for (CircleState s = circle_start(r); s.x < s.y;) {
        _calcCircleHelper(&s);
        if (corners & CORNER_BOTTOM_RIGHT) {
            plot(x0 + s.x, y0 + s.y, color);
            plot(x0 + s.y, y0 + s.x, color);
        }
        if (corners & CORNER_TOP_RIGHT) {
            plot(x0 + s.x, y0 - s.y, color);
            plot(x0 + s.y, y0 - s.x, color);
        }
        if (corners & CORNER_BOTTOM_LEFT) {
            plot(x0 - s.y, y0 + s.x, color);
            plot(x0 - s.x, y0 + s.y, color);
        }
        if (corners & CORNER_TOP_LEFT) {
            plot(x0 - s.y, y0 - s.x, color);
            plot(x0 - s.x, y0 - s.y, color);
        }
    }
    LCD_DrawStop();
}

// Half of the shorter side at most, so that no straight part is negative.
int corner_radius(int w, int h, int r) {
    return std::clamp(r, 0, std::min({w / 2, h / 2, MAX_RADIUS}));
}

// A horizontal run between a and b, both included, in either order.
void span(i64 a, i64 b, i64 y, uint16_t color) {
    if (a > b) std::swap(a, b);
    a = std::max<i64>(a, -1);
    b = std::min<i64>(b, LCD_WIDTH);
    hline(a, y, b - a + 1, color);
}

// x0 + (dx * (y - y0)) / dy, truncated toward zero like the stepped sums.
i64 edge_x(i64 x0, i64 dx, i64 y, i64 y0, i64 dy) {
    return x0 + (i64)((__int128)dx * (y - y0) / dy);
}

} // namespace

void LCD_DrawStartClipped(int x0, int y0, int x1, int y1, int dir) {
    LCD_DrawStart((uint16_t)clamp_x(x0), (uint16_t)clamp_y(y0), (uint16_t)clamp_x(x1),
                  (uint16_t)clamp_y(y1), dir);
}

void LCD_PlotPixel(int x, int y, uint16_t color) {
    plot(x, y, color);
}

void LCD_DrawFastVLine(int x, int y, int h, uint16_t color) {
    vline(x, y, h, color);
}

void LCD_DrawFastHLine(int x, int y, int w, uint16_t color) {
    hline(x, y, w, color);
}

void LCD_DrawDashedHLine(int x, int y, int w, int space, uint16_t color) {
    dashed(x, y, w, space, false, color);
}

void LCD_DrawDashedVLine(int x, int y, int h, int space, uint16_t color) {
    dashed(x, y, h, space, true, color);
}

void LCD_DrawLine(int x0, int y0, int x1, int y1, uint16_t color) {
    i64 ax = x0, ay = y0, bx = x1, by = y1;
    bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    i64 dx = bx - ax, dy = std::llabs(by - ay), err = dx / 2;
    i64 ystep = ay < by ? 1 : -1;
    // Only the stretch whose pixels can land on the screen is walked. After k
    // steps the error has lost k * dy and gained dx once per y step, and it
    // always stays within [0, dx): that fixes the y steps taken so far.
    i64 first = std::max<i64>(ax, 0),
        last = std::min<i64>(bx, steep ? LCD_HEIGHT - 1 : LCD_WIDTH - 1);
    if (first > last) return;
    uint64_t k = (uint64_t)(first - ax), lost = k * (uint64_t)dy, ysteps = 0;
    if (lost > (uint64_t)err) ysteps = (lost - (uint64_t)err + (uint64_t)dx - 1) / (uint64_t)dx;
    i64 y = ay + ystep * (i64)ysteps;
    err = (i64)((uint64_t)err + ysteps * (uint64_t)dx - lost);
    points_start();
    for (i64 x = first; x <= last; x++) {
        steep ? plot(y, x, color) : plot(x, y, color);
        err -= dy;
        if (err < 0) {
            y += ystep;
            err += dx;
        }
    }
    LCD_DrawStop();
}

void LCD_DrawRect(int x, int y, int w, int h, uint16_t color) {
    if (w <= 0 || h <= 0) return;
    hline(x, y, w, color);
    hline(x, (i64)y + h - 1, w, color);
    vline(x, y, h, color);
    vline((i64)x + w - 1, y, h, color);
}

void LCD_FillRect(int x, int y, int w, int h, uint16_t color) {
    if (w <= 0 || h <= 0) return;
    fill_window(x, y, w, h, color);
}

void LCD_DrawRoundRect(int x, int y, int w, int h, int r, uint16_t color) {
    if (w <= 0 || h <= 0) return;
    r = corner_radius(w, h, r);
    i64 right = (i64)x + w - r - 1, bottom = (i64)y + h - r - 1;
    hline((i64)x + r, y, w - 2 * r, color);
    hline((i64)x + r, (i64)y + h - 1, w - 2 * r, color);
    vline(x, (i64)y + r, h - 2 * r, color);
    vline((i64)x + w - 1, (i64)y + r, h - 2 * r, color);
    draw_circle_helper((i64)x + r, (i64)y + r, r, CORNER_TOP_LEFT, color);
    draw_circle_helper(right, (i64)y + r, r, CORNER_TOP_RIGHT, color);
    draw_circle_helper(right, bottom, r, CORNER_BOTTOM_RIGHT, color);
    draw_circle_helper((i64)x + r, bottom, r, CORNER_BOTTOM_LEFT, color);
}

void LCD_FillRoundRect(int x, int y, int w, int h, int r, uint16_t color) {
    if (w <= 0 || h <= 0) return;
    r = corner_radius(w, h, r);
    fill_window((i64)x + r, y, w - 2 * r, h, color);
    fill_circle_helper((i64)x + w - r - 1, (i64)y + r, r, SIDE_RIGHT, h - 2 * r - 1, color);
    fill_circle_helper((i64)x + r, (i64)y + r, r, SIDE_LEFT, h - 2 * r - 1, color);
}

void LCD_DrawCircle(int x0, int y0, int r, uint16_t color) {
    if (r < 0 || r > MAX_RADIUS) return;
    i64 cx = x0, cy = y0;
    points_start();
    plot(cx, cy + r, color);
    plot(cx, cy - r, color);
    plot(cx + r, cy, color);
    plot(cx - r, cy, color);
    for (CircleState s = circle_start(r); s.x < s.y;) {
        _calcCircleHelper(&s);
        plot(cx + s.x, cy + s.y, color);
        plot(cx - s.x, cy + s.y, color);
        plot(cx + s.x, cy - s.y, color);
        plot(cx - s.x, cy - s.y, color);
        plot(cx + s.y, cy + s.x, color);
        plot(cx - s.y, cy + s.x, color);
        plot(cx + s.y, cy - s.x, color);
        plot(cx - s.y, cy - s.x, color);
    }
    LCD_DrawStop();
}

void LCD_FillCircle(int x0, int y0, int r, uint16_t color) {
    if (r < 0 || r > MAX_RADIUS) return;
    vline(x0, (i64)y0 - r, 2 * (i64)r + 1, color);
    fill_circle_helper(x0, y0, r, SIDE_RIGHT | SIDE_LEFT, 0, color);
}

void drawCircleHelper(int x0, int y0, int r, unsigned corners, uint16_t color) {
    draw_circle_helper(x0, y0, r, corners, color);
}

void fillCircleHelper(int x0, int y0, int r, unsigned sides, int delta, uint16_t color) {
    fill_circle_helper(x0, y0, r, sides, delta, color);
}

void LCD_DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint16_t color) {
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

void LCD_FillTriangle(int x0_, int y0_, int x1_, int y1_, int x2_, int y2_, uint16_t color) {
    i64 x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    if (y0 > y1) std::swap(y0, y1), std::swap(x0, x1);
    if (y1 > y2) std::swap(y2, y1), std::swap(x2, x1);
    if (y0 > y1) std::swap(y0, y1), std::swap(x0, x1);
    if (y0 == y2) {
        span(std::min({x0, x1, x2}), std::max({x0, x1, x2}), y0, color);
        return;
    }
    i64 dx01 = x1 - x0, dy01 = y1 - y0, dx02 = x2 - x0, dy02 = y2 - y0, dx12 = x2 - x1,
        dy12 = y2 - y1;
    // The stepped sums sa and sb equal dx * (y - y_start), so rows off the
    // screen are skipped by computing them directly.
    i64 last = y1 == y2 ? y1 : y1 - 1;
    for (i64 y = std::max<i64>(y0, 0); y <= std::min<i64>(last, LCD_HEIGHT - 1); y++)
        span(edge_x(x0, dx01, y, y0, dy01), edge_x(x0, dx02, y, y0, dy02), y, color);
    for (i64 y = std::max<i64>(last + 1, 0); y <= std::min<i64>(y2, LCD_HEIGHT - 1); y++)
        span(edge_x(x1, dx12, y, y1, dy12), edge_x(x0, dx02, y, y0, dy02), y, color);
}

void LCD_Clear(uint16_t color) {
    fill_window(0, 0, LCD_WIDTH, LCD_HEIGHT, color);
}

void LCD_DrawRLE(const uint8_t *data, int length, uint16_t color) {
    for (int i = 0; i < length; i++)
        LCD_DrawPixelRun((data[i] & 0x80) ? color : 0, data[i] & 0x7Fu);
}

void LCD_DrawUSBLogo(int lcd_width, int lcd_height) {
    int w = (usb_logo[0] << 8) | usb_logo[1], h = (usb_logo[2] << 8) | usb_logo[3];
    int length = (usb_logo[4] << 8) | usb_logo[5];
    int left = std::max(0, (lcd_width - w) / 2), top = std::max(0, (lcd_height - h) / 2);
    LCD_DrawStartClipped(left, top, left + w - 1, top + h - 1, 0);
    LCD_DrawRLE(usb_logo + 6, length, 0xFFFF);
    LCD_DrawStop();
}

// ---- BMP images ----

namespace {

constexpr int BMP_FILE_AND_INFO_HEADER = 54, BMP_HEADER_WITH_MASKS = 70;
constexpr int MAX_IMAGE_SIDE = 0xFFFF;
constexpr uint16_t ARGB_OPAQUE = 0x8000;

enum class PixelFormat { Refused, Rgb565, Argb1555 };

struct BmpInfo {
    PixelFormat format;
    uint32_t data_offset;
    int32_t width, height;
};

uint32_t le16(const uint8_t *p) {
    return p[0] | ((uint32_t)p[1] << 8);
}
uint32_t le32(const uint8_t *p) {
    return p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Images are read unbuffered: the window's rows go straight into one
// static buffer, several rows a read.
FILE *open_image(const char *path) {
    FILE *fh = FS_Open(path, "rb");
    if (fh) setvbuf(fh, nullptr, _IONBF, 0);
    return fh;
}

bool is_bmp(const uint8_t *hdr, size_t got) {
    return got >= BMP_FILE_AND_INFO_HEADER && hdr[0] == 'B' && hdr[1] == 'M';
}

PixelFormat pixel_format(const uint8_t *hdr, size_t got) {
    if (le16(hdr + 26) != 1 || le16(hdr + 28) != 16) return PixelFormat::Refused;
    uint32_t compression = le32(hdr + 30);
    if (compression == 0) return PixelFormat::Rgb565;
    if (compression != 3 || got < BMP_HEADER_WITH_MASKS) return PixelFormat::Refused;
    uint32_t red = le32(hdr + 54), green = le32(hdr + 58), blue = le32(hdr + 62),
             alpha = le32(hdr + 66);
    if (blue != 0x001F) return PixelFormat::Refused;
    if (red == 0xF800 && green == 0x07E0) return PixelFormat::Rgb565;
    if (red == 0x7C00 && green == 0x03E0 && alpha == 0x8000) return PixelFormat::Argb1555;
    return PixelFormat::Refused;
}

// A BMP of 1...65535 pixels each way with rows bottom-up; the pixel format
// is Refused when it is not one of the three this reader draws.
bool parse_header(const uint8_t *hdr, size_t got, BmpInfo *info) {
    if (!is_bmp(hdr, got)) return false;
    info->format = pixel_format(hdr, got);
    info->data_offset = le32(hdr + 10);
    info->width = (int32_t)le32(hdr + 18);
    info->height = (int32_t)le32(hdr + 22);
    return info->width >= 1 && info->width <= MAX_IMAGE_SIDE && info->height >= 1 &&
           info->height <= MAX_IMAGE_SIDE;
}

size_t read_header_block(FILE *fh, uint8_t *hdr) {
    return fread(hdr, 1, BMP_HEADER_WITH_MASKS, fh);
}

// The header block of a file; 0 bytes when it cannot be opened.
size_t read_header_block(const char *path, uint8_t *hdr) {
    FILE *fh = open_image(path);
    if (!fh) return 0;
    size_t got = read_header_block(fh, hdr);
    fclose(fh);
    return got;
}

// Screen rectangle of the window and its first image column and row.
struct Window {
    i64 x, y, w, h, x_off, y_off;
};

// The window cut to the screen, with the offsets moved along.
bool clip_window(Window *win) {
    i64 x = win->x, y = win->y;
    if (!clip_span(&win->x, &win->w, LCD_WIDTH) || !clip_span(&win->y, &win->h, LCD_HEIGHT))
        return false;
    win->x_off += win->x - x;
    win->y_off += win->y - y;
    return true;
}

// Rows are read several at a time into this buffer (one system call for
// up to a whole screen of rows); it holds at least one row of the widest
// window, 480 pixels.
constexpr size_t READ_BUFFER_PIXELS = 64 * 1024;
uint16_t read_buffer[READ_BUFFER_PIXELS];

// The file's little-endian pixels are used as read.
static_assert(std::endian::native == std::endian::little);

// ARGB1555: pixels with bit 15 clear are skipped; each opaque run is placed
// where it starts and streamed as one row.
void stream_transparent_row(const uint16_t *row, const Window &win, i64 r) {
    uint16_t colors[LCD_WIDTH];
    uint16_t y = (uint16_t)(win.y + win.h - 1 - r);
    for (i64 c = 0; c < win.w;) {
        if (!(row[c] & ARGB_OPAQUE)) {
            c++;
            continue;
        }
        i64 start = c;
        for (; c < win.w && (row[c] & ARGB_OPAQUE); c++)
            colors[c - start] = (uint16_t)(((row[c] & 0x7FE0) << 1) | (row[c] & 0x001F));
        LCD_DrawPixelXY((uint16_t)(win.x + start), y, colors[0]);
        LCD_DrawPixelRow(colors + 1, (unsigned)(c - start - 1));
    }
}

void stream_rows(FILE *fh, const BmpInfo &bmp, const Window &win) {
    size_t stride = ((size_t)bmp.width + 1) & ~(size_t)1; // in pixels
    i64 first =
        (i64)bmp.data_offset + ((bmp.height - win.y_off - win.h) * (i64)stride + win.x_off) * 2;
    if (fseeko(fh, (off_t)first, SEEK_SET) != 0) return;
    size_t row = (size_t)win.w, per_read = (READ_BUFFER_PIXELS - row) / stride + 1;
    LCD_DrawStart((uint16_t)win.x, (uint16_t)win.y, (uint16_t)(win.x + win.w - 1),
                  (uint16_t)(win.y + win.h - 1), 1);
    for (i64 r = 0; r < win.h;) {
        size_t rows = std::min(per_read, (size_t)(win.h - r));
        size_t span = (rows - 1) * stride + row;
        size_t got = fread(read_buffer, 2, span, fh);
        size_t whole = got >= row ? (got - row) / stride + 1 : 0;
        for (size_t i = 0; i < std::min(rows, whole); i++, r++) {
            const uint16_t *pixels = read_buffer + i * stride;
            if (bmp.format == PixelFormat::Argb1555)
                stream_transparent_row(pixels, win, r);
            else
                LCD_DrawPixelRow(pixels, (unsigned)row);
        }
        if (got < span || (r < win.h && fseeko(fh, (off_t)((stride - row) * 2), SEEK_CUR) != 0))
            break;
    }
    LCD_DrawStop();
}

// ---- The decoded-image cache ----
//
// Images are kept decoded in the frame buffer's own format, so that drawing
// one is a copy per row instead of a file read and a conversion per pixel.
// An entry holds while its file is held (see file_stamp.h): what is drawn
// is what the file holds now.
constexpr size_t IMAGE_CACHE_BYTES = 8u << 20;
constexpr unsigned MAX_CACHED_IMAGES = 64, MAX_CACHED_PATH = 96;

struct CachedImage {
    char path[MAX_CACHED_PATH];
    HeldFile file;
    BmpInfo bmp;
    // Its place in the arena: RGB rows top first, then for ARGB1555 a mask
    // of the same size (0xFF over opaque pixels).
    size_t at, bytes;
    uint64_t last_used; // LRU order
};

struct ImageCache {
    CachedImage images[MAX_CACHED_IMAGES]; // in arena order
    unsigned count;
    size_t used;
    uint64_t uses;
};
ImageCache cache;
uint8_t arena[IMAGE_CACHE_BYTES];

size_t decoded_bytes(const BmpInfo &bmp) {
    size_t pixels = (size_t)bmp.width * (size_t)bmp.height;
    return pixels * LCD_BYTES_PER_PIXEL * (bmp.format == PixelFormat::Argb1555 ? 2 : 1);
}

// Removes entry i, closing the gap it leaves in the arena.
void evict(unsigned i) {
    CachedImage &gone = cache.images[i];
    size_t end = gone.at + gone.bytes, bytes = gone.bytes;
    memmove(arena + gone.at, arena + end, cache.used - end);
    cache.used -= bytes;
    for (unsigned j = i + 1; j < cache.count; j++) {
        cache.images[j].at -= bytes;
        cache.images[j - 1] = cache.images[j];
    }
    cache.count--;
}

void evict_least_recent() {
    unsigned oldest = 0;
    for (unsigned i = 1; i < cache.count; i++)
        if (cache.images[i].last_used < cache.images[oldest].last_used) oldest = i;
    evict(oldest);
}

CachedImage *find(const char *path) {
    for (unsigned i = 0; i < cache.count; i++)
        if (strcmp(cache.images[i].path, path) == 0) return &cache.images[i];
    return nullptr;
}

// Row r of the file's pixels, top first, into the arena as the frame
// buffer stores it (and, for ARGB1555, its mask).
void decode_row(const uint16_t *row, const BmpInfo &bmp, int32_t r, uint8_t *rgb, uint8_t *mask) {
    size_t first = (size_t)r * (size_t)bmp.width * LCD_BYTES_PER_PIXEL;
    uint8_t *out = rgb + first;
    for (int32_t c = 0; c < bmp.width; c++, out += LCD_BYTES_PER_PIXEL) {
        uint16_t p = row[c];
        if (mask) {
            memset(mask + first + (size_t)c * LCD_BYTES_PER_PIXEL, p & ARGB_OPAQUE ? 0xFF : 0,
                   LCD_BYTES_PER_PIXEL);
            p = (uint16_t)(((p & 0x7FE0) << 1) | (p & 0x001F));
        }
        Rgb e = LCD_Expand(p);
        out[0] = e.r;
        out[1] = e.g;
        out[2] = e.b;
    }
}

// Reads every row of the file into the arena at `at`; false when the file
// is shorter than its header says.
bool decode(FILE *fh, const BmpInfo &bmp, size_t at) {
    size_t stride = ((size_t)bmp.width + 1) & ~(size_t)1, width = (size_t)bmp.width;
    if (fseeko(fh, (off_t)bmp.data_offset, SEEK_SET) != 0) return false;
    uint8_t *rgb = arena + at;
    uint8_t *mask = bmp.format == PixelFormat::Argb1555
                        ? rgb + width * (size_t)bmp.height * LCD_BYTES_PER_PIXEL
                        : nullptr;
    size_t per_read = READ_BUFFER_PIXELS / stride;
    for (int32_t done = 0; done < bmp.height;) {
        size_t rows = std::min(per_read, (size_t)(bmp.height - done));
        size_t span = (rows - 1) * stride + width;
        if (fread(read_buffer, 2, span, fh) != span) return false;
        for (size_t i = 0; i < rows; i++, done++)
            decode_row(read_buffer + i * stride, bmp, bmp.height - 1 - done, rgb, mask);
        if (done < bmp.height && fseeko(fh, (off_t)((stride - width) * 2), SEEK_CUR) != 0)
            return false;
    }
    return true;
}

// The decoded image of the file, read into the cache when it is not there
// or no longer what the file holds; null when it cannot be kept (missing,
// refused, short, recently changed or larger than the cache), and the file
// is then drawn as it is read.
const CachedImage *cached_image(const char *path) {
    if (strlen(path) >= MAX_CACHED_PATH) return nullptr;
    CachedImage *img = find(path);
    if (img && FILESTAMP_StillHeld(&img->file, path)) {
        img->last_used = ++cache.uses;
        return img;
    }
    if (img) evict((unsigned)(img - cache.images));
    FileStamp stamp;
    HeldFile file{};
    if (!FILESTAMP_Read(path, &stamp)) return nullptr;
    FILESTAMP_Hold(&file, stamp);
    if (!file.held) return nullptr;
    FILE *fh = open_image(path);
    if (!fh) return nullptr;
    uint8_t hdr[BMP_HEADER_WITH_MASKS];
    BmpInfo bmp;
    size_t got = read_header_block(fh, hdr), bytes = 0;
    bool usable = parse_header(hdr, got, &bmp) && bmp.format != PixelFormat::Refused &&
                  (bytes = decoded_bytes(bmp)) <= IMAGE_CACHE_BYTES;
    if (usable) {
        while (cache.count == MAX_CACHED_IMAGES || cache.used + bytes > IMAGE_CACHE_BYTES)
            evict_least_recent();
        usable = decode(fh, bmp, cache.used);
    }
    fclose(fh);
    if (!usable) return nullptr;
    img = &cache.images[cache.count++];
    strcpy(img->path, path);
    img->file = file;
    img->bmp = bmp;
    img->at = cache.used;
    img->bytes = bytes;
    img->last_used = ++cache.uses;
    cache.used += bytes;
    return img;
}

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// n bytes of src where mask is 0xFF, the screen's own where it is 0.
void blend_row(uint8_t *to, const uint8_t *src, const uint8_t *mask, size_t n) {
    size_t i = 0;
    for (; i + sizeof(Bytes16) <= n; i += sizeof(Bytes16)) {
        Bytes16 t, v, m;
        memcpy(&t, to + i, sizeof(t));
        memcpy(&v, src + i, sizeof(v));
        memcpy(&m, mask + i, sizeof(m));
        t = (t & ~m) | (v & m);
        memcpy(to + i, &t, sizeof(t));
    }
    for (; i < n; i++) to[i] = (uint8_t)((to[i] & ~mask[i]) | (src[i] & mask[i]));
}

// The window of a cached image, one copy per row; an ARGB1555 image is
// blended through its mask, leaving the screen under transparent pixels.
void draw_cached(const CachedImage &img, const Window &win) {
    LCD_DrawStart((uint16_t)win.x, (uint16_t)win.y, (uint16_t)(win.x + win.w - 1),
                  (uint16_t)(win.y + win.h - 1), 1);
    size_t width = (size_t)img.bmp.width, n = (size_t)win.w * LCD_BYTES_PER_PIXEL;
    const uint8_t *rgb = arena + img.at;
    const uint8_t *mask = img.bmp.format == PixelFormat::Argb1555
                              ? rgb + width * (size_t)img.bmp.height * LCD_BYTES_PER_PIXEL
                              : nullptr;
    for (i64 r = 0; r < win.h; r++) {
        size_t from = ((size_t)(win.y_off + r) * width + (size_t)win.x_off) * LCD_BYTES_PER_PIXEL;
        uint8_t *to = LCD_PixelAt((unsigned)win.x, (unsigned)(win.y + r));
        if (mask)
            blend_row(to, rgb + from, mask + from, n);
        else
            memcpy(to, rgb + from, n);
    }
    LCD_DrawStop();
}

// The requested window inside the image and cut to the screen; false when
// there is nothing to draw.
bool place_window(const BmpInfo &bmp, int x, int y, int w, int h, int x_off, int y_off,
                  Window *win) {
    *win = {x, y, w < 0 ? bmp.width : w, h < 0 ? bmp.height : h, x_off, y_off};
    bool inside = x_off >= 0 && y_off >= 0 && win->x_off + win->w <= bmp.width &&
                  win->y_off + win->h <= bmp.height;
    return inside && clip_window(win);
}

} // namespace

// Images are drawn from the decoded-image cache when they can be kept there,
// not straight from the file row by row: on purpose, since the file read
// and the pixel conversion alone cost several times a screen's copy. The
// cache compares each image with its file (once a millisecond), so what is
// drawn stays what the file holds; files it cannot keep are drawn as they
// are read.
void LCD_DrawWindowedImageFromFile(int x, int y, const char *path, int w, int h, int x_off,
                                   int y_off) {
    if (w == 0 || h == 0) return;
    Window win;
    if (const CachedImage *img = cached_image(path)) {
        if (place_window(img->bmp, x, y, w, h, x_off, y_off, &win)) draw_cached(*img, win);
        return;
    }
    FILE *fh = open_image(path);
    if (!fh) {
        if (w > 0 && h > 0) LCD_FillRect(x, y, w, h, 0);
        return;
    }
    uint8_t hdr[BMP_HEADER_WITH_MASKS];
    size_t got = read_header_block(fh, hdr);
    BmpInfo bmp;
    if (parse_header(hdr, got, &bmp) && bmp.format != PixelFormat::Refused &&
        place_window(bmp, x, y, w, h, x_off, y_off, &win))
        stream_rows(fh, bmp, win);
    fclose(fh);
}

void LCD_DrawImageFromFile(int x, int y, const char *path) {
    LCD_DrawWindowedImageFromFile(x, y, path, -1, -1, 0, 0);
}

bool LCD_ImageCached(const char *path) {
    CachedImage *img = find(path);
    return img && FILESTAMP_StillHeld(&img->file, path);
}

size_t LCD_ImageCacheBytes() {
    return cache.used;
}

void LCD_ImageCacheReset() {
    cache.count = 0;
    cache.used = 0;
}

bool LCD_ImageIsTransparent(const char *path) {
    if (const CachedImage *img = cached_image(path))
        return img->bmp.format == PixelFormat::Argb1555;
    uint8_t hdr[BMP_HEADER_WITH_MASKS];
    size_t got = read_header_block(path, hdr);
    return got == sizeof(hdr) && is_bmp(hdr, got) && le32(hdr + 30) == 3 &&
           le32(hdr + 54) == 0x7C00 && le32(hdr + 58) == 0x03E0 && le32(hdr + 62) == 0x001F &&
           le32(hdr + 66) == 0x8000;
}

bool LCD_ImageDimensions(const char *path, uint16_t *w, uint16_t *h) {
    uint8_t hdr[BMP_HEADER_WITH_MASKS];
    BmpInfo bmp;
    if (const CachedImage *img = cached_image(path))
        bmp = img->bmp;
    else if (!parse_header(hdr, read_header_block(path, hdr), &bmp))
        return false;
    *w = (uint16_t)bmp.width;
    *h = (uint16_t)bmp.height;
    return true;
}
