// Bytes of a code page to UTF-16 and back, a block at a time.  A byte that
// is not valid in the code page reads as the code unit 0xDC00 + byte
// (U+DC80..U+DCFF) and writes back as that same byte, so a file survives a
// read and a write whatever it holds.  Code page 0 is the system's default
// (the ANSI code page on Windows, the locale's encoding on POSIX).
#pragma once

#include <cstddef>
#include <cstdint>

// The byte escapes, CodecResult and the UTF-8 codec (code page 65001, done
// there on every platform) are shared with the console layer.
#include "text/utf8.h"

// Decodes at most count bytes into at most room units.  Without last, an
// incomplete character at the end of the bytes is left unread, to be
// completed by the next block; with last, its bytes are escaped.
CodecResult codepage_decode(int32_t codepage, const unsigned char *bytes, size_t count, bool last, char16_t *out,
                            size_t room);
// Encodes at most count units into at most room bytes (room of 16 or more
// always makes progress).  A surrogate pair is the one character it stands
// for; without last, a high surrogate at the end waits for its partner.  A
// character the code page cannot hold becomes '?' and clears exact.
CodecResult codepage_encode(int32_t codepage, const char16_t *text, size_t count, bool last, unsigned char *out,
                            size_t room);
// Whether every character of the text can be written in the code page.
bool codepage_encodable(int32_t codepage, const char16_t *text, size_t count);
// Whether the code page gives some characters two byte sequences, of which
// a write gives only the one the conversion prefers: 932, 936, 949, 950.
bool codepage_spells_twice(int32_t codepage);
// ... of the page number itself, code page 0 resolved.
bool page_spells_twice(uint32_t page);
// Whether the units decoded from the bytes encode back to those same bytes.
bool codepage_spelled_alike(int32_t codepage, const unsigned char *bytes, size_t count, const char16_t *units,
                            size_t length);
// Whether this layer can convert with the code page at all.
bool codepage_usable(int32_t codepage);
// Whether a byte below 0x80 is always the ASCII character of its own, in
// both directions, so that runs of ASCII need no conversion.
bool codepage_keeps_ascii(int32_t codepage);

// How many of the first count bytes are ASCII, each copied to its unit.
size_t ascii_widen(const unsigned char *bytes, size_t count, char16_t *out);
// How many of the first count units are ASCII, each copied to its byte.
size_t ascii_narrow(const char16_t *text, size_t count, unsigned char *out);
