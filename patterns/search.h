// Searching.
#pragma once

struct Window;

bool search_command(Window *window, const char16_t *pattern, char16_t direction);

struct Position;

// Searches from start for a pattern already in the internal syntax, without
// wrapping around the buffer's ends; the last search pattern stays as it was.
// Answers a shared slot valid until the next search, or null.
Position *search_fixed(Window *window, const Position *start, bool backward, const char16_t *pattern);

struct Line;

// The pattern address of an ex command line: cursor stands after the opening
// "/" (forward) or "?" (backward) and is left after the closing one.  The
// cursor line is searched last.  Answers the line found, or null (reported).
Line *search_address(Window *window, char16_t direction, const char16_t **cursor);
