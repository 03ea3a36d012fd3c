// Turns the bytes a terminal sends into the editor's keys: escape sequences
// of the special keys into the internal key codes of console/keys.h, text
// into UTF-16 code units.  It makes no system call: the terminal layer feeds
// it what it reads, takes keys out, and tells it when the short wait for the
// rest of an escape sequence has passed.
//
// Only what a terminal sends for a key is decoded: the sequences taught from
// its description, and the forms terminals send for the cursor, editing and
// function keys (Escape, "[", an optional number and modifier, a final).
// Bytes after an Escape that form no such sequence are keys as typed: the
// Escape, then each of them.  Between the two brackets of a paste every byte
// is text, delivered with CONSOLE_PASTED added.
#pragma once

#include <cstddef>
#include <cstdint>

// The key of a sequence that is recognised and thrown away (function keys).
constexpr int32_t KEY_DROPPED = -2;
// The brackets a terminal puts around pasted text.
constexpr int32_t KEY_PASTE_BEGIN = -3;
constexpr int32_t KEY_PASTE_END = -4;

// Decodes one character of a non-UTF-8 encoding at bytes[0..count): answers
// the number of code units put in out (1 or 2) and the bytes used, 0 when
// more bytes are needed, -1 when the first byte is not valid.
using KeyCharDecoder = int (*)(const unsigned char *bytes, size_t count, char16_t out[2], size_t *used);

constexpr int KEYDECODE_MAX_SEQUENCES = 96;
constexpr size_t KEYDECODE_SEQUENCE_LENGTH = 16;
constexpr size_t KEYDECODE_PENDING = 32;
constexpr size_t KEYDECODE_QUEUE = 1024;

struct KeySequence {
    unsigned char bytes[KEYDECODE_SEQUENCE_LENGTH];
    size_t length;
    int32_t key;
};

struct KeyDecoder {
    KeySequence sequences[KEYDECODE_MAX_SEQUENCES]; // from the terminal's description
    int sequence_count;
    KeyCharDecoder decode_char;               // none: UTF-8
    unsigned char pending[KEYDECODE_PENDING]; // an unfinished sequence or character
    size_t pending_length;
    bool pasting; // between the brackets of a paste
    int32_t queue[KEYDECODE_QUEUE];
    size_t head;
    size_t count;
};

void keydecode_init(KeyDecoder *d, KeyCharDecoder decode_char);
// Teaches the decoder a sequence the terminal sends for a key (KEY_DROPPED
// to ignore it, or a paste bracket).  Only sequences that begin with Escape
// are kept; these win over the forms the decoder knows by itself.
bool keydecode_add_sequence(KeyDecoder *d, const char *bytes, int32_t key);
void keydecode_feed(KeyDecoder *d, const unsigned char *bytes, size_t count);
// The next key, or -1 when none is ready.
int32_t keydecode_next(KeyDecoder *d);
// Takes the first decoded key equal to key out of the queue, the keys
// before and after it staying in order; false when there is none.
bool keydecode_take(KeyDecoder *d, int32_t key);
// True when a whole key waits to be taken.
bool keydecode_ready(const KeyDecoder *d);
// True while the decoder holds bytes that the next ones may complete, or
// is inside a paste that its end must complete.
bool keydecode_waiting(const KeyDecoder *d);
// True between the brackets of a paste, where the wait for more is a longer
// one: for the rest of the paste and its end.
bool keydecode_pasting(const KeyDecoder *d);
// The wait for more passed: what was held is keys as typed (a lone Escape
// becomes the key 27, the start of a sequence its Escape and characters, an
// unfinished character its bytes as escapes), and a paste is over.
void keydecode_timeout(KeyDecoder *d);
