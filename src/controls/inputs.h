#pragma once
// Source numbering and names, switch groups, source selection.
#include <cstddef>
#include <cstdint>

char *INPUT_SourceName(char *buf, size_t len, unsigned src);
const char *INPUT_ButtonName(unsigned key);
void INPUT_CheckChanges();
