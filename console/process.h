// Child processes and the ways the editor ends.
#pragma once

#include <cstdint>

#include "text/model.h"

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

// What the writer and reader below work on: the lines from first up to,
// not including, stop go to the command (none when first is stop), and
// what it prints comes back as a chain of new lines, one a line it ended
// with a carriage return, a line feed or both.
struct FilterRun {
    Line *first;
    Line *stop;
    LineChain output; // not yet in any buffer
};
int32_t filter_write_range(TextFile *file, void *run);
int32_t filter_read_lines(TextFile *file, void *run);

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
