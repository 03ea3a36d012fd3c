// Key decoding for terminals.  Bytes collect in a small pending area and are
// decided from its front as soon as they can be: a plain byte at once, an
// escape sequence once it is complete (or plainly not one), a multi-byte
// character once its last byte is there.  What stays undecided waits for the
// next bytes or for the time-out the terminal layer reports.
#include "console/keydecode.h"

#include <cstring>

#include "console/keys.h"
#include "text/utf8.h"

namespace {

constexpr unsigned char ESC = 0x1B;

void emit(KeyDecoder *d, int32_t key) {
    if (key < 0 || d->count == KEYDECODE_QUEUE) return;
    d->queue[(d->head + d->count) % KEYDECODE_QUEUE] = key;
    d->count++;
}

int32_t plain_key(unsigned char b) {
    if (b == 0x7F) return 8;        // what most terminals send for Backspace
    if (b == 0) return KEY_DROPPED; // Ctrl-@ carries no character
    return b;
}

// The sequence taught by the terminal that starts the pending bytes (exact),
// or one that the pending bytes start (prefix: wait for more).
enum Match { MATCH_NONE, MATCH_PREFIX, MATCH_EXACT };

Match match_sequence(const KeyDecoder *d, const unsigned char *p, size_t n, const KeySequence **found) {
    bool prefix = false;
    for (int i = 0; i < d->sequence_count; i++) {
        const KeySequence &s = d->sequences[i];
        if (s.length <= n && std::memcmp(s.bytes, p, s.length) == 0) {
            *found = &s;
            return MATCH_EXACT;
        }
        if (s.length > n && std::memcmp(s.bytes, p, n) == 0) prefix = true;
    }
    return prefix ? MATCH_PREFIX : MATCH_NONE;
}

int32_t tilde_key(int number) {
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
    default: return KEY_DROPPED; // function keys, paste brackets
    }
}

// The cursor keys end CSI and SS3 sequences alike.
int32_t cursor_key(unsigned char final) {
    switch (final) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    default: return KEY_DROPPED;
    }
}

int32_t csi_key(const unsigned char *params, size_t length, unsigned char final) {
    if (length > 0 && params[0] >= 0x3C && params[0] <= 0x3F) return KEY_DROPPED; // replies, mouse reports
    int number = 0;
    for (size_t i = 0; i < length && params[i] >= '0' && params[i] <= '9' && number < 1000; i++)
        number = number * 10 + (params[i] - '0');
    switch (final) {
    case 'Z': return 9; // Shift-Tab: shift is not consulted
    case '~':
    case '$':
    case '^':
    case '@': return tilde_key(number);
    default: return cursor_key(final);
    }
}

int32_t ss3_key(unsigned char final) {
    static constexpr char keypad[] = "*+,-./0123456789"; // 'j' to 'y' in application mode
    switch (final) {
    case 'M': return 13;
    case 'X': return '=';
    default: return final >= 'j' && final <= 'y' ? keypad[final - 'j'] : cursor_key(final);
    }
}

bool all_digits(const unsigned char *p, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (p[i] < '0' || p[i] > '9') return false;
    return n > 0;
}

// Escape and the introducer without anything a sequence could continue
// with: the keys as typed.
size_t escape_and(KeyDecoder *d, unsigned char introducer) {
    emit(d, 27);
    emit(d, introducer);
    return 2;
}

// ESC [ parameters intermediates final.  Answers the bytes used, 0 to wait.
size_t step_csi(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    if (n > 2 && p[2] == '[') { // the Linux console's F1 to F5: ESC [ [ A to E
        if (n >= 4) return 4;
        return timed_out ? n : 0;
    }
    size_t i = 2;
    while (i < n && p[i] >= 0x30 && p[i] <= 0x3F) i++;
    size_t params_end = i;
    while (i < n && p[i] >= 0x20 && p[i] <= 0x2F) {
        if (p[i] == '$' && i == params_end && all_digits(p + 2, params_end - 2)) break; // rxvt's shifted keys
        i++;
    }
    if (i == n) {
        if (!timed_out) {
            if (n < KEYDECODE_PENDING) return 0;
            d->skipping = true;
            return n;
        }
        return n == 2 ? escape_and(d, '[') : n;
    }
    unsigned char final = p[i];
    if ((final >= 0x40 && final <= 0x7E) || final == '$') {
        emit(d, csi_key(p + 2, params_end - 2, final));
        return i + 1;
    }
    // A byte no control sequence holds: what came before it was no key.
    return i == 2 ? escape_and(d, '[') : i;
}

// ESC O, optional modifier digits, final.
size_t step_ss3(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    size_t i = 2;
    while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) i++;
    if (i == n) {
        if (!timed_out && n < KEYDECODE_PENDING) return 0;
        return n == 2 ? escape_and(d, 'O') : n;
    }
    unsigned char final = p[i];
    if (final >= 0x40 && final <= 0x7E) {
        emit(d, ss3_key(final));
        return i + 1;
    }
    return i == 2 ? escape_and(d, 'O') : i;
}

size_t step_escape(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    if (n == 1) {
        if (!timed_out) return 0;
        emit(d, 27);
        return 1;
    }
    const KeySequence *found = nullptr;
    Match match = match_sequence(d, p, n, &found);
    if (match == MATCH_EXACT) {
        emit(d, found->key);
        return found->length;
    }
    if (match == MATCH_PREFIX && !timed_out) return 0;
    if (p[1] == '[') return step_csi(d, p, n, timed_out);
    if (p[1] == 'O') return step_ss3(d, p, n, timed_out);
    emit(d, 27); // Escape typed before another key
    return 1;
}

void emit_code(KeyDecoder *d, char32_t code) {
    if (code < 0x10000) {
        emit(d, static_cast<int32_t>(code));
        return;
    }
    code -= 0x10000;
    emit(d, static_cast<int32_t>(0xD800 + (code >> 10)));
    emit(d, static_cast<int32_t>(0xDC00 + (code & 0x3FF)));
}

size_t step_char(KeyDecoder *d, const unsigned char *p, size_t n, bool timed_out) {
    int result;
    size_t used = 1;
    if (d->decode_char) {
        char16_t out[2];
        result = d->decode_char(p, n, out, &used);
        if (result > 0) {
            for (int k = 0; k < result && k < 2; k++) emit(d, out[k]);
            return used > 0 ? used : 1;
        }
    } else {
        char32_t code = 0;
        size_t length = utf8_sequence(p, n, &code);
        if (length != 0 && length != UTF8_CUT_SHORT) {
            emit_code(d, code);
            return length;
        }
        result = length == UTF8_CUT_SHORT ? 0 : -1;
    }
    if (result == 0 && !timed_out && n < KEYDECODE_PENDING) return 0;
    emit(d, escape_byte(p[0])); // kept as 0xDC00 + byte, so it writes back as it came
    return 1;
}

size_t step(KeyDecoder *d, bool timed_out) {
    const unsigned char *p = d->pending;
    size_t n = d->pending_length;
    if (d->skipping) {
        if (timed_out || p[0] == ESC || p[0] < 0x20) {
            d->skipping = false;
        } else {
            if (p[0] >= 0x40 && p[0] <= 0x7E) d->skipping = false;
            return 1;
        }
    }
    if (p[0] == ESC) return step_escape(d, p, n, timed_out);
    if (p[0] < 0x80) {
        emit(d, plain_key(p[0]));
        return 1;
    }
    return step_char(d, p, n, timed_out);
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
    d->skipping = false;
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

bool keydecode_ready(const KeyDecoder *d) { return d->count > 0; }

bool keydecode_waiting(const KeyDecoder *d) { return d->pending_length > 0 || d->skipping; }

void keydecode_timeout(KeyDecoder *d) {
    d->skipping = false;
    process(d, true);
}
