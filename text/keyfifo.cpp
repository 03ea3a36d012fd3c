// Queues of keys, and the text and keys the editor types into the input
// queue itself.
#include "text/keyfifo.h"

#include <cstring>

#include "core/input.h"
#include "text/model.h"

namespace {

constexpr uint32_t GROW_STEP = 64;

// Text typed by the editor since the last key was taken from the input queue.
bool stuff_open = false;

// Room for count more keys; a failed growth empties the queue and lets its
// storage go, so that a zero capacity means no storage.
bool make_room(KeyFifo *q, size_t count) {
    if (q->length + count <= q->capacity) return true;
    size_t wanted = (q->length + count + GROW_STEP - 1) / GROW_STEP * GROW_STEP;
    void *keys = nullptr;
    if (wanted <= UINT32_MAX)
        keys = q->capacity == 0 ? alloc_mem(wanted * sizeof(int32_t)) : heap_realloc(q->keys, wanted * sizeof(int32_t));
    if (!keys) {
        if (q->capacity) free_mem(q->keys);
        *q = KeyFifo{};
        return false;
    }
    q->keys = static_cast<int32_t *>(keys);
    q->capacity = static_cast<uint32_t>(wanted);
    return true;
}

} // namespace

bool kf_put_keys(KeyFifo *q, const int32_t *keys, uint32_t count) {
    if (count == 0) return true;
    if (q->read_pos >= q->length) q->read_pos = q->length = 0;
    if (!make_room(q, count)) return false;
    std::memmove(q->keys + q->length, keys, count * sizeof(int32_t));
    q->length += count;
    return true;
}

bool kf_put(KeyFifo *q, int32_t key) { return kf_put_keys(q, &key, 1); }

bool kf_put_text(KeyFifo *q, const char16_t *text) {
    for (; *text; ++text)
        if (!kf_put(q, *text)) return false;
    return true;
}

int32_t kf_get(KeyFifo *q) {
    // A key taken from the input queue ends the text typed for the key before.
    if (q == &input_queue) stuff_open = false;
    if (q->read_pos >= q->length) return -1;
    return q->keys[q->read_pos++];
}

bool kf_has_unread(const KeyFifo *q) { return q->read_pos < q->length; }

void kf_clear(KeyFifo *q) { q->read_pos = q->length = 0; }

void kf_free(KeyFifo *q) {
    if (q->capacity > 0) free_mem(q->keys);
    *q = KeyFifo{};
}

bool kf_same(const KeyFifo *a, const KeyFifo *b) {
    uint32_t n = a->length - a->read_pos;
    if (n != b->length - b->read_pos) return false;
    return n == 0 || std::memcmp(a->keys + a->read_pos, b->keys + b->read_pos, n * sizeof(int32_t)) == 0;
}

bool kf_copy(KeyFifo *to, const KeyFifo *from) {
    kf_clear(to);
    return kf_put_keys(to, from->keys + from->read_pos, from->length - from->read_pos);
}

namespace {

// Text the editor types is read next, before keys that were already waiting
// (the rest of a mapping, of a buffer being executed, of a '.' being
// repeated): it goes in at the read position.  The pieces typed while one key
// is handled keep their order, each after the one before.
GrowString stuffed = {};
KeyFifo stuffed_keys = {};
uint32_t stuff_point = 0;

} // namespace

bool stuff_keys(const int32_t *keys, uint32_t n) {
    KeyFifo *q = &input_queue;
    if (n == 0) return true;
    if (q->read_pos >= q->length) {
        q->read_pos = q->length = 0;
        stuff_open = false;
    }
    uint32_t at = stuff_open && stuff_point >= q->read_pos && stuff_point <= q->length ? stuff_point : q->read_pos;
    uint32_t old_length = q->length;
    if (!make_room(q, n)) return false;
    q->length += n;
    std::memmove(q->keys + at + n, q->keys + at, (old_length - at) * sizeof(int32_t));
    std::memmove(q->keys + at, keys, n * sizeof(int32_t));
    stuff_point = at + n;
    stuff_open = true;
    return true;
}

void reset_stuff_state() {
    gs_free(&stuffed);
    kf_free(&stuffed_keys);
    stuff_point = 0;
    stuff_open = false;
}

bool stuff_input_list(const char16_t *format, const FormatArg *args, uint32_t count) {
    gs_clear(&stuffed);
    kf_clear(&stuffed_keys);
    bool ok = gs_format_list(&stuffed, format, args, count);
    for (uint32_t k = 0; k < stuffed.length; ++k)
        if (!kf_put(&stuffed_keys, stuffed.chars[k])) return false;
    return stuff_keys(stuffed_keys.keys, stuffed_keys.length) && ok;
}
