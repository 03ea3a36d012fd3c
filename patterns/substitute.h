// Substitute and global commands.
#pragma once

#include <cstdint>

struct Window;
struct Line;

void substitute_command(Window *window, Line *first, Line *last, const char16_t *argument);
// Answers the number of lines changed.
int32_t repeat_substitute(Window *window, Line *first, Line *last, const char16_t *flags);
void repeat_substitute_search(Window *window, Line *first, Line *last, const char16_t *flags);
void global_command(Window *window, Line *first, Line *last, const char16_t *argument, bool sense);
