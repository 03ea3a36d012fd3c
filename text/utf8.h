// UTF-8 to UTF-16 and back without loss, a block at a time, for the console
// and the file layers alike.  A byte that does not begin a valid character in
// its shortest form reads as the code unit 0xDC00 + byte (U+DC80..U+DCFF)
// and writes back as that same byte.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char16_t BYTE_ESCAPE_BASE = 0xDC00;

inline bool is_byte_escape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
inline bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
inline bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
// The unit an invalid byte reads as; bytes below 0x80 stay themselves.
inline char16_t escape_byte(unsigned char b) { return b >= 0x80 ? static_cast<char16_t>(BYTE_ESCAPE_BASE + b) : b; }

struct CodecResult {
    size_t read;    // bytes (decode) or code units (encode) consumed
    size_t written; // code units (decode) or bytes (encode) produced
    bool exact;     // encode: false when some character became '?'
};

// What utf8_sequence answers for a valid start that the end of the bytes cuts off.
constexpr size_t UTF8_CUT_SHORT = static_cast<size_t>(-1);

// The length of the character at p (left > 0 bytes) with its code point in
// *code, 0 when its first byte must be escaped (bad lead, bad continuation,
// overlong, surrogate, beyond U+10FFFF), or UTF8_CUT_SHORT.
size_t utf8_sequence(const unsigned char *p, size_t left, char32_t *code);

// Decodes at most count bytes into at most room units.  Without last, an
// incomplete character at the end of the bytes is left unread, to be
// completed by the next block; with last, its bytes are escaped.  The units
// never outnumber the bytes, so room == count always reads everything.
CodecResult utf8_decode(const unsigned char *bytes, size_t count, bool last, char16_t *out, size_t room);
// Encodes at most count units into at most room bytes (room of 4 or more
// always makes progress; 3 * count + 4 always takes everything).  A surrogate
// pair is the one character it stands for; without last, a high surrogate at
// the end waits for its partner.  A lone surrogate becomes '?' and clears exact.
CodecResult utf8_encode(const char16_t *text, size_t count, bool last, unsigned char *out, size_t room);
