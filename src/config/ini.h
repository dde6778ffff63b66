#pragma once
// The INI reader: hands every key of a file to its owner's handler.
//
// The handler gets the section ("" before the first header), the key and the
// value, trimmed. It returns 1 when it accepts the line, -1 to stop reading
// after this line, anything else to mark the line in error.
using ini_handler = int (*)(void *user, const char *section, const char *name, const char *value);

// 0 when every line was accepted, the number of the first line in error
// otherwise, -1 when the file cannot be opened. Translation is off while
// the file is read, so that handlers compare untranslated names.
int CONFIG_IniParse(const char *filename, ini_handler handler, void *user);
