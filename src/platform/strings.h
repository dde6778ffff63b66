#pragma once
// String helpers and the shared scratch string.
#include <cstddef>

enum { TEMPSTRING_SIZE = 400 };
extern char tempstring[TEMPSTRING_SIZE];

size_t strlcpy(char *dst, const char *src, size_t size);
void tempstring_cpy(const char *src);
// As strlcpy (a null source gives ""), but a cut falls before a UTF-8
// character that would not fit whole.
void strlcpy_whole(char *dst, const char *src, size_t size);
int exact_atoi(const char *str);
// Compares case-insensitively, a space matching an underscore (names the user
// may write either way, such as switch names in model files).
int mapstrcasecmp(const char *a, const char *b);
