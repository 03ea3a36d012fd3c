// Characters of the editor's UTF-16 text: a high surrogate followed by a low
// one is a single character, so that no command ever cuts a pair in two (a
// half on its own has no form in UTF-8 or in a code page).  A half without
// its partner counts as a character of its own.
#pragma once

#include <cstdint>
#include <cwctype>

#include "text/utf8.h"

// The blanks of indentation, of tags files and of the commands' fields.
inline bool is_space_or_tab(char16_t c) { return c == u' ' || c == u'\t'; }

// White space as the C library's wide classes have it, the spaces beyond
// ASCII among it; never the terminating NUL.
inline bool is_wide_space(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// The index just after the character at index; index itself at the end.
inline int32_t char_end(const char16_t *text, int32_t index) {
    if (text[index] == 0) return index;
    return is_high_surrogate(text[index]) && is_low_surrogate(text[index + 1]) ? index + 2 : index + 1;
}

// Where the character before index begins; 0 at the start.
inline int32_t char_before(const char16_t *text, int32_t index) {
    if (index >= 2 && is_low_surrogate(text[index - 1]) && is_high_surrogate(text[index - 2])) return index - 2;
    return index > 0 ? index - 1 : 0;
}

// Where the character holding index begins: index, unless it is the second
// half of a pair.
inline int32_t char_start(const char16_t *text, int32_t index) {
    return index > 0 && is_low_surrogate(text[index]) && is_high_surrogate(text[index - 1]) ? index - 1 : index;
}

// The character that a high and a low surrogate stand for.
inline int32_t pair_value(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<int32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}

// The character at index as one value: a pair as the character it stands
// for, a half on its own (or any other unit) as itself.
inline int32_t char_value(const char16_t *text, int32_t index) {
    char16_t c = text[index];
    return is_high_surrogate(c) && is_low_surrogate(text[index + 1]) ? pair_value(c, text[index + 1]) : c;
}

// The code units of a character value: 1, or 2 for one beyond 16 bits.
inline int char_units(int32_t value, char16_t out[2]) {
    if (value < 0x10000) {
        out[0] = static_cast<char16_t>(value);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    return 2;
}
