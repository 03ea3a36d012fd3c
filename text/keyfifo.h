// Keys in order: the typeahead and input queues, the keys of an insertion
// and the '.' record of a normal command.  A key is a UTF-16 code unit (a
// character, the control keys among them) or a special key of
// console/keys.h, whose values no code unit has; text that goes in becomes
// one key per code unit, so it is never taken for a special key.
#pragma once

#include <cstdint>

#include "text/growstring.h"

struct KeyFifo {
    int32_t *keys;     // null while capacity is 0
    uint32_t capacity; // in keys
    uint32_t read_pos; // next unread key
    uint32_t length;   // keys stored
};

// As a GrowString does: a queue read to its end starts again at the front
// of its storage; a growth that fails empties it.
bool kf_put(KeyFifo *q, int32_t key);
bool kf_put_text(KeyFifo *q, const char16_t *text);
bool kf_put_keys(KeyFifo *q, const int32_t *keys, uint32_t count);
// The next unread key, or -1 when there is none.
int32_t kf_get(KeyFifo *q);
bool kf_has_unread(const KeyFifo *q);
void kf_clear(KeyFifo *q);
void kf_free(KeyFifo *q);
// Whether the unread keys of two queues are the same.
bool kf_same(const KeyFifo *a, const KeyFifo *b);
// A copy of the unread keys of from replaces what to held.
bool kf_copy(KeyFifo *to, const KeyFifo *from);

// Types formatted text into the input queue as keys that are already
// mapped, one key per code unit; stuff_keys types keys so, special keys
// among them.  What is typed while a key is handled is read next, before
// the keys that were already waiting, in the order it was typed.
bool stuff_keys(const int32_t *keys, uint32_t count);
bool stuff_input_list(const char16_t *format, const FormatArg *args, uint32_t count);
template <typename... Args> bool stuff_input(FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    return stuff_input_list(format.text, list.items, list.count);
}
// Nothing typed by the editor waiting.
void reset_stuff_state();
