/*
 * Keeps pending notices in a fixed ring inside one static queue. append writes at the tail,
 * NOTICE_Take copies the head out and moves it on, and both wrap at MAX_NOTICES.
 */
#include "platform/notice.h"

#include <cstring>

#include "platform/strings.h"

namespace {

struct NoticeQueue {
    Notice entries[MAX_NOTICES];
    unsigned first, count;
    bool screen_busy;
} queue;

// n counts from the oldest notice, not from slot 0: with first at 6, entry(3) is slot 1.
Notice &entry(unsigned n) {
    return queue.entries[(queue.first + n) % MAX_NOTICES];
}

Notice &append(NoticeKind kind, uint32_t value) {
    if (queue.count == MAX_NOTICES) {
        // In a full queue the head moves on by one, and the slot it leaves is the one the new
        // notice lands in.
        queue.first = (queue.first + 1) % MAX_NOTICES;
        queue.count--;
    }
    Notice &n = entry(queue.count++);
    n.kind = kind;
    n.value = value;
    // Slots are reused, so the previous strings have to be emptied here: a request sets none of
    // its own.
    n.title[0] = n.text[0] = '\0';
    return n;
}

bool waiting(NoticeKind kind, uint32_t value) {
    for (unsigned n = 0; n < queue.count; n++)
        if (entry(n).kind == kind && entry(n).value == value) return true;
    return false;
}

} // namespace

void NOTICE_Warning(const char *title, const char *text) {
    Notice &n = append(NoticeKind::Warning, 0);
    strlcpy_whole(n.title, title, sizeof(n.title));
    strlcpy_whole(n.text, text, sizeof(n.text));
}

void NOTICE_Request(NoticeKind kind, uint32_t value) {
    if (!waiting(kind, value)) append(kind, value);
}

bool NOTICE_Take(Notice *notice) {
    if (!queue.count) return false;
    *notice = entry(0);
    queue.first = (queue.first + 1) % MAX_NOTICES;
    queue.count--;
    return true;
}

unsigned NOTICE_Count() {
    return queue.count;
}

void NOTICE_SetScreenBusy(bool busy) {
    queue.screen_busy = busy;
}

bool NOTICE_ScreenBusy() {
    return queue.count || queue.screen_busy;
}

void NOTICE_Reset() {
    queue = {};
}
