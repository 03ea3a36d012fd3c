// Substitute and global commands.
#pragma once

#include <cstdint>

struct Window;
struct Line;
struct PatternRef;

// The pattern and replacement that "&" and "~" repeat, or null.
extern PatternRef *last_subst_pattern;
extern char16_t *last_replacement;

// Each answers the number of lines changed (for the global command, lines
// deleted or substitutions made), 0 when nothing was done.
int32_t substitute_command(Window *window, Line *first, Line *last, const char16_t *argument);
int32_t repeat_substitute(Window *window, Line *first, Line *last, const char16_t *flags);
int32_t repeat_substitute_search(Window *window, Line *first, Line *last, const char16_t *flags);
int32_t global_command(Window *window, Line *first, Line *last, const char16_t *argument, bool sense);
// Replaces matches of the last pattern in the lines from first to last (the
// cursor line when none) by the expansion of the template; flags "g" means
// every match of a line, not only the first.  One undo step.
int32_t do_substitute(Window *window, Line *first, Line *last, const char16_t *replacement, const char16_t *flags);
