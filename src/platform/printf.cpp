/*
 * Formats text into a bounded buffer, into a file or to nowhere. The public functions set up a
 * Sink and hand it to format, which parses the conversions and sends each output character through
 * Sink::put. The sink counts characters whether or not they are stored, so the result is the full
 * length of the text, even when the buffer cut it.
 */
#include "platform/printf.h"

#include <climits>
#include <cstdint>

namespace {

// Where formatted characters go: a bounded buffer or a file.
struct Sink {
    char *buf;
    size_t size;
    FILE *fh;
    size_t count;

    void put(char c) {
        // The last byte is held back for the terminator: with size 4, "hello" stores "hel" while
        // count ends at 5.
        if (fh)
            fputc(c, fh);
        else if (buf && count + 1 < size)
            buf[count] = c;
        count++;
    }
    void finish() {
        // The terminator follows the text, or takes the last byte when the text was cut; a size of
        // 0 writes nothing.
        if (!fh && buf && size) buf[count < size ? count : size - 1] = '\0';
    }
};

void put_padded(Sink &out, const char *text, size_t len, int width, char pad) {
    for (int i = (int)len; i < width; i++) out.put(pad);
    for (size_t i = 0; i < len; i++) out.put(text[i]);
}

void put_number(Sink &out, unsigned long long value, bool negative, unsigned base, bool upper,
                int width, bool zero) {
    // A 64-bit value has at most 20 decimal digits, which leaves room for the sign.
    char digits[24];
    size_t n = 0;
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first and are reversed below. The test comes last so that 0 still
    // gives one digit.
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value);
    // The sign has to come before padding zeros but after padding spaces: -5 in width 4 gives
    // "-005" with the 0 flag and "  -5" without.
    if (negative && zero) {
        out.put('-');
        width--;
    } else if (negative) {
        digits[n++] = '-';
    }
    char text[24];
    for (size_t i = 0; i < n; i++) text[i] = digits[n - 1 - i];
    put_padded(out, text, n, width, zero ? '0' : ' ');
}

void format(Sink &out, const char *fmt, va_list ap) {
    while (char c = *fmt++) {
        if (c != '%') {
            out.put(c);
            continue;
        }
        bool zero = false;
        int width = 0;
        if (*fmt == '0') {
            zero = true;
            fmt++;
        }
        while (*fmt >= '0' && *fmt <= '9') {
            // The width stops growing once it reaches 1000, so a long run of digits cannot
            // overflow it; the rest are still consumed.
            if (width < 1000) width = width * 10 + (*fmt - '0');
            fmt++;
        }
        bool is_long = false;
        if (*fmt == 'l') {
            is_long = true;
            fmt++;
        }
        char conv = *fmt;
        // A format that ends inside a conversion stops here, before fmt could step past its
        // terminator.
        if (!conv) break;
        fmt++;
        switch (conv) {
        case '%': out.put('%'); break;
        case 'c': {
            char ch = (char)va_arg(ap, int);
            put_padded(out, &ch, 1, width, ' ');
            break;
        }
        case 'd': {
            long long v = is_long ? va_arg(ap, long) : va_arg(ap, int);
            bool neg = v < 0;
            // Subtracting as unsigned gives the right magnitude even for the lowest value, whose
            // negation does not fit the signed type.
            unsigned long long mag = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
            put_number(out, mag, neg, 10, false, width, zero);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long v = is_long ? va_arg(ap, unsigned long) : va_arg(ap, unsigned);
            put_number(out, v, false, conv == 'u' ? 10 : 16, conv == 'X', width, zero);
            break;
        }
        case 's': {
            const char *s = va_arg(ap, const char *);
            if (!s) s = "";
            size_t len = 0;
            while (s[len]) len++;
            put_padded(out, s, len, width, ' ');
            break;
        }
        default: break;
        }
    }
}

int finish(Sink &out) {
    out.finish();
    return out.count > INT_MAX ? INT_MAX : (int)out.count;
}

} // namespace

int tfp_vsnprintf(char *buf, size_t size, const char *fmt, va_list ap) {
    Sink out{buf, size, nullptr, 0};
    format(out, fmt, ap);
    return finish(out);
}

int tfp_snprintf(char *buf, size_t size, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = tfp_vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

int tfp_sprintf(char *buf, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // With this size the bound in put is never reached, so the caller's buffer must hold the whole
    // text and its terminator.
    int n = tfp_vsnprintf(buf, SIZE_MAX, fmt, ap);
    va_end(ap);
    return n;
}

int tfp_fprintf(FILE *fh, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Sink out{nullptr, 0, fh, 0};
    format(out, fmt, ap);
    va_end(ap);
    return finish(out);
}

int tfp_printf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // With neither a file nor a buffer, put only counts, so the length is still returned.
    Sink out{nullptr, 0, nullptr, 0};
    format(out, fmt, ap);
    va_end(ap);
    return finish(out);
}
