#pragma once
// Translation files and the lookup of translated texts. The files in
// "language" whose names begin with "lang" are languages 1, 2, ... in
// directory order; language 0 is the built-in English.
#include <cstddef>
#include <cstdint>

constexpr int LANG_TEXT_BYTES = 8192; // translated texts, each zero-terminated
constexpr int LANG_TABLE_SIZE = 430;  // lookup entries, the last always free for the end mark
constexpr int LANG_MAX_LINE = 300;    // buffer per line of a translation file

// Loads translation number index and makes it the transmitter's setting;
// index when it is active, else 0: English is shown, the setting stays (a
// file that is there but cannot be read is reported).
int CONFIG_ReadLang(unsigned index);
// Off: texts stay untranslated, so that names written to files are English.
// Calls nest: translation comes back on with the last matching "on".
void CONFIG_EnableLanguage(int on);
// The translation of text, or text itself.
const char *_tr(const char *text);
// Marks a text that reaches _tr later (from a table or through a helper), so
// that the list of texts for translators finds it; returns it unchanged.
constexpr const char *_tr_noop(const char *text) {
    return text;
}
// The 32-bit FNV-1 hash folded to 16 bits.
uint16_t fnv_16_str(const char *text);
// The name of language index as the language list shows it; 0 when there
// is no such language.
int CONFIG_LanguageName(unsigned index, char *name, size_t size);
