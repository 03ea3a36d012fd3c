// What the file, buffer and window commands share among themselves.
#pragma once

#include <cstdint>

struct Window;
struct Buffer;
struct Line;

extern const char16_t NO_WRITE_SINCE_CHANGE[];

// A copy of name becomes the alternate file, the old one freed.
void set_alternate(const char16_t *name, uint32_t line);
// Frees a buffer no window shows any more, with its names and undo list.
void release_buffer(Buffer *buffer);
// text_write_file, with a reason shown for a failure it left unexplained.
bool write_buffer(Window *window, const char16_t *path, Line *first, Line *last, bool force);

// ":r !command": the command's output goes in after the line, as one change.
void ex_read_command(Window *window, const char16_t *command, Line *line);
// ":w !command": the lines from first to last (none: the whole buffer) are
// the command's input; what it prints is listed on the screen.
bool ex_write_command(Window *window, const char16_t *command, Line *first, Line *last);
