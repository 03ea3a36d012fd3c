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
struct TextFile;

// A name for a temporary or preserve file: the base's last component in the
// home directory, with the first free suffix '.$$$', '.$$1', ...  The
// caller owns it; null when memory ran out.
char16_t *temp_name(const char16_t *base);

// Runs the command with what the writer puts in a temporary file as its
// input, and hands its output and errors to the reader.  Writer and reader
// answer -1 on failure.  True when the command ran and its output was read.
using FilterWriter = int32_t (*)(TextFile *file, void *context);
using FilterReader = int32_t (*)(TextFile *file, void *context);
bool run_filter(const char16_t *command, FilterWriter writer, FilterReader reader, void *context);

// The lines a filter replaces: first up to, not including, stop, in the
// window's buffer.  Null while no range has been named.
extern Window *filter_window;
extern Line *filter_first;
extern Line *filter_stop;
// Names the range from first to last inclusive, in either order.
void set_filter_range(Window *window, Line *first, Line *last);
// Replaces the filter range set by the "!" commands by the command's output.
void filter_lines(Window *window, const char16_t *command);
