// Child processes and the ways the editor ends.
#pragma once

#include <cstdint>

int run_command(const char16_t *command_line);
bool ctrl_handler(uint32_t event);
void ctrl_handler_install();
void ctrl_handler_remove();
[[noreturn]] void editor_exit(int status);

struct Window;
struct Line;

// The lines a filter replaces: first up to, not including, stop, in the
// window's buffer.  Null while no range has been named.
extern Window *filter_window;
extern Line *filter_first;
extern Line *filter_stop;
// Names the range from first to last inclusive, in either order.
void set_filter_range(Window *window, Line *first, Line *last);
// Replaces the filter range set by the "!" commands by the command's output.
void filter_lines(Window *window, const char16_t *command);
