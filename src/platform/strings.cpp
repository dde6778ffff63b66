/*
 * Bounded copying, strict number parsing and loose name comparison for C strings, with one shared
 * scratch buffer that each tempstring_cpy overwrites.
 */
#include "platform/strings.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

char tempstring[TEMPSTRING_SIZE];

size_t strlcpy(char *dst, const char *src, size_t size) {
    size_t len = strlen(src);
    if (size) {
        size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return len;
}

void tempstring_cpy(const char *src) {
    strlcpy(tempstring, src, sizeof(tempstring));
}

void strlcpy_whole(char *dst, const char *src, size_t size) {
    if (strlcpy(dst, src ? src : "", size) < size) return;
    // Finds the last character's lead byte and drops the character if it was cut: with size 4,
    // "ab" plus a two-byte character keeps only "ab". The size must be at least 1.
    size_t len = size - 1, lead = len;
    while (lead > 0 && ((uint8_t)dst[lead - 1] & 0xC0) == 0x80) lead--;
    if (lead > 0) {
        uint8_t c = (uint8_t)dst[lead - 1];
        size_t bytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (lead - 1 + bytes > len) len = lead - 1;
    }
    dst[len] = '\0';
}

int exact_atoi(const char *str) {
    while (*str == ' ' || *str == '\t') str++;
    bool negative = false;
    if (*str == '-' || *str == '+') negative = *str++ == '-';
    if (!isdigit((unsigned char)*str)) return 0;
    long long value = 0;
    for (; isdigit((unsigned char)*str); str++) {
        value = value * 10 + (*str - '0');
        // One past INT_MAX is let through here so that INT_MIN can be parsed; stopping early also
        // keeps value from overflowing.
        if (value > (long long)INT_MAX + 1) return 0;
    }
    // Trailing text makes the whole string 0, so "12a" is not 12.
    if (*str) return 0;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return (int)value;
}

int mapstrcasecmp(const char *a, const char *b) {
    auto fold = [](char c) { return c == '_' ? ' ' : (char)tolower((unsigned char)c); };
    while (*a && fold(*a) == fold(*b)) a++, b++;
    return fold(*a) - fold(*b);
}
