#pragma once
// Translation files and the lookup of translated texts.
int CONFIG_ReadLang(unsigned index);
void CONFIG_EnableLanguage(int on);
const char *_tr(const char *text);
