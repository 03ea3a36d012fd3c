// Substitute and global commands.
#pragma once

#include <cstdint>

struct Window;
struct Line;

// Each answers the number of lines changed (for the global command, lines
// deleted or substitutions made), 0 when nothing was done.
int32_t substitute_command(Window *window, Line *first, Line *last, const char16_t *argument);
int32_t repeat_substitute(Window *window, Line *first, Line *last, const char16_t *flags);
int32_t repeat_substitute_search(Window *window, Line *first, Line *last, const char16_t *flags);
int32_t global_command(Window *window, Line *first, Line *last, const char16_t *argument, bool sense);
