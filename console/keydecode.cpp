// Key decoding for terminals.  Bytes collect in a small pending area and are
// decided from its front as soon as they can be: a plain byte at once, an
// escape sequence once it is complete (or plainly not one), a multi-byte
// character once its last byte is there.  What stays undecided waits for the
// next bytes or for the time-out the terminal layer reports.
//
// Keys typed ahead (during a shell command, or over a slow link) arrive
// together, so an Escape typed before other keys looks like the start of a
// sequence: "Escape O n" is the keypad's "." in one terminal mode, and
// "Escape [ [" the Linux console's F1 to F5.  A user who ends an insertion
// and types on means what he typed; only sequences a terminal really sends
// for a key, in the mode the editor puts it in, are taken for keys.
#include "console/keydecode.h"

#include <cstring>

#include "console/console.h"
#include "console/keys.h"
#include "text/utf8.h"

namespace {

constexpr unsigned char ESC = 0x1B;
// The end of a paste, when the terminal's description names none.
constexpr unsigned char PASTE_END[] = {ESC, '[', '2', '0', '1', '~'};
// The numbers of the key forms: longer ones are no key.
constexpr size_t NUMBER_DIGITS = 3;
constexpr int NEED_MORE = 0;
constexpr int NOT_A_KEY = -1;

void emit(KeyDecoder *d, int32_t key) {
    if (key < 0 || d->count == KEYDECODE_QUEUE) return;
    d->queue[(d->head + d->count) % KEYDECODE_QUEUE] = key;
    d->count++;
}

int32_t plain_key(unsigned char b) {
    if (b == KEY_DEL) return CTRL_H; // what most terminals send for Backspace
    if (b == 0) return KEY_DROPPED;  // Ctrl-@ carries no character
    return b;
}

enum Match { MATCH_NONE, MATCH_PREFIX, MATCH_EXACT };

// How the pending bytes p[0..n) stand to one sequence: they begin with it
// (exact), or it begins with them (prefix: wait for more).
Match match_bytes(const unsigned char *s, size_t length, const unsigned char *p, size_t n) {
    if (length <= n) return std::memcmp(s, p, length) == 0 ? MATCH_EXACT : MATCH_NONE;
    return std::memcmp(s, p, n) == 0 ? MATCH_PREFIX : MATCH_NONE;
}

// The taught sequences; inside a paste only its end counts.
Match match_taught(const KeyDecoder *d, const unsigned char *p, size_t n, bool paste_end_only,
                   const KeySequence **found) {
    bool prefix = false;
    for (int i = 0; i < d->sequence_count; i++) {
        const KeySequence &s = d->sequences[i];
        if (paste_end_only && s.key != KEY_PASTE_END) continue;
        Match m = match_bytes(s.bytes, s.length, p, n);
        if (m == MATCH_EXACT) {
            *found = &s;
            return MATCH_EXACT;
        }
        if (m == MATCH_PREFIX) prefix = true;
    }
    return prefix ? MATCH_PREFIX : MATCH_NONE;
}

// The VT220 numbers of the editing keys; the others are function keys.
int32_t numbered_key(int number) {
    switch (number) {
    case 1:
    case 7: return K_HOME;
    case 2: return K_INSERT;
    case 3: return K_DELETE;
    case 4:
    case 8: return K_END;
    case 5: return K_PGUP;
    case 6: return K_PGDOWN;
    case 28: return K_HELP;
    case 200: return KEY_PASTE_BEGIN;
    case 201: return KEY_PASTE_END;
    default: return KEY_DROPPED;
    }
}

bool is_key_letter(unsigned char final) { return final != 0 && std::strchr("ABCDHFPQRSZ", final) != nullptr; }

int32_t lettered_key(unsigned char final) {
    switch (final) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'Z': return CTRL_I;     // Shift-Tab: shift is not consulted
    default: return KEY_DROPPED; // F1 to F4 with a modifier
    }
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Up to NUMBER_DIGITS digits from p[*i]: their value, or -1 when there are
// none; *too_long when more follow.
int read_number(const unsigned char *p, size_t n, size_t *i, bool *too_long) {
    size_t start = *i;
    int value = 0;
    while (*i < n && is_digit(p[*i]) && *i - start < NUMBER_DIGITS) value = value * 10 + (p[(*i)++] - '0');
    *too_long = *i < n && is_digit(p[*i]);
    return *i > start ? value : -1;
}

// After ESC [, the forms terminals send for the cursor, editing and function
// keys, with or without a modifier:
//   ESC [ letter           ESC [ 1 ; modifier letter
//   ESC [ number ~         ESC [ number ; modifier ~     (rxvt: $ ^ @ for ~)
// Answers the length of the sequence with its key in *key, NEED_MORE while
// the bytes may still become one, NOT_A_KEY when they cannot.
int csi_form(const unsigned char *p, size_t n, int32_t *key) {
    size_t i = 2;
    bool too_long = false;
    int number = read_number(p, n, &i, &too_long);
    if (too_long) return NOT_A_KEY;
    if (i == n) return NEED_MORE;
    int modifier = -1;
    if (p[i] == ';') {
        if (number < 0) return NOT_A_KEY;
        i++;
        modifier = read_number(p, n, &i, &too_long);
        if (too_long) return NOT_A_KEY;
        if (i == n) return NEED_MORE;
        if (modifier < 0) return NOT_A_KEY;
    }
    unsigned char final = p[i];
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (number < 0) return NOT_A_KEY;
        *key = numbered_key(number);
    } else if (is_key_letter(final) && (number < 0 || (number == 1 && modifier >= 0))) {
        *key = lettered_key(final);
    } else {
        return NOT_A_KEY;
    }
    return static_cast<int>(i + 1);
}

// A sequence decided: its key, or the start of a paste.  A stray end of a
// paste, like a dropped key, gives nothing.
size_t take_key(KeyDecoder *d, int32_t key, size_t length) {
    if (key == KEY_PASTE_BEGIN)
        d->pasting = true;
    else
        emit(d, key);
    return length;
}

size_t step_escape(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    if (n == 1 && !timed_out) return 0;
    bool may_grow = false;
    if (n > 1) {
        const KeySequence *found = nullptr;
        Match taught = match_taught(d, p, n, false, &found);
        if (taught == MATCH_EXACT) return take_key(d, found->key, found->length);
        may_grow = taught == MATCH_PREFIX;
    }
    if (n > 1 && p[1] == '[') {
        int32_t key = 0;
        int length = csi_form(p, n, &key);
        if (length > 0) return take_key(d, key, static_cast<size_t>(length));
        if (length == NEED_MORE) may_grow = true;
    }
    if (may_grow && !timed_out) return 0;
    emit(d, KEY_ESCAPE); // Escape typed before other keys: they follow as typed
    return 1;
}

void emit_code(KeyDecoder *d, char32_t code, int32_t flag) {
    if (code < 0x10000) {
        emit(d, static_cast<int32_t>(code) | flag);
        return;
    }
    code -= 0x10000;
    emit(d, static_cast<int32_t>(0xD800 + (code >> 10)) | flag);
    emit(d, static_cast<int32_t>(0xDC00 + (code & 0x3FF)) | flag);
}

size_t step_char(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out, int32_t flag) {
    int result;
    size_t used = 1;
    if (d->decode_char) {
        char16_t out[2];
        result = d->decode_char(p, n, out, &used);
        if (result > 0) {
            for (int k = 0; k < result && k < 2; k++) emit(d, out[k] | flag);
            return used > 0 ? used : 1;
        }
    } else {
        char32_t code = 0;
        size_t length = utf8_sequence(p, n, &code);
        if (length != 0 && length != UTF8_CUT_SHORT) {
            emit_code(d, code, flag);
            return length;
        }
        result = length == UTF8_CUT_SHORT ? 0 : -1;
    }
    if (result == 0 && !timed_out && n < KEYDECODE_PENDING) return 0;
    emit(d, escape_byte(p[0]) | flag); // kept as 0xDC00 + byte, so it writes back as it came
    return 1;
}

// Inside a paste: text up to the paste's end, whatever it holds.
size_t step_pasted(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    if (p[0] == ESC) {
        const KeySequence *found = nullptr;
        Match taught = match_taught(d, p, n, true, &found);
        Match usual = match_bytes(PASTE_END, sizeof PASTE_END, p, n);
        size_t length = taught == MATCH_EXACT ? found->length : usual == MATCH_EXACT ? sizeof PASTE_END : 0;
        if (length > 0) {
            d->pasting = false;
            return length;
        }
        if ((taught == MATCH_PREFIX || usual == MATCH_PREFIX) && !timed_out) return 0;
    }
    if (p[0] < 0x80) {
        emit(d, p[0] == 0 ? KEY_DROPPED : p[0] | CONSOLE_PASTED);
        return 1;
    }
    return step_char(d, p, n, timed_out, CONSOLE_PASTED);
}

size_t step(KeyDecoder *d, bool timed_out) {
    const unsigned char *p = d->pending;
    size_t n = d->pending_length;
    if (d->pasting) return step_pasted(d, p, n, timed_out);
    if (p[0] == ESC) return step_escape(d, p, n, timed_out);
    if (p[0] < 0x80) {
        emit(d, plain_key(p[0]));
        return 1;
    }
    return step_char(d, p, n, timed_out, 0);
}

void process(KeyDecoder *d, bool timed_out) {
    while (d->pending_length > 0) {
        size_t used = step(d, timed_out);
        if (used == 0) break;
        if (used > d->pending_length) used = d->pending_length;
        std::memmove(d->pending, d->pending + used, d->pending_length - used);
        d->pending_length -= used;
    }
}

} // namespace

void keydecode_init(KeyDecoder *d, KeyCharDecoder decode_char) {
    d->sequence_count = 0;
    d->decode_char = decode_char;
    d->pending_length = 0;
    d->pasting = false;
    d->head = 0;
    d->count = 0;
}

bool keydecode_add_sequence(KeyDecoder *d, const char *bytes, int32_t key) {
    if (!bytes || bytes[0] != ESC || d->sequence_count == KEYDECODE_MAX_SEQUENCES) return false;
    size_t length = std::strlen(bytes);
    if (length < 2 || length > KEYDECODE_SEQUENCE_LENGTH) return false;
    for (int i = 0; i < d->sequence_count; i++)
        if (d->sequences[i].length == length && std::memcmp(d->sequences[i].bytes, bytes, length) == 0) return false;
    KeySequence &s = d->sequences[d->sequence_count++];
    std::memcpy(s.bytes, bytes, length);
    s.length = length;
    s.key = key;
    return true;
}

void keydecode_feed(KeyDecoder *d, const unsigned char *bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (d->pending_length == KEYDECODE_PENDING) process(d, true);
        d->pending[d->pending_length++] = bytes[i];
        process(d, false);
    }
}

int32_t keydecode_next(KeyDecoder *d) {
    if (d->count == 0) return -1;
    int32_t key = d->queue[d->head];
    d->head = (d->head + 1) % KEYDECODE_QUEUE;
    d->count--;
    return key;
}

bool keydecode_take(KeyDecoder *d, int32_t key) {
    for (size_t i = 0; i < d->count; i++) {
        if (d->queue[(d->head + i) % KEYDECODE_QUEUE] != key) continue;
        for (size_t j = i; j + 1 < d->count; j++)
            d->queue[(d->head + j) % KEYDECODE_QUEUE] = d->queue[(d->head + j + 1) % KEYDECODE_QUEUE];
        d->count--;
        return true;
    }
    return false;
}

bool keydecode_ready(const KeyDecoder *d) { return d->count > 0; }

bool keydecode_waiting(const KeyDecoder *d) { return d->pending_length > 0 || d->pasting; }

bool keydecode_pasting(const KeyDecoder *d) { return d->pasting; }

// Inside a paste the wait is the long one for its end: a paste whose end
// does not come is over, lest every key typed after it pass for text.
void keydecode_timeout(KeyDecoder *d) {
    process(d, true);
    d->pasting = false;
}
