// Line-ending formats and code types: the table and the current selection.
#pragma once

#include <cstdint>

struct Window;

struct TextFormat {
    int32_t first_terminator;
    int32_t second_terminator; // -1 for none
    int32_t eof_char;          // -1 for none
    int32_t fallback;          // either terminator alone also ends a line
};

enum CodeType { CODE_MULTIBYTE = 0, CODE_UNICODE = 1, CODE_BINARY = 2 };

constexpr int FORMAT_COUNT = 6;
extern const TextFormat text_formats[FORMAT_COUNT];
extern const char16_t *const format_names[FORMAT_COUNT + 1];
extern const char16_t *const codetype_names[4];

// The current selection, "INTERNAL ERROR" until the first one.
extern TextFormat current_format;
extern const char16_t *current_format_name;
extern int32_t current_codetype;
extern const char16_t *current_codetype_name;

bool format_select(int32_t index);
bool codetype_select(int32_t codetype);
bool check_format(Window *window, intptr_t value, bool report);
bool check_codetype(Window *window, intptr_t value, bool report);
