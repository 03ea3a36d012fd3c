// The editor's one growable text: a string that is also a FIFO key queue,
// and the small formatter every message is composed with.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct GrowString {
    char16_t *chars;   // null while capacity is 0
    uint32_t capacity; // in code units
    uint32_t read_pos; // next unread code unit
    uint32_t length;   // code units stored
};

// One shared empty text, handed out wherever an empty string is wanted.
extern const char16_t empty_text[1];

bool gs_putc(GrowString *s, char16_t ch);
bool gs_append(GrowString *s, const char16_t *text, size_t count);
const char16_t *gs_text(GrowString *s);
char16_t gs_getc(GrowString *s);
void gs_clear(GrowString *s);
void gs_free(GrowString *s);

// Conversions: %s (const char16_t *), %c, %d, %u, %ld, %lu (all passed as
// 32-bit int: cast wider values first), %%; flags "-" and "0", width and
// precision.  Returns false on a format error or a failed append; what was
// appended before stays.
bool gs_format(GrowString *s, const char16_t *format, ...);
bool gs_vformat(GrowString *s, const char16_t *format, va_list args);

// Types formatted text into the input queue as keys that are already mapped.
bool stuff_input(const char16_t *format, ...);
// Nothing typed by the editor waiting.
void reset_stuff_state();
