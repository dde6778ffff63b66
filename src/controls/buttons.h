#pragma once
// Key scanning and delivery of press, long-press and release events to an
// ordered list of registered actions; the first action that accepts an
// event consumes it.
#include <cstdint>

// Event kinds, and BTN_PRIORITY for registration only.
constexpr uint8_t BTN_PRESS = 0x01, BTN_RELEASE = 0x02, BTN_LONGPRESS = 0x04,
                  BTN_LONGRELEASE = 0x40, BTN_PRIORITY = 0x80;

// Returns non-zero when it consumed the event.
typedef unsigned (*ButtonCallback)(uint32_t buttons, uint8_t flags, void *data);

// Owned by the code that registers it; the list only links it.
struct ButtonAction {
    uint32_t button; // key mask the action listens to
    uint8_t flags;   // event kinds it wants, and BTN_PRIORITY
    ButtonCallback callback;
    void *data;
    ButtonAction *next;
};

// An empty list and no key held: the start-up state.
void BUTTON_Init();
// Registers or re-registers: priority actions go to the front, the others
// to the end. Returns 1.
unsigned BUTTON_RegisterCallback(ButtonAction *action, uint32_t button, uint8_t flags,
                                 ButtonCallback callback, void *data);
void BUTTON_UnregisterCallback(ButtonAction *action);
// The poll, once per main-loop pass.
void BUTTON_Handler();
// No more long-press events for the keys held now, until they are released.
void BUTTON_InterruptLongPress();
