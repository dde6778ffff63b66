// Builds the shipped images from the drawing descriptions in tools/images.
//
//   make_images [--check] ROOT
//
// Reads every ROOT/tools/images/*.img in name order and writes the images
// they describe below ROOT (BMP files, and the run-length USB logo as a C++
// header). With --check nothing is written: each output is compared with the
// file in ROOT and the differences are listed (exit code 1).
//
// The language, one statement a line ('#' at the start of a line comments):
//
//   output DIR                      later file names are below ROOT/DIR
//   fonts DIR                       .fon files for text are read from ROOT/DIR
//   color NAME COLOR                a palette entry
//   set NAME EXPR                   a number usable in later expressions
//   def NAME ... enddef             a macro; NAME ARGS... runs it with $1...$9
//   image FILE W H FORMAT [MATTE] [dither]
//                                   starts an image: FORMAT rgb565 or argb1555;
//                                   partly covered pixels are blended over
//                                   MATTE (default black); dither spreads the
//                                   rounding to 16 bits over a 4 x 4 pattern
//                                   (for gradients; colours exact in 16 bits,
//                                   such as #101420, stay flat)
//   logo FILE W H RUNS              starts the run-length logo (white on black)
//   end                             writes the image
//
// Drawing (coordinates may be expressions such as $1+4 or (W-2)/2; colours
// are #RRGGBB or palette names, with @OPACITY from 0 to 1):
//
//   fill C                          the whole canvas
//   rect X Y W H C                  rrect X Y W H R C
//   rframe X Y W H R T C            a rounded outline T thick, inside the box
//   grad X Y W H R C1 C2            rounded box, C1 at the top to C2 at the bottom
//   circle X Y R C                  ring X Y R T C
//   ellipse X Y RX RY C
//   line X0 Y0 X1 Y1 T C            a stroke with round ends
//   polyline T C X Y X Y ...        strokes joined with round joins
//   poly C X Y X Y ...              a filled polygon
//   arc X Y R T A0 A1 C             part of a ring, degrees clockwise from 3 o'clock
//   pie X Y R A0 A1 C               a filled sector
//   text X Y FONT C "TEXT"          the font's cell with its top-left at X Y
//   ctext X Y FONT C "TEXT"         the text's box centred on X Y
//   push DX DY [S]  /  pop          move (and scale) what follows
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SAMPLES = 4; // per pixel and axis

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

[[noreturn]] void fail(const std::string &where, const std::string &what) {
    fprintf(stderr, "make_images: %s: %s\n", where.c_str(), what.c_str());
    exit(2);
}

// ---- expressions ----

class Expr {
public:
    Expr(const std::string &text, const std::map<std::string, double> &vars)
        : s_(text), vars_(vars) {}
    bool eval(double *out) {
        pos_ = 0;
        ok_ = true;
        double v = sum();
        if (!ok_ || pos_ != s_.size()) return false;
        *out = v;
        return true;
    }

private:
    double sum() {
        double v = product();
        while (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
            char op = s_[pos_++];
            double r = product();
            v = op == '+' ? v + r : v - r;
        }
        return v;
    }
    double product() {
        double v = unary();
        while (pos_ < s_.size() && (s_[pos_] == '*' || s_[pos_] == '/')) {
            char op = s_[pos_++];
            double r = unary();
            v = op == '*' ? v * r : v / r;
        }
        return v;
    }
    double unary() {
        if (pos_ < s_.size() && s_[pos_] == '-') {
            pos_++;
            return -unary();
        }
        return atom();
    }
    double atom() {
        if (pos_ < s_.size() && s_[pos_] == '(') {
            pos_++;
            double v = sum();
            if (pos_ >= s_.size() || s_[pos_] != ')') ok_ = false;
            pos_++;
            return v;
        }
        size_t start = pos_;
        if (pos_ < s_.size() && (isalpha((unsigned char)s_[pos_]) || s_[pos_] == '_')) {
            while (pos_ < s_.size() && (isalnum((unsigned char)s_[pos_]) || s_[pos_] == '_'))
                pos_++;
            auto it = vars_.find(s_.substr(start, pos_ - start));
            if (it == vars_.end()) ok_ = false;
            return it == vars_.end() ? 0 : it->second;
        }
        while (pos_ < s_.size() && (isdigit((unsigned char)s_[pos_]) || s_[pos_] == '.')) pos_++;
        if (start == pos_) ok_ = false;
        return atof(s_.substr(start, pos_ - start).c_str());
    }

    const std::string &s_;
    const std::map<std::string, double> &vars_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// ---- fonts (the firmware's .fon format) ----

struct Font {
    int height = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<uint8_t> data;
    size_t offsets_at = 0;

    uint32_t le24(size_t at) const {
        return data[at] | (data[at + 1] << 8) | ((uint32_t)data[at + 2] << 16);
    }
    int bytes_per_column() const { return (height - 1) / 8 + 1; }
    // The glyph's columns, glyph 0 for a character in no range.
    std::pair<const uint8_t *, int> glyph(uint32_t c) const {
        uint32_t n = 0, sum = 0;
        for (auto [first, last] : ranges) {
            if (c >= first && c <= last) {
                n = sum + c - first;
                break;
            }
            sum += last - first + 1;
        }
        uint32_t start = le24(offsets_at + 3 * n), end = le24(offsets_at + 3 * n + 3);
        return {data.data() + start, (int)((end - start) / bytes_per_column())};
    }
};

Font load_font(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    Font f;
    f.data.assign(std::istreambuf_iterator<char>(in), {});
    if (f.data.size() < 5) fail(path.string(), "not a font");
    f.height = f.data[0];
    size_t at = 1;
    for (;; at += 4) {
        uint32_t first = f.data[at] | (f.data[at + 1] << 8),
                 last = f.data[at + 2] | (f.data[at + 3] << 8);
        if (!first && !last) break;
        f.ranges.push_back({first, last});
    }
    f.offsets_at = at + 4;
    return f;
}

// Decodes UTF-8 text into code points.
std::vector<uint32_t> code_points(const std::string &text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = (unsigned char)text[i];
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len && i + k < text.size(); k++) c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

// ---- the canvas ----

struct Transform {
    double dx = 0, dy = 0, s = 1;
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_((size_t)w * h, Color{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints color where inside(x, y) holds, x and y in source coordinates;
    // box is the shape's bounding box in source coordinates.
    void paint(const Transform &t, double x0, double y0, double x1, double y1,
               const std::function<bool(double, double)> &inside,
               const std::function<Color(double, double)> &color) {
        int cx0 = std::max(0, (int)std::floor(x0 * t.s + t.dx)) - 1;
        int cy0 = std::max(0, (int)std::floor(y0 * t.s + t.dy)) - 1;
        int cx1 = std::min(w_ - 1, (int)std::ceil(x1 * t.s + t.dx));
        int cy1 = std::min(h_ - 1, (int)std::ceil(y1 * t.s + t.dy));
        for (int py = std::max(cy0, 0); py <= cy1; py++) {
            for (int px = std::max(cx0, 0); px <= cx1; px++) {
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; sy++)
                    for (int sx = 0; sx < SAMPLES; sx++) {
                        double x = (px + (sx + 0.5) / SAMPLES - t.dx) / t.s;
                        double y = (py + (sy + 0.5) / SAMPLES - t.dy) / t.s;
                        hits += inside(x, y);
                    }
                if (!hits) continue;
                double cover = hits / double(SAMPLES * SAMPLES);
                Color c = color(((px + 0.5) - t.dx) / t.s, ((py + 0.5) - t.dy) / t.s);
                blend(px, py, c, cover);
            }
        }
    }
    // Premultiplied colour and coverage of one pixel.
    const Color &at(int x, int y) const { return px_[(size_t)y * w_ + x]; }

private:
    void blend(int x, int y, const Color &c, double cover) {
        Color &d = px_[(size_t)y * w_ + x];
        double a = c.a * cover;
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
    }

    int w_, h_;
    std::vector<Color> px_;
};

// ---- shapes ----

bool in_round_rect(double x, double y, double bx, double by, double bw, double bh, double r) {
    if (x < bx || y < by || x >= bx + bw || y >= by + bh) return false;
    r = std::min({r, bw / 2, bh / 2});
    double cx = std::clamp(x, bx + r, bx + bw - r), cy = std::clamp(y, by + r, by + bh - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

double segment_distance2(double x, double y, double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0;
    double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
    return ex * ex + ey * ey;
}

bool in_polygon(double x, double y, const std::vector<double> &p) {
    int winding = 0;
    size_t n = p.size() / 2;
    for (size_t i = 0; i < n; i++) {
        double x0 = p[2 * i], y0 = p[2 * i + 1], x1 = p[2 * ((i + 1) % n)],
               y1 = p[2 * ((i + 1) % n) + 1];
        double side = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
        if (y0 <= y && y1 > y && side > 0) winding++;
        if (y1 <= y && y0 > y && side < 0) winding--;
    }
    return winding != 0;
}

// Angle in degrees within [a0, a1], clockwise from 3 o'clock.
bool in_angle(double x, double y, double a0, double a1) {
    double a = std::atan2(y, x) * 180 / M_PI;
    while (a < a0) a += 360;
    while (a >= a0 + 360) a -= 360;
    return a <= a1;
}

// ---- the interpreter ----

struct Macro {
    std::vector<std::pair<std::string, int>> lines; // text and source line
    std::string file;
};

struct Output {
    fs::path path;
    std::vector<uint8_t> bytes;
};

class Interpreter {
public:
    Interpreter(const fs::path &root) : root_(root) {}

    void run_file(const fs::path &path) {
        std::ifstream in(path);
        if (!in) fail(path.string(), "cannot read");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) statement(line, path.filename().string(), ++n);
        if (defining_) fail(path.string(), "def without enddef");
        if (canvas_) fail(path.string(), "image without end");
    }
    const std::vector<Output> &outputs() const { return outputs_; }

private:
    std::string where() const { return file_ + ":" + std::to_string(line_); }

    static std::vector<std::string> tokens(const std::string &line) {
        std::vector<std::string> out;
        for (size_t i = 0; i < line.size();) {
            if (isspace((unsigned char)line[i])) {
                i++;
            } else if (line[i] == '"') {
                std::string s;
                for (i++; i < line.size() && line[i] != '"'; i++) {
                    if (line[i] == '\\' && i + 1 < line.size()) i++;
                    s += line[i];
                }
                i++;
                out.push_back("\"" + s);
            } else {
                size_t start = i;
                while (i < line.size() && !isspace((unsigned char)line[i])) i++;
                out.push_back(line.substr(start, i - start));
            }
        }
        return out;
    }

    double num(const std::string &t) {
        double v;
        if (!Expr(t, vars_).eval(&v)) fail(where(), "bad number: " + t);
        return v;
    }
    int whole(const std::string &t) { return (int)std::lround(num(t)); }

    Color color(const std::string &t) {
        std::string name = t, opacity;
        if (size_t at = t.find('@'); at != std::string::npos) {
            name = t.substr(0, at);
            opacity = t.substr(at + 1);
        }
        Color c;
        if (name.size() == 7 && name[0] == '#') {
            auto v = (unsigned)strtoul(name.c_str() + 1, nullptr, 16);
            c = {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1};
        } else if (auto it = palette_.find(name); it != palette_.end()) {
            c = it->second;
        } else {
            fail(where(), "unknown colour: " + t);
        }
        if (!opacity.empty()) c.a *= num(opacity);
        return c;
    }

    std::string text(const std::string &t) {
        if (t.empty() || t[0] != '"') fail(where(), "text expected: " + t);
        return t.substr(1);
    }

    const Font &font(const std::string &name) {
        auto it = fonts_.find(name);
        if (it == fonts_.end())
            it = fonts_.emplace(name, load_font(root_ / font_dir_ / (name + ".fon"))).first;
        return it->second;
    }

    void need(const std::vector<std::string> &t, size_t n) {
        if (t.size() < n) fail(where(), "too few values for " + t[0]);
    }

    void statement(std::string line, const std::string &file, int n) {
        file_ = file;
        line_ = n;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') return;
        std::vector<std::string> t = tokens(line);
        if (defining_) {
            if (t[0] == "enddef")
                defining_ = nullptr;
            else
                defining_->lines.push_back({line, n});
            return;
        }
        if (t[0] == "def") {
            need(t, 2);
            defining_ = &macros_[t[1]];
            *defining_ = Macro{{}, file};
        } else if (auto it = macros_.find(t[0]); it != macros_.end()) {
            expand(it->second, t);
        } else if (t[0] == "output") {
            need(t, 2);
            output_dir_ = t[1];
        } else if (t[0] == "fonts") {
            need(t, 2);
            font_dir_ = t[1];
        } else if (t[0] == "color") {
            need(t, 3);
            palette_[t[1]] = color(t[2]);
        } else if (t[0] == "set") {
            need(t, 3);
            vars_[t[1]] = num(t[2]);
        } else if (t[0] == "image" || t[0] == "logo") {
            begin_image(t);
        } else if (t[0] == "end") {
            end_image();
        } else {
            draw(t);
        }
    }

    // Runs a macro's lines with $1...$9 replaced by the arguments.
    void expand(const Macro &m, const std::vector<std::string> &args) {
        if (++depth_ > 20) fail(where(), "macros nested too deep");
        std::string caller = where();
        for (const auto &[text, n] : m.lines) {
            std::string line = text;
            for (int k = 9; k >= 1; k--) {
                std::string key = "$" + std::to_string(k);
                std::string value = (size_t)k < args.size() ? args[k] : "";
                if (!value.empty() && value[0] == '"') value = "\"" + value.substr(1) + "\"";
                for (size_t at; (at = line.find(key)) != std::string::npos;)
                    line.replace(at, key.size(), value);
            }
            statement(line, m.file + " (from " + caller + ")", n);
        }
        depth_--;
    }

    void begin_image(const std::vector<std::string> &t) {
        if (canvas_) fail(where(), "image inside an image");
        need(t, 5);
        logo_ = t[0] == "logo";
        target_ = root_ / output_dir_ / t[1];
        canvas_ = std::make_unique<Canvas>(whole(t[2]), whole(t[3]));
        transparent_ = dither_ = false;
        matte_ = Color{0, 0, 0, 1};
        if (logo_) {
            runs_ = whole(t[4]);
        } else if (t[4] == "argb1555" || t[4] == "rgb565") {
            transparent_ = t[4] == "argb1555";
            for (size_t i = 5; i < t.size(); i++) {
                if (t[i] == "dither")
                    dither_ = true;
                else
                    matte_ = color(t[i]);
            }
        } else {
            fail(where(), "unknown format " + t[4]);
        }
        stack_.clear();
        tf_ = Transform{};
        vars_["W"] = canvas_->width();
        vars_["H"] = canvas_->height();
    }

    Color flat(int x, int y) const {
        const Color &p = canvas_->at(x, y);
        return {p.r + matte_.r * (1 - p.a), p.g + matte_.g * (1 - p.a), p.b + matte_.b * (1 - p.a),
                p.a};
    }

    void end_image() {
        if (!canvas_) fail(where(), "end without image");
        outputs_.push_back({target_, logo_ ? logo_header() : bmp()});
        canvas_.reset();
    }

    static void put16(std::vector<uint8_t> &o, unsigned v) {
        o.push_back(v & 0xFF);
        o.push_back((v >> 8) & 0xFF);
    }
    static void put32(std::vector<uint8_t> &o, uint32_t v) {
        put16(o, v & 0xFFFF);
        put16(o, v >> 16);
    }

    // Bottom-up 16-bit rows, padded to 4 bytes, after a header with the four
    // channel masks (the alpha mask only for ARGB1555).
    std::vector<uint8_t> bmp() const {
        int w = canvas_->width(), h = canvas_->height();
        uint32_t stride = (w * 2 + 3) & ~3u, data_at = 70, size = data_at + stride * h;
        std::vector<uint8_t> o;
        o.push_back('B');
        o.push_back('M');
        put32(o, size);
        put32(o, 0);
        put32(o, data_at);
        put32(o, 56); // information header with the four masks
        put32(o, w);
        put32(o, h);
        put16(o, 1);
        put16(o, 16);
        put32(o, 3);
        put32(o, stride * h);
        put32(o, 2835);
        put32(o, 2835);
        put32(o, 0);
        put32(o, 0);
        put32(o, transparent_ ? 0x7C00 : 0xF800);
        put32(o, transparent_ ? 0x03E0 : 0x07E0);
        put32(o, 0x001F);
        put32(o, transparent_ ? 0x8000 : 0);
        for (int y = h - 1; y >= 0; y--) {
            for (int x = 0; x < w; x++) {
                Color c = flat(x, y);
                // Channels keep their top bits, as the firmware turns RRGGBB
                // into 16 bits; dithering adds a threshold below one step,
                // so colours that are exact in 16 bits stay flat.
                static constexpr int BAYER[4][4] = {
                    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                double threshold = dither_ ? BAYER[y % 4][x % 4] / 16.0 : 0;
                auto q = [threshold](double v, int bits) {
                    int max = (1 << bits) - 1;
                    double steps = std::clamp(v, 0.0, 1.0) * 255 / (1 << (8 - bits));
                    return (unsigned)std::min<double>(max, std::floor(steps + threshold + 1e-6));
                };
                unsigned p =
                    transparent_
                        ? (c.a >= 0.5 ? 0x8000 | q(c.r, 5) << 10 | q(c.g, 5) << 5 | q(c.b, 5) : 0)
                        : q(c.r, 5) << 11 | q(c.g, 6) << 5 | q(c.b, 5);
                put16(o, p);
            }
            for (uint32_t pad = w * 2; pad < stride; pad++) o.push_back(0);
        }
        return o;
    }

    // Runs of at most 127 pixels in row order, longest runs split until
    // there are exactly the runs asked for.
    std::vector<uint8_t> logo_header() const {
        int w = canvas_->width(), h = canvas_->height();
        std::vector<std::pair<bool, int>> runs;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                Color c = flat(x, y);
                bool on = (c.r + c.g + c.b) / 3 >= 0.5;
                if (!runs.empty() && runs.back().first == on && runs.back().second < 127)
                    runs.back().second++;
                else
                    runs.push_back({on, 1});
            }
        if ((int)runs.size() > runs_)
            fail(target_.string(),
                 std::to_string(runs.size()) + " runs, more than " + std::to_string(runs_));
        while ((int)runs.size() < runs_) {
            auto longest = std::max_element(runs.begin(), runs.end(),
                                            [](auto &a, auto &b) { return a.second < b.second; });
            if (longest->second < 2) fail(target_.string(), "too few pixels for the runs");
            int half = longest->second / 2;
            longest->second -= half;
            runs.insert(longest + 1, {longest->first, half});
        }
        std::ostringstream s;
        s << "#pragma once\n// The USB trident shown while the configuration directory is missing: "
          << w << " x " << h << "\n// pixels, white on black, in " << runs_
          << " runs. Made by tools/make_images; do not edit.\n#include <cstdint>\n\n"
          << "// clang-format off\nconstexpr uint8_t usb_logo[] = {\n";
        std::vector<unsigned> bytes = {(unsigned)w >> 8,     (unsigned)w & 0xFF,
                                       (unsigned)h >> 8,     (unsigned)h & 0xFF,
                                       (unsigned)runs_ >> 8, (unsigned)runs_ & 0xFF};
        for (auto [on, count] : runs) bytes.push_back((on ? 0x80u : 0) | (unsigned)count);
        for (size_t i = 0; i < bytes.size(); i++) {
            char hex[8];
            snprintf(hex, sizeof(hex), "0x%02x,", bytes[i]);
            s << (i % 12 == 0 ? "    " : " ") << hex
              << (i % 12 == 11 || i + 1 == bytes.size() ? "\n" : "");
        }
        s << "};\n// clang-format on\n";
        std::string str = s.str();
        return {str.begin(), str.end()};
    }

    void shape(double x0, double y0, double x1, double y1,
               const std::function<bool(double, double)> &inside, const Color &c) {
        canvas_->paint(tf_, x0, y0, x1, y1, inside, [c](double, double) { return c; });
    }

    std::vector<double> points(const std::vector<std::string> &t, size_t from) {
        std::vector<double> p;
        for (size_t i = from; i < t.size(); i++) p.push_back(num(t[i]));
        if (p.size() < 4 || p.size() % 2) fail(where(), "pairs of coordinates expected");
        return p;
    }

    void print(const std::vector<std::string> &t, bool centred) {
        need(t, 6);
        const Font &f = font(t[3]);
        Color c = color(t[4]);
        std::vector<uint32_t> cps = code_points(text(t[5]));
        double x = num(t[1]), y = num(t[2]);
        if (centred) {
            int width = -1;
            for (uint32_t cp : cps) width += f.glyph(cp).second + 1;
            x -= width / 2.0;
            y -= f.height / 2.0;
            x = std::round(x);
            y = std::round(y);
        }
        int b = f.bytes_per_column();
        for (uint32_t cp : cps) {
            auto [bits, width] = f.glyph(cp);
            for (int i = 0; i < width; i++)
                for (int j = 0; j < f.height; j++)
                    if (bits[i * b + j / 8] & (1 << (j % 8))) {
                        double px = x + i, py = y + j;
                        shape(
                            px, py, px + 1, py + 1,
                            [=](double sx, double sy) {
                                return sx >= px && sx < px + 1 && sy >= py && sy < py + 1;
                            },
                            c);
                    }
            x += width + 1;
        }
    }

    void draw(const std::vector<std::string> &t) {
        if (!canvas_) fail(where(), "drawing outside an image: " + t[0]);
        const std::string &op = t[0];
        if (op == "fill") {
            need(t, 2);
            double w = canvas_->width(), h = canvas_->height();
            Transform saved = tf_;
            tf_ = Transform{};
            shape(
                0, 0, w, h, [](double, double) { return true; }, color(t[1]));
            tf_ = saved;
        } else if (op == "rect" || op == "rrect") {
            bool round = op == "rrect";
            need(t, round ? 7 : 6);
            double x = num(t[1]), y = num(t[2]), w = num(t[3]), h = num(t[4]),
                   r = round ? num(t[5]) : 0;
            shape(
                x, y, x + w, y + h,
                [=](double sx, double sy) { return in_round_rect(sx, sy, x, y, w, h, r); },
                color(t[round ? 6 : 5]));
        } else if (op == "rframe") {
            need(t, 8);
            double x = num(t[1]), y = num(t[2]), w = num(t[3]), h = num(t[4]), r = num(t[5]),
                   k = num(t[6]);
            shape(
                x, y, x + w, y + h,
                [=](double sx, double sy) {
                    return in_round_rect(sx, sy, x, y, w, h, r) &&
                           !in_round_rect(sx, sy, x + k, y + k, w - 2 * k, h - 2 * k,
                                          std::max(0.0, r - k));
                },
                color(t[7]));
        } else if (op == "grad") {
            need(t, 8);
            double x = num(t[1]), y = num(t[2]), w = num(t[3]), h = num(t[4]), r = num(t[5]);
            Color top = color(t[6]), bottom = color(t[7]);
            canvas_->paint(
                tf_, x, y, x + w, y + h,
                [=](double sx, double sy) { return in_round_rect(sx, sy, x, y, w, h, r); },
                [=](double, double sy) {
                    double f = std::clamp((sy - y) / h, 0.0, 1.0);
                    return Color{top.r + (bottom.r - top.r) * f, top.g + (bottom.g - top.g) * f,
                                 top.b + (bottom.b - top.b) * f, top.a + (bottom.a - top.a) * f};
                });
        } else if (op == "circle" || op == "ring") {
            bool ring = op == "ring";
            need(t, ring ? 6 : 5);
            double x = num(t[1]), y = num(t[2]), r = num(t[3]), inner = ring ? r - num(t[4]) : -1;
            shape(
                x - r, y - r, x + r, y + r,
                [=](double sx, double sy) {
                    double d2 = (sx - x) * (sx - x) + (sy - y) * (sy - y);
                    return d2 <= r * r && (inner < 0 || d2 >= inner * inner);
                },
                color(t[ring ? 5 : 4]));
        } else if (op == "ellipse") {
            need(t, 6);
            double x = num(t[1]), y = num(t[2]), rx = num(t[3]), ry = num(t[4]);
            shape(
                x - rx, y - ry, x + rx, y + ry,
                [=](double sx, double sy) {
                    double u = (sx - x) / rx, v = (sy - y) / ry;
                    return u * u + v * v <= 1;
                },
                color(t[5]));
        } else if (op == "line") {
            need(t, 7);
            stroke({num(t[1]), num(t[2]), num(t[3]), num(t[4])}, num(t[5]), color(t[6]));
        } else if (op == "polyline") {
            need(t, 7);
            stroke(points(t, 3), num(t[1]), color(t[2]));
        } else if (op == "poly") {
            need(t, 8);
            std::vector<double> p = points(t, 2);
            auto [xmin, xmax] = bounds(p, 0);
            auto [ymin, ymax] = bounds(p, 1);
            shape(
                xmin, ymin, xmax, ymax, [p](double sx, double sy) { return in_polygon(sx, sy, p); },
                color(t[1]));
        } else if (op == "arc") {
            need(t, 8);
            double x = num(t[1]), y = num(t[2]), r = num(t[3]), k = num(t[4]), a0 = num(t[5]),
                   a1 = num(t[6]);
            shape(
                x - r, y - r, x + r, y + r,
                [=](double sx, double sy) {
                    double d2 = (sx - x) * (sx - x) + (sy - y) * (sy - y);
                    return d2 <= r * r && d2 >= (r - k) * (r - k) &&
                           in_angle(sx - x, sy - y, a0, a1);
                },
                color(t[7]));
        } else if (op == "pie") {
            need(t, 7);
            double x = num(t[1]), y = num(t[2]), r = num(t[3]), a0 = num(t[4]), a1 = num(t[5]);
            shape(
                x - r, y - r, x + r, y + r,
                [=](double sx, double sy) {
                    return (sx - x) * (sx - x) + (sy - y) * (sy - y) <= r * r &&
                           in_angle(sx - x, sy - y, a0, a1);
                },
                color(t[6]));
        } else if (op == "text" || op == "ctext") {
            print(t, op == "ctext");
        } else if (op == "push") {
            need(t, 3);
            stack_.push_back(tf_);
            double s = t.size() > 3 ? num(t[3]) : 1;
            tf_ = Transform{tf_.dx + num(t[1]) * tf_.s, tf_.dy + num(t[2]) * tf_.s, tf_.s * s};
        } else if (op == "pop") {
            if (stack_.empty()) fail(where(), "pop without push");
            tf_ = stack_.back();
            stack_.pop_back();
        } else {
            fail(where(), "unknown statement " + op);
        }
    }

    static std::pair<double, double> bounds(const std::vector<double> &p, size_t axis) {
        double lo = 1e9, hi = -1e9;
        for (size_t i = axis; i < p.size(); i += 2)
            lo = std::min(lo, p[i]), hi = std::max(hi, p[i]);
        return {lo, hi};
    }

    void stroke(const std::vector<double> &p, double width, const Color &c) {
        auto [xmin, xmax] = bounds(p, 0);
        auto [ymin, ymax] = bounds(p, 1);
        double r = width / 2;
        shape(
            xmin - r, ymin - r, xmax + r, ymax + r,
            [=](double sx, double sy) {
                for (size_t i = 0; i + 3 < p.size(); i += 2)
                    if (segment_distance2(sx, sy, p[i], p[i + 1], p[i + 2], p[i + 3]) <= r * r)
                        return true;
                return false;
            },
            c);
    }

    fs::path root_;
    std::string file_, output_dir_, font_dir_;
    int line_ = 0, depth_ = 0;
    std::map<std::string, Color> palette_;
    std::map<std::string, double> vars_;
    std::map<std::string, Macro> macros_;
    std::map<std::string, Font> fonts_;
    Macro *defining_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    fs::path target_;
    bool transparent_ = false, logo_ = false, dither_ = false;
    int runs_ = 0;
    Color matte_;
    Transform tf_;
    std::vector<Transform> stack_;
    std::vector<Output> outputs_;
};

std::vector<uint8_t> read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

int main(int argc, char **argv) {
    bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        fputs("usage: make_images [--check] ROOT\n", stderr);
        return 2;
    }
    fs::path root = argv[argc - 1];
    std::vector<fs::path> sources;
    for (const auto &entry : fs::directory_iterator(root / "tools" / "images"))
        if (entry.path().extension() == ".img") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());

    Interpreter interp(root);
    for (const fs::path &source : sources) interp.run_file(source);

    int stale = 0;
    for (const Output &out : interp.outputs()) {
        if (check) {
            if (read_file(out.path) != out.bytes) {
                printf("out of date: %s\n", fs::relative(out.path, root).c_str());
                stale++;
            }
            continue;
        }
        fs::create_directories(out.path.parent_path());
        fs::path tmp = out.path.string() + ".tmp";
        std::ofstream(tmp, std::ios::binary)
            .write((const char *)out.bytes.data(), (long)out.bytes.size());
        fs::rename(tmp, out.path);
    }
    if (check && stale)
        printf("%d image(s) differ from tools/images; run tools/make_assets\n", stale);
    if (!check) printf("%zu images written\n", interp.outputs().size());
    return stale ? 1 : 0;
}
