#pragma once
// The small text formatter: %% %c %d %u %x %X %s, a 0 flag and a width;
// an l before the conversion is ignored, anything else after % is skipped.
#include <cstdarg>
#include <cstddef>
#include <cstdio>

int tfp_snprintf(char *buf, size_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int tfp_vsnprintf(char *buf, size_t size, const char *fmt, va_list ap);
// Unbounded: only for formats whose output size is known.
int tfp_sprintf(char *buf, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int tfp_fprintf(FILE *fh, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Discarded on this target.
int tfp_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
