#pragma once
// The model file: load, save, templates, layouts, model pictures.
//
// Model n lives in "models/model<n>.ini"; model 0 is "models/default.ini",
// the model a reset loads. Templates ("template/") carry only a mixer set-up,
// layouts ("layout/") only the main page's elements.
#include <cstddef>

// Makes model number the current one: clears the model, reads its file
// (a missing file leaves the cleared model) and prepares mixer, trims,
// timers and the log for it. Always 1.
int CONFIG_ReadModel(int number);
// 1 when the whole file was written; 0 leaves the old file untouched.
int CONFIG_WriteModel(int number);
// Whether the model differs from the one read last.
int CONFIG_IsModelChanged();
// Writes the current model when it changed; 0 when that write failed (the
// model then still counts as changed). Model 0 is never written here.
int CONFIG_SaveModelIfNeeded();
// The current model becomes the default model, keeping its number, with
// the name "Model<n>". Nothing is written until the next save.
void CONFIG_ResetModel();
// Replaces the mixer part of the current model by a template's: false when
// the template is missing or has a line in error.
bool CONFIG_ReadTemplate(const char *name);
// Replaces the main-page layout by the one in a layout or model file; 1
// when the file was read without error.
int CONFIG_ReadLayout(const char *path);
int CONFIG_GetCurrentModel();

// Model pictures: the default of a model type, and the current model's
// (its own when the file exists, else a placeholder picture).
const char *CONFIG_GetIcon(unsigned type);
const char *CONFIG_GetCurrentIcon();
// "modelico/" and name into buf; null (buf untouched) when name is not a
// plain file name or the path does not fit.
char *CONFIG_ParseIconName(char *buf, size_t len, const char *name);
// 0, 1, 2 for "heli", "plane", "multi"; 0 for anything else.
unsigned CONFIG_ParseModelType(const char *text);
