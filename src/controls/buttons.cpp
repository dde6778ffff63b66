/*
 * Compares the key mask of each poll with the one before and turns the differences into press,
 * long-press and release calls along a linked list of actions. BUTTON_Handler finds the events;
 * exec_callbacks walks the list until a callback returns non-zero. The shared state carries over
 * the previous mask, the long-press deadline and the action that took the press, since a release
 * is offered to that action alone.
 */
#include "controls/buttons.h"

#include "platform/channels.h"
#include "platform/clock.h"
#include "services/dimmer.h"

namespace {

constexpr uint32_t LONG_PRESS_MS = 500;
constexpr uint32_t LONG_PRESS_REPEAT_MS = 100;

struct ButtonState {
    ButtonAction *head;
    ButtonAction *pressed; // the action that consumed the last press
    bool interrupt_longpress;
    uint32_t last_buttons;
    uint32_t last_buttons_pressed;
    uint32_t long_press_at;
    bool longpress_release; // a long-press event went out since the press
};
ButtonState state;

void unlink(ButtonAction *action) {
    for (ButtonAction **link = &state.head; *link; link = &(*link)->next) {
        if (*link == action) {
            *link = action->next;
            action->next = nullptr;
            return;
        }
    }
}

void exec_callbacks(uint32_t buttons, uint8_t flags) {
    for (ButtonAction *a = state.head; a;) {
        // The callback may unlink itself (and so lose its next).
        ButtonAction *next = a->next;
        // A release that ends a long press carries both release bits, so an action asking for
        // either kind matches.
        bool candidate = (a->button & buttons) && (a->flags & flags) &&
                         (!(flags & BTN_RELEASE) || a == state.pressed);
        if (candidate && a->callback(buttons, flags, a->data)) {
            if (flags & BTN_PRESS) state.pressed = a;
            return;
        }
        a = next;
    }
}

} // namespace

void BUTTON_Init() {
    state = {};
}

unsigned BUTTON_RegisterCallback(ButtonAction *action, uint32_t button, uint8_t flags,
                                 ButtonCallback callback, void *data) {
    unlink(action);
    // An action dropped from the list without its owner knowing (the list
    // reset) still holds its old successor: linking that would splice the
    // old list back in, or close it into a ring.
    action->next = nullptr;
    if (flags & BTN_PRIORITY) {
        action->next = state.head;
        state.head = action;
    } else {
        ButtonAction **link = &state.head;
        while (*link) link = &(*link)->next;
        *link = action;
    }
    action->button = button;
    action->flags = flags;
    action->callback = callback;
    action->data = data;
    return 1;
}

void BUTTON_UnregisterCallback(ButtonAction *action) {
    unlink(action);
    // Otherwise the same object, registered again while the key is still down, could get the
    // release of a press it took before.
    if (state.pressed == action) state.pressed = nullptr;
}

void BUTTON_Handler() {
    uint32_t now = CLOCK_getms();
    uint32_t held = ScanButtons();
    uint32_t pressed = held & ~state.last_buttons;
    uint32_t released = state.last_buttons & ~held;

    // Keys added during a long press get no press event; the repeats go on for the keys that
    // started it.
    if (pressed && !state.longpress_release) {
        AUTODIMMER_Check();
        exec_callbacks(pressed, BTN_PRESS);
        state.last_buttons_pressed = pressed;
        state.long_press_at = now + LONG_PRESS_MS;
        state.interrupt_longpress = false;
    }
    if (released) {
        state.interrupt_longpress = false;
        if (state.longpress_release) {
            exec_callbacks(released, BTN_RELEASE | BTN_LONGRELEASE);
            state.longpress_release = false;
        } else {
            exec_callbacks(released, BTN_RELEASE);
        }
    }
    // Pressed at 1000, a key repeats once now has passed 1500, then 1600, 1700 and so on. The
    // signed difference keeps this right when the millisecond counter wraps. A poll that sees the
    // mask change sends no long press.
    if (held && held == state.last_buttons && !state.interrupt_longpress &&
        (int32_t)(now - state.long_press_at) > 0) {
        exec_callbacks(state.last_buttons_pressed, BTN_LONGPRESS);
        state.longpress_release = true;
        state.long_press_at += LONG_PRESS_REPEAT_MS;
    }
    state.last_buttons = held;
}

void BUTTON_InterruptLongPress() {
    state.interrupt_longpress = true;
}
