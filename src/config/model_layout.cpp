/*
 * Turns the main page's layout lines into Model.layout and back. On reading, layout_key sends a
 * line either to the quick pages or to layout_element, which splits the value into numbers and
 * text, builds an element and puts it in the first empty slot. The shared seen_res decides between
 * the large and the small layout of one file, so it has to be reset before each file. Writing runs
 * through the slots up to the first empty one and uses the large section, whichever section the
 * elements came from.
 */
#include "config/model_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "config/layout.h"

namespace model_file {

namespace {

// The numbers at the start of an element value, and the text after them.
struct ElemValue {
    unsigned numbers[MAX_ELEM_NUMBERS];
    unsigned count;
    const char *text;
};

// False for a malformed number part: an empty or negative number, or more
// numbers than any kind takes. A separator before the text is no number.
bool parse_elem_value(const char *p, ElemValue &out) {
    // "10,20,Clock" gives the numbers 10 and 20 and the text "Clock"; "10,20" gives the same
    // numbers and an empty text.
    out.count = 0;
    while (isdigit((unsigned char)*p) || *p == '-') {
        if (*p == '-' || out.count == MAX_ELEM_NUMBERS) return false;
        unsigned v = 0;
        for (; isdigit((unsigned char)*p); p++)
            v = std::min(v * 10 + (unsigned)(*p - '0'), 100000u);
        out.numbers[out.count++] = v;
        if (*p != ',') break;
        p++;
    }
    // A comma here follows another comma or starts the value, as in "10,,Clock"; a minus directly
    // follows a digit, as in "10-5".
    if (*p == ',' || *p == '-') return false;
    out.text = p;
    return true;
}

// A box source by name: the clock, timers, telemetry values, channels.
// -1 for a PPM input, which a box cannot show.
int box_source_by_name(const char *name) {
    char buf[NAME_LEN];
    int src = find_name(
        name, BOX_CLOCK, BOX_LAST + 1,
        [&](unsigned s) { return GetBoxSourceReal(buf, sizeof(buf), s); }, lenient_equal);
    if (src >= 0) return src;
    // A name that is no box source still gives an element, with BOX_NONE as its source, unless it
    // names a PPM input.
    return INPUT_SourceNumber(INPUT_SourceByName(name)) >= SRC_PPM1 ? -1 : (int)BOX_NONE;
}

// A bar graph shows a channel 1...26, or nothing; -1 for other sources.
int bar_source_by_name(const char *name) {
    uint8_t src = INPUT_SourceByName(name);
    if (!src) return 0;
    // Channels are stored counting from 1, so SRC_CH1 becomes 1 and 0 stays free for "nothing";
    // write_element reverses this.
    return src >= SRC_CH1 && src < SRC_PPM1 ? (int)(src - SRC_CH1 + 1) : -1;
}

// A leading "!" marks an inverted switch. An unknown name gives 0, not -1, so the toggle is still
// made, without a source.
int toggle_source_by_name(const char *name) {
    bool inverted = name[0] == '!';
    int src = source_by_switch_name(inverted ? name + 1 : name);
    return src > 0 ? INPUT_SetInverted((unsigned)src, inverted) : 0;
}

// layout_element reports Ignored as 1, a handled line, but OutOfRange as 0, an error.
enum class Element { Made, Ignored, OutOfRange };

// The element a line of this kind describes. A line with the wrong count of
// numbers for its kind is ignored.
Element make_element(unsigned type, const ElemValue &v, LayoutElement &elem) {
    // Indexed by element type, so the order must follow the ELEM_ constants. A toggle has five
    // numbers: x, y and three icons.
    static constexpr unsigned counts[ELEM_LAST + 1] = {2, 2, 5, 2, 3, 3, 2, 2, 2};
    if (v.count != counts[type]) return Element::Ignored;
    int src = 0;
    switch (type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: src = box_source_by_name(v.text); break;
    case ELEM_TOGGLE:
        src = toggle_source_by_name(v.text);
        for (unsigned i = 0; i < NUM_TOGGLE_ICONS; i++) elem.extra[i] = (uint8_t)v.numbers[2 + i];
        break;
    case ELEM_BAR: src = bar_source_by_name(v.text); break;
    case ELEM_VTRIM:
    case ELEM_HTRIM: src = v.numbers[2] <= NUM_TRIMS ? (int)v.numbers[2] : -1; break;
    default: break;
    }
    if (src < 0) return Element::OutOfRange;
    elem.type = type & 0xF;
    elem.src = (uint8_t)src;
    unsigned x = v.numbers[0], y = v.numbers[1];
    // Checked before the masking below, which would otherwise turn an x of 600 into 88.
    if (x > MAX_COORD || y > MAX_COORD) return Element::OutOfRange;
    elem.x = x & MAX_COORD;
    elem.y = y & MAX_COORD;
    return Element::Made;
}

// The large layout wins over the small one, whichever comes first.
bool take_layout_section(bool small) {
    if (small) {
        if (seen_res == SEEN_LARGE) return false;
        if (!seen_res) seen_res = SEEN_SMALL;
    } else if (seen_res != SEEN_LARGE) {
        // The small layout's elements go when the first usable large one arrives; quick pages
        // stay, as they belong to no resolution.
        if (seen_res == SEEN_SMALL) memset(Model.layout.elem, 0, sizeof(Model.layout.elem));
        seen_res = SEEN_LARGE;
    }
    return true;
}

int layout_element(unsigned type, const char *value, bool small) {
    ElemValue v;
    if (!parse_elem_value(value, v)) return 1;
    // The shift centres a 320x240 layout on the 480x272 page: 10,20 becomes 90,36. It comes before
    // the range check, so a small x of 440 becomes 520 and is refused.
    if (small && v.count >= 2) {
        v.numbers[0] += SMALL_LAYOUT_DX;
        v.numbers[1] += SMALL_LAYOUT_DY;
    }
    LayoutElement elem{};
    Element made = make_element(type, v, elem);
    if (made != Element::Made) return made == Element::Ignored;
    // Nothing at all at 0,0 would end the list.
    if (ELEM_IsEmpty(elem) || !take_layout_section(small)) return 1;
    // With no empty slot left the element is dropped, and the line still counts as handled.
    for (LayoutElement &slot : Model.layout.elem) {
        if (!ELEM_IsEmpty(slot)) continue;
        slot = elem;
        break;
    }
    return 1;
}

int quickpage_key(const char *number_text, const char *value) {
    long long n = CONFIG_ParseNumber(number_text);
    // Page numbers in the file start at 1, so "quickpage1" fills index 0. A number outside the
    // range or an unknown page name changes nothing.
    if (n < 1 || n > NUM_QUICKPAGES) return 1;
    int page = find_name(value, 0, PAGE_COUNT, LAYOUT_QuickPageName, lenient_equal);
    if (page >= 0) Model.layout.quickpage[n - 1] = (uint8_t)page;
    return 1;
}

} // namespace

int layout_key(const char *section, const char *key, const char *value) {
    // Tested before the section name, so quick pages are taken from any section passed in, even
    // one whose elements are skipped.
    if (strncasecmp(key, QUICKPAGE, sizeof(QUICKPAGE) - 1) == 0)
        return quickpage_key(key + sizeof(QUICKPAGE) - 1, value);
    bool small = plain_equal(section, SECTION_GUI_SMALL);
    if (!small && !plain_equal(section, SECTION_GUI)) return 1;
    int type = find_name(key, 0, ELEM_LAST + 1, GetElemName, lenient_equal);
    return type < 0 ? 1 : layout_element((unsigned)type, value, small);
}

bool is_layout_section(const char *section) {
    return strncasecmp(section, SECTION_GUI_PREFIX, sizeof(SECTION_GUI_PREFIX) - 1) == 0;
}

// Must write the numbers in the order and count that make_element expects, or the line is lost on
// the next read.
void write_element(Writer &w, const LayoutElement &elem) {
    const char *name = GetElemName(elem.type);
    unsigned x = elem.x, y = elem.y, src = elem.src;
    char buf[NAME_LEN];
    FILE *fh = w.file();
    switch (elem.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        tfp_fprintf(fh, "%s=%u,%u,%s\n", name, x, y, GetBoxSourceReal(buf, sizeof(buf), src));
        break;
    case ELEM_TOGGLE: {
        // A switch with two positions has no use for the third icon, so 0 is written whatever the
        // element holds.
        bool two_positions = INPUT_NumSwitchPos(INPUT_SourceNumber(src)) == 2;
        tfp_fprintf(fh, "%s=%u,%u,%u,%u,%u,%s\n", name, x, y, elem.extra[0], elem.extra[1],
                    two_positions ? 0u : elem.extra[2],
                    INPUT_SourceNameAbbrevSwitchReal(buf, sizeof(buf), src));
        break;
    }
    case ELEM_BAR:
        tfp_fprintf(fh, "%s=%u,%u,%s\n", name, x, y,
                    source_name(buf, src ? (uint8_t)(src + SRC_CH1 - 1) : 0));
        break;
    case ELEM_VTRIM:
    case ELEM_HTRIM: tfp_fprintf(fh, "%s=%u,%u,%u\n", name, x, y, src); break;
    case ELEM_MODELICO:
    case ELEM_BATTERY:
    case ELEM_TXPOWER: tfp_fprintf(fh, "%s=%u,%u\n", name, x, y); break;
    default: break;
    }
}

void write_layout(Writer &w) {
    // Elements read from a small layout were shifted already, so writing them under the large
    // section keeps them from being shifted again on the next read.
    w.section(SECTION_GUI);
    for (const LayoutElement &elem : Model.layout.elem) {
        // Relies on the slots being filled without gaps; an element after an empty slot would not
        // be saved.
        if (ELEM_IsEmpty(elem)) break;
        write_element(w, elem);
    }
    for (unsigned i = 0; i < NUM_QUICKPAGES; i++) {
        unsigned page = Model.layout.quickpage[i];
        if (!page) continue;
        char key[16];
        tfp_snprintf(key, sizeof(key), "%s%u", QUICKPAGE, i + 1);
        w.text(key, LAYOUT_QuickPageName(page));
    }
}

} // namespace model_file
