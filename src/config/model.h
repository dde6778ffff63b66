#pragma once
// The model file: load, save, templates, layouts.
int CONFIG_ReadModel(int number);
int CONFIG_GetCurrentModel();
int CONFIG_SaveModelIfNeeded();
