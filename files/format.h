// Line-ending formats and code types: the table and the current selection.
#pragma once

#include <cstdint>

struct Line;
struct TextFile;
struct Window;

struct TextFormat {
    int32_t first_terminator;
    int32_t second_terminator; // -1 for none
    int32_t eof_char;          // -1 for none
    int32_t fallback;          // either terminator alone also ends a line
};

enum CodeType { CODE_MULTIBYTE = 0, CODE_UNICODE = 1, CODE_BINARY = 2 };

// The rows of text_formats, which are also the values of "format".
enum FormatIndex { FORMAT_CSTRING, FORMAT_MACINTOSH, FORMAT_DOS, FORMAT_QNX, FORMAT_TOS, FORMAT_UNIX };

constexpr int FORMAT_COUNT = 6;
extern const TextFormat text_formats[FORMAT_COUNT];
extern const char16_t *const format_names[FORMAT_COUNT + 1];
extern const char16_t *const codetype_names[4];

// The form the latest read or write went by, which its reports name;
// "INTERNAL ERROR" until the first one.
extern TextFormat current_format;
extern const char16_t *current_format_name;
extern int32_t current_codetype;
extern const char16_t *current_codetype_name;

bool format_select(int32_t index);
bool codetype_select(int32_t codetype);
// The change checks of "format" and "codetype": a valid value also becomes
// the window's buffer's own.
bool check_format(Window *window, intptr_t value, bool report);
bool check_codetype(Window *window, intptr_t value, bool report);

// The first row whose only terminator is the character, or -1.
int32_t format_find_single(int32_t c);

// Reads a file into a chain of lines: the number of lines, or -1 when the
// file does not exist, -2 when it cannot be opened, -4 when memory ran out.
// With detect (the buffer is being filled from its file) the first line may
// switch the format to the one the file uses, and the form the file was
// read in becomes the window's buffer's (files/form.h).
int32_t text_read_file(Window *window, const char16_t *path, Line **first, Line **last, const char16_t *note,
                       const char16_t *missing, bool detect);
// Writes the window's buffer from first to last (none: its first and last
// line) in the buffer's own format and code type.
bool text_write_file(Window *window, const char16_t *path, Line *first, Line *last, bool force);
// Adds the lines from first to last to the end of the file, which is made
// when it is not there.
bool text_append_file(Window *window, const char16_t *path, Line *first, Line *last, bool force);
// Writes the lines to an open file, which it closes, each with the
// terminators of the format; the counts go to the slots that are given.
// A file marked to_disk is synced before it is closed.
bool text_write_lines(Window *window, TextFile *file, Line *first, Line *last, int32_t *chars, int32_t *lines,
                      int32_t format);
