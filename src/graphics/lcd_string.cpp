#include "graphics/lcd_string.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "graphics/file_stamp.h"
#include "graphics/lcd_gfx.h"
#include "platform/files.h"
#include "platform/lcd.h"
#include "platform/strings.h"
#include "platform/target.h"

char FontNames[NUM_FONT_NAMES][FONT_NAME_LEN + 1];

namespace {

// Font file: height H (1 byte); ranges of (first, last) code points, 16 bits
// each, ended by (0, 0); N + 1 glyph offsets of 24 bits (N the characters of
// all ranges); glyph data column by column, (H - 1) / 8 + 1 bytes a column,
// least significant bit at the top.
constexpr int MAX_RANGES = 20, GLYPH_BUFFER = 80, RANGE_BYTES = 4, OFFSET_BYTES = 3;
// A font file up to this size is read whole when it is first opened and
// held in its slot while the file stays as it was (see file_stamp.h), so
// that characters cost no seeks and reads and switching fonts no file
// opens; larger fonts are read glyph by glyph.
constexpr uint32_t FONT_CACHE_SIZE = 32768;
constexpr int FIRST_RANGE_AT = 1, LINE_GAP = 2;
constexpr uint32_t LINE_FEED = 10;

struct FontRange {
    uint16_t first, last;
};

struct TextState {
    uint8_t font;    // current font number, 0 for none
    uint8_t slot;    // of the font being opened or open
    FILE *fh;        // the open font when it is not cached
    uint32_t cached; // bytes of the open font in its slot's held bytes, 0 when not cached
    uint8_t glyph[GLYPH_BUFFER];
    uint8_t height;
    FontRange ranges[MAX_RANGES + 1]; // with the (0, 0) end entry
    uint8_t num_ranges;
    uint32_t offsets_at; // file position of glyph offset 0
    int32_t line_x, x, y;
    uint16_t font_color;
};
TextState cur_str;

// ASCII glyphs of a cached font are decoded once, when first drawn or
// measured, into byte masks of their rows in the frame buffer's format:
// drawing one is then a blend of ink into a few blocks a row, with no
// branch on where the ink lies. The blocks cover exactly the glyph's
// columns (the last one overlaps its neighbour when the width is not a
// multiple of the block), and each row is read whole before it is written,
// so that no read waits for a write still under way. Glyphs that need
// clipping or are too wide, glyphs of larger fonts and other code points
// are drawn bit by bit.
constexpr unsigned ASCII_GLYPHS = 128, MAX_ROW_BYTES = 96, MASK_POOL = 256 * 1024;

typedef uint8_t Vector16 __attribute__((vector_size(16)));

enum class Decoded : uint8_t { Not, Masks, BitByBit };

struct AsciiGlyph {
    Decoded state;
    uint8_t first_row, rows; // the rows with ink
    uint8_t row_bytes;       // columns drawn x 3
    uint16_t width;          // columns the cursor advances
    uint32_t masks;          // first mask byte in the pool
};

// The pool is shared by the held fonts; when it is full, every font's
// glyphs are decoded afresh.
struct GlyphMasks {
    uint8_t pool[MASK_POOL];
    unsigned used;
    uint16_t ink_color; // of ink
    bool ink_ready;
    uint8_t ink[MAX_ROW_BYTES]; // a line of ink pixels from a glyph's left edge
};
GlyphMasks glyph_masks;

// A font read whole, with its header as read and its decoded glyphs.
struct HeldFont {
    char path[sizeof("media/.fon") + FONT_NAME_LEN];
    HeldFile file;
    uint32_t size;
    uint8_t height, num_ranges;
    FontRange ranges[MAX_RANGES + 1];
    uint32_t offsets_at;
    AsciiGlyph ascii[ASCII_GLYPHS];
    uint8_t bytes[FONT_CACHE_SIZE];
};
HeldFont held_fonts[NUM_FONT_NAMES];

HeldFont &open_held() {
    return held_fonts[cur_str.slot];
}

unsigned bytes_per_column() {
    return (cur_str.height - 1u) / 8 + 1;
}

uint32_t le24(const uint8_t *p) {
    return p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
}

// Bytes of the open font, from the cache or the file.
bool read_at(uint32_t offset, void *buf, size_t len) {
    if (cur_str.cached) {
        if (offset > cur_str.cached || len > cur_str.cached - offset) return false;
        memcpy(buf, held_fonts[cur_str.slot].bytes + offset, len);
        return true;
    }
    return fseek(cur_str.fh, (long)offset, SEEK_SET) == 0 && fread(buf, 1, len, cur_str.fh) == len;
}

void close_font() {
    if (cur_str.fh) fclose(cur_str.fh);
    cur_str.fh = nullptr;
    cur_str.cached = 0;
    cur_str.font = 0;
    cur_str.height = 0;
}

bool ranges_overlap(const FontRange *ranges, int count) {
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++)
            if (ranges[i].first <= ranges[j].last && ranges[j].first <= ranges[i].last) return true;
    return false;
}

// The range list up to its end entry: at most 20 ranges, each first <= last,
// none overlapping; returns the number of characters, 0 when malformed.
uint32_t read_ranges() {
    uint32_t chars = 0;
    for (int i = 0; i <= MAX_RANGES; i++) {
        uint8_t b[RANGE_BYTES];
        if (!read_at((uint32_t)(FIRST_RANGE_AT + i * RANGE_BYTES), b, sizeof(b))) return 0;
        FontRange r{(uint16_t)(b[0] | (b[1] << 8)), (uint16_t)(b[2] | (b[3] << 8))};
        cur_str.ranges[i] = r;
        if (r.first == 0 && r.last == 0) {
            cur_str.num_ranges = (uint8_t)i;
            return ranges_overlap(cur_str.ranges, i) ? 0 : chars;
        }
        if (r.first > r.last || i == MAX_RANGES) return 0;
        chars += r.last - r.first + 1u;
    }
    return 0;
}

// Every glyph offset lies after the offset table and inside the file, and
// no glyph ends before it starts.
bool offsets_valid(uint32_t count, uint64_t file_size) {
    uint32_t prev = cur_str.offsets_at + count * OFFSET_BYTES;
    if (prev > file_size) return false;
    constexpr uint32_t PER_READ = GLYPH_BUFFER / OFFSET_BYTES;
    for (uint32_t done = 0; done < count;) {
        uint32_t n = count - done < PER_READ ? count - done : PER_READ;
        if (!read_at(cur_str.offsets_at + done * OFFSET_BYTES, cur_str.glyph, n * OFFSET_BYTES))
            return false;
        for (uint32_t i = 0; i < n; i++) {
            uint32_t offset = le24(cur_str.glyph + i * OFFSET_BYTES);
            if (offset < prev || offset > file_size) return false;
            prev = offset;
        }
        done += n;
    }
    return true;
}

// Caches the file when it fits, then checks its header.
bool read_font(FILE *fh) {
    if (fseek(fh, 0, SEEK_END) != 0) return false;
    long size = ftell(fh);
    if (size < 0 || fseek(fh, 0, SEEK_SET) != 0) return false;
    if ((uint64_t)size <= FONT_CACHE_SIZE) {
        if (fread(held_fonts[cur_str.slot].bytes, 1, (size_t)size, fh) != (size_t)size)
            return false;
        cur_str.cached = (uint32_t)size;
    }
    if (!read_at(0, &cur_str.height, 1) || cur_str.height == 0) return false;
    uint32_t chars = read_ranges();
    if (chars == 0) return false;
    cur_str.offsets_at = FIRST_RANGE_AT + (cur_str.num_ranges + 1u) * RANGE_BYTES;
    return offsets_valid(chars + 1, (uint64_t)size);
}

// The held font of the slot, taken as the open one.
void take_held(const HeldFont &h) {
    cur_str.cached = h.size;
    cur_str.height = h.height;
    cur_str.num_ranges = h.num_ranges;
    std::copy(h.ranges, h.ranges + MAX_RANGES + 1, cur_str.ranges);
    cur_str.offsets_at = h.offsets_at;
}

// The open font, just read whole, kept in its slot.
void hold(HeldFont &h, const char *path, const FileStamp &stamp) {
    strcpy(h.path, path);
    h.size = cur_str.cached;
    h.height = cur_str.height;
    h.num_ranges = cur_str.num_ranges;
    std::copy(cur_str.ranges, cur_str.ranges + MAX_RANGES + 1, h.ranges);
    h.offsets_at = cur_str.offsets_at;
    memset(h.ascii, 0, sizeof(h.ascii));
    FILESTAMP_Hold(&h.file, stamp);
}

bool open_font(unsigned font) {
    close_font();
    if (font == 0) return true;
    if (font > NUM_FONT_NAMES || !FontNames[font - 1][0]) return false;
    char path[sizeof("media/.fon") + FONT_NAME_LEN];
    snprintf(path, sizeof(path), "media/%s.fon", FontNames[font - 1]);
    HeldFont &h = held_fonts[font - 1];
    cur_str.slot = (uint8_t)(font - 1);
    if (strcmp(h.path, path) == 0 && FILESTAMP_StillHeld(&h.file, path)) {
        take_held(h);
        cur_str.font = (uint8_t)font;
        return true;
    }
    h.file.held = false;
    FileStamp stamp;
    bool stamped = FILESTAMP_Read(path, &stamp);
    cur_str.fh = FS_Open(path, "rb");
    if (!cur_str.fh) return false;
    setvbuf(cur_str.fh, nullptr, _IONBF, 0);
    if (!read_font(cur_str.fh)) {
        close_font();
        return false;
    }
    if (cur_str.cached) {
        fclose(cur_str.fh);
        cur_str.fh = nullptr;
        hold(h, path, stamp);
        h.file.held = h.file.held && stamped;
    }
    cur_str.font = (uint8_t)font;
    return true;
}

// Glyph number of c: its place in the ranges, 0 when it is in none.
uint32_t glyph_number(uint32_t c) {
    uint32_t sum = 0;
    for (int i = 0; i < cur_str.num_ranges; i++) {
        const FontRange &r = cur_str.ranges[i];
        if (c >= r.first && c <= r.last) return sum + (c - r.first);
        sum += r.last - r.first + 1u;
    }
    return 0;
}

// Start and end of the glyph data of c; false without a readable glyph.
bool get_char_range(uint32_t c, uint32_t *start, uint32_t *end) {
    if (!cur_str.font) return false;
    uint8_t pair[2 * OFFSET_BYTES];
    uint64_t at = cur_str.offsets_at + (uint64_t)glyph_number(c) * OFFSET_BYTES;
    if (at > UINT32_MAX || !read_at((uint32_t)at, pair, sizeof(pair))) return false;
    *start = le24(pair);
    *end = le24(pair + OFFSET_BYTES);
    return *end >= *start;
}

// One glyph: its columns as far as they fit the buffer, and the width by
// which it advances the cursor.
struct Glyph {
    const uint8_t *columns;
    unsigned drawn, width;
};

// The glyph of c, its range looked up once; an unreadable glyph has no
// columns. Cached fonts are read in place (their offsets were checked
// against the file when it was opened).
Glyph get_glyph(uint32_t c) {
    uint32_t start, end;
    if (!get_char_range(c, &start, &end)) return {nullptr, 0, 0};
    unsigned b = bytes_per_column();
    uint32_t len = end - start, fits = GLYPH_BUFFER / b * b;
    if (len > fits) len = fits;
    Glyph g{nullptr, len / b, (end - start) / b};
    if (cur_str.cached)
        g.columns = open_held().bytes + start;
    else if (read_at(start, cur_str.glyph, len))
        g.columns = cur_str.glyph;
    return g;
}

bool ink_at(const Glyph &g, unsigned column, unsigned row) {
    return (g.columns[column * bytes_per_column() + row / 8] >> (row % 8)) & 1;
}

enum class Fit { Fits, TooWide, PoolFull };

// The masks of the glyph's rows from its first to its last row with ink,
// appended to the pool, when the glyph is narrow enough and they fit.
Fit decode_masks(const Glyph &g, AsciiGlyph *a) {
    GlyphMasks &m = glyph_masks;
    unsigned first = cur_str.height, last = 0;
    for (unsigned row = 0; row < cur_str.height; row++)
        for (unsigned x = 0; x < g.drawn; x++)
            if (ink_at(g, x, row)) {
                first = std::min(first, row);
                last = row;
            }
    unsigned rows = first <= last ? last - first + 1 : 0, bytes = g.drawn * LCD_BYTES_PER_PIXEL;
    if (rows == 0) first = 0;
    if (bytes > MAX_ROW_BYTES) return Fit::TooWide;
    if (m.used + rows * bytes > MASK_POOL) return Fit::PoolFull;
    a->state = Decoded::Masks;
    a->first_row = (uint8_t)first;
    a->rows = (uint8_t)rows;
    a->row_bytes = (uint8_t)bytes;
    a->masks = m.used;
    for (unsigned r = 0; r < rows; r++, m.used += bytes)
        for (unsigned x = 0; x < g.drawn; x++)
            memset(m.pool + m.used + x * LCD_BYTES_PER_PIXEL, ink_at(g, x, first + r) ? 0xFF : 0x00,
                   LCD_BYTES_PER_PIXEL);
    return Fit::Fits;
}

// Every held font's glyphs to be decoded afresh, into an empty pool.
void empty_pool() {
    for (HeldFont &h : held_fonts) memset(h.ascii, 0, sizeof(h.ascii));
    glyph_masks.used = 0;
}

// The decoded ASCII glyph of c, or null for glyphs drawn bit by bit.
const AsciiGlyph *ascii_glyph(uint32_t c) {
    if (c >= ASCII_GLYPHS || !cur_str.cached) return nullptr;
    AsciiGlyph &a = open_held().ascii[c];
    if (a.state == Decoded::Not) {
        Glyph g = get_glyph(c);
        if (!g.columns) g.drawn = 0;
        Fit fit = g.width > UINT16_MAX ? Fit::TooWide : decode_masks(g, &a);
        if (fit == Fit::PoolFull) {
            empty_pool();
            fit = decode_masks(g, &a);
        }
        if (fit != Fit::Fits) a.state = Decoded::BitByBit;
        a.width = (uint16_t)g.width;
    }
    return a.state == Decoded::Masks ? &a : nullptr;
}

unsigned get_width(uint32_t c) {
    if (const AsciiGlyph *a = ascii_glyph(c)) return a->width;
    return get_glyph(c).width;
}

void prepare_ink() {
    GlyphMasks &m = glyph_masks;
    if (m.ink_ready && m.ink_color == cur_str.font_color) return;
    Rgb ink = LCD_Expand(cur_str.font_color);
    for (unsigned i = 0; i < MAX_ROW_BYTES; i++)
        m.ink[i] = i % 3 == 0 ? ink.r : i % 3 == 1 ? ink.g : ink.b;
    m.ink_color = cur_str.font_color;
    m.ink_ready = true;
}

// Each row of the glyph in K blocks of T (K * sizeof(T) >= its bytes, the
// last block ending at its right edge): all read, blended, then written.
template <typename T, unsigned K> void blend_rows(const AsciiGlyph &a, unsigned x, unsigned y) {
    constexpr unsigned B = sizeof(T);
    unsigned n = a.row_bytes, at[K];
    for (unsigned k = 0; k < K; k++) at[k] = std::min(k * B, n - B);
    T ink[K];
    for (unsigned k = 0; k < K; k++) memcpy(&ink[k], glyph_masks.ink + at[k], B);
    const uint8_t *mask = glyph_masks.pool + a.masks;
    uint8_t *row = LCD_PixelAt(x, y + a.first_row);
    for (unsigned r = 0; r < a.rows; r++, mask += n, row += LCD_WIDTH * LCD_BYTES_PER_PIXEL) {
        T screen[K], m[K];
        for (unsigned k = 0; k < K; k++) {
            memcpy(&screen[k], row + at[k], B);
            memcpy(&m[k], mask + at[k], B);
        }
        for (unsigned k = 0; k < K; k++) {
            screen[k] = (screen[k] & ~m[k]) | (ink[k] & m[k]);
            memcpy(row + at[k], &screen[k], B);
        }
    }
}

// A glyph wholly on the screen, in the widest blocks its rows hold.
void blend(const AsciiGlyph &a, unsigned x, unsigned y) {
    if (a.rows == 0) return;
    prepare_ink();
    unsigned n = a.row_bytes;
    if (n > 64)
        blend_rows<Vector16, MAX_ROW_BYTES / 16>(a, x, y);
    else if (n > 32)
        blend_rows<Vector16, 4>(a, x, y);
    else if (n >= 16)
        blend_rows<Vector16, 2>(a, x, y);
    else if (n >= 8)
        blend_rows<uint64_t, 2>(a, x, y);
    else if (n >= 4)
        blend_rows<uint32_t, 2>(a, x, y);
    else
        blend_rows<uint16_t, 2>(a, x, y);
}

// Draws the glyph with its top-left corner at x, y into the open drawing
// window and returns its width.
unsigned draw_glyph(int x, int y, uint32_t c) {
    if (const AsciiGlyph *a = ascii_glyph(c)) {
        if (x >= 0 && y >= 0 && x + a->row_bytes / LCD_BYTES_PER_PIXEL <= LCD_WIDTH &&
            y + cur_str.height <= LCD_HEIGHT) {
            LCD_MarkInk(x, y + a->first_row, a->row_bytes / LCD_BYTES_PER_PIXEL, a->rows);
            blend(*a, (unsigned)x, (unsigned)y);
            return a->width;
        }
    }
    Glyph g = get_glyph(c);
    if (!g.columns || g.drawn == 0) return g.width;
    // Only the part of the glyph on the screen is walked.
    int64_t b = bytes_per_column(), x0 = std::max<int64_t>(0, -(int64_t)x),
            x1 = std::min<int64_t>(g.drawn, (int64_t)LCD_WIDTH - x),
            y0 = std::max<int64_t>(0, -(int64_t)y),
            y1 = std::min<int64_t>(cur_str.height, (int64_t)LCD_HEIGHT - y);
    if (x0 >= x1 || y0 >= y1) return g.width;
    LCD_MarkInk(x + (int)x0, y + (int)y0, (int)(x1 - x0), (int)(y1 - y0));
    // Set bits of each column byte, found one by one; rows off the screen
    // are masked off the first and last byte.
    Rgb ink = LCD_Expand(cur_str.font_color);
    int first = (int)y0 / 8, last = ((int)y1 - 1) / 8;
    unsigned first_mask = 0xFFu << (y0 - first * 8), last_mask = 0xFFu >> (last * 8 + 8 - y1);
    for (int64_t i = x0; i < x1; i++) {
        const uint8_t *column = g.columns + i * b;
        for (int k = first; k <= last; k++) {
            unsigned bits = column[k];
            if (k == first) bits &= first_mask;
            if (k == last) bits &= last_mask;
            for (; bits; bits &= bits - 1)
                LCD_PutPixel((unsigned)(x + i), (unsigned)(y + k * 8 + std::countr_zero(bits)),
                             ink);
        }
    }
    return g.width;
}

// Glyphs are placed pixel by pixel (each marks its ink): one drawing
// window of the whole screen brackets a string or a character.
void text_start() {
    LCD_OpenScreen();
}

void print_char(uint32_t c) {
    if (c == LINE_FEED) {
        cur_str.x = cur_str.line_x;
        cur_str.y += cur_str.height + LINE_GAP;
        return;
    }
    cur_str.x += (int32_t)draw_glyph(cur_str.x, cur_str.y, c) + 1;
}

// UTF-8 of one code point, for reporting a single character drawn.
void encode_utf8(uint32_t c, char *out) {
    if (c < 0x80) {
        out[0] = (char)c;
        out[1] = '\0';
        return;
    }
    int len = c < 0x800 ? 2 : c < 0x10000 ? 3 : c < 0x200000 ? 4 : c < 0x4000000 ? 5 : 6;
    for (int i = len - 1; i > 0; i--, c >>= 6) out[i] = (char)(0x80 | (c & 0x3F));
    out[0] = (char)((0xFF00 >> len) | c);
    out[len] = '\0';
}

void report_char(int x, int y, uint32_t c) {
    char text[8];
    encode_utf8(c, text);
    TARGET().text_drawn(x, y, text);
}

} // namespace

unsigned FONT_GetFromString(const char *name) {
    if (!name[0] || strpbrk(name, "/\\")) return 0;
    char cut[FONT_NAME_LEN + 1];
    strlcpy(cut, name, sizeof(cut));
    for (int i = 0; i < NUM_FONT_NAMES; i++)
        if (FontNames[i][0] && strcasecmp(FontNames[i], cut) == 0) return (unsigned)i + 1;
    for (int i = 0; i < NUM_FONT_NAMES; i++) {
        if (!FontNames[i][0]) {
            memcpy(FontNames[i], cut, sizeof(cut));
            return (unsigned)i + 1;
        }
    }
    return 0;
}

unsigned LCD_SetFont(unsigned font) {
    unsigned previous = cur_str.font;
    if (font == previous) return previous;
    if (!open_font(font)) open_font(previous);
    return previous;
}

unsigned LCD_GetFont() {
    return cur_str.font;
}

void LCD_FontCacheReset() {
    for (HeldFont &h : held_fonts) {
        h.file.held = false;
        h.path[0] = '\0';
    }
    empty_pool();
}

void LCD_SetFontColor(uint16_t color) {
    cur_str.font_color = color;
}

void LCD_SetXY(int x, int y) {
    cur_str.line_x = cur_str.x = x;
    cur_str.y = y;
}

void LCD_PrintStringXY(int x, int y, const char *text) {
    LCD_SetXY(x, y);
    LCD_PrintString(text);
}

void LCD_PrintString(const char *text) {
    if (!cur_str.font || !text || !text[0]) return;
    TARGET().text_drawn(cur_str.x, cur_str.y, text);
    text_start();
    for (const char *p = text; *p;) {
        uint32_t c;
        p = utf8_to_u32(p, &c);
        if (c) print_char(c);
    }
    LCD_DrawStop();
}

void LCD_PrintChar(uint32_t c) {
    if (!cur_str.font) return;
    if (c == LINE_FEED) {
        print_char(c);
        return;
    }
    report_char(cur_str.x, cur_str.y, c);
    text_start();
    print_char(c);
    LCD_DrawStop();
}

void LCD_PrintCharXY(int x, int y, uint32_t c) {
    if (!cur_str.font) return;
    report_char(x, y, c);
    text_start();
    draw_glyph(x, y, c);
    LCD_DrawStop();
}

void LCD_GetCharDimensions(uint32_t c, uint16_t *w, uint16_t *h) {
    *w = (uint16_t)get_width(c);
    *h = cur_str.height;
}

void LCD_GetStringDimensions(const char *text, uint16_t *w, uint16_t *h) {
    *w = *h = 0;
    if (!cur_str.font || !text) return;
    uint32_t width = 0, line = 0, height = cur_str.height;
    for (const char *p = text; *p;) {
        uint32_t c;
        p = utf8_to_u32(p, &c);
        if (c == LINE_FEED) {
            height += cur_str.height + LINE_GAP;
            if (line > width) width = line;
            line = 0;
        } else if (c) {
            line += get_width(c) + 1;
        }
    }
    if (line > width) width = line;
    *w = (uint16_t)width;
    *h = (uint16_t)height;
}

const char *utf8_to_u32(const char *text, uint32_t *code_point) {
    const uint8_t *p = (const uint8_t *)text;
    *code_point = 0;
    if (p[0] < 0x80) {
        *code_point = p[0];
        return p[0] ? text + 1 : text;
    }
    // Sequence length and lead-byte payload by the count of leading ones.
    int len = 0;
    while (len < 8 && (p[0] & (0x80 >> len))) len++;
    if (len < 2 || len > 6) return text + 1;
    uint32_t value = p[0] & (0x7F >> len);
    for (int i = 1; i < len; i++) {
        if (!p[i]) return text + i;
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code_point = value;
    return text + len;
}
