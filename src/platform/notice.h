#pragma once
// What a layer below the pages needs the user to see: a file problem, a
// telemetry alarm, the protocol's safety, binding and module dialogs. It
// raises a notice here; the page framework takes the notices, oldest first,
// at its pass and shows them. So no layer below the pages calls a page.
#include <cstddef>
#include <cstdint>

enum class NoticeKind : uint8_t {
    Warning,        // a warning dialog with the notice's title and text
    TelemetryAlarm, // the telemetry monitor, unless a sub-screen or dialog is up
    Safety,         // the safety dialog, opened or brought up to date
    Binding,        // the binding dialog; value 1: only an open one is updated
    BindingDone,    // the binding dialog closes
    Modules,        // the missing-module report; value: a bit per missing module
};

constexpr size_t NOTICE_TITLE_LEN = 48, NOTICE_TEXT_LEN = 256;
constexpr unsigned MAX_NOTICES = 8;

struct Notice {
    NoticeKind kind;
    uint32_t value;
    char title[NOTICE_TITLE_LEN];
    char text[NOTICE_TEXT_LEN]; // cut at a whole character
};

// A full queue drops its oldest notice for the new one: the latest is often
// the most urgent, and every file problem is on standard error as well.
void NOTICE_Warning(const char *title, const char *text);
// A request that is already waiting, with the same value, is not queued
// again: the protocol repeats its requests on every pass.
void NOTICE_Request(NoticeKind kind, uint32_t value = 0);
// The oldest notice, taken out of the queue; false when none waits.
bool NOTICE_Take(Notice *notice);
unsigned NOTICE_Count();

// The page framework tells, at the end of its pass, whether a dialog is up
// or waits to be shown.
void NOTICE_SetScreenBusy(bool busy);
// A notice waits to be taken, or the screen was busy at the last pass.
bool NOTICE_ScreenBusy();

void NOTICE_Reset();
