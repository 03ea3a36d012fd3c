// Searching.
#pragma once

#include <cstdint>

struct Window;
struct Position;
struct Line;
struct RegexProgram;

bool search_command(Window *window, const char16_t *pattern, char16_t direction);

// Searches from start for a pattern already in the internal syntax, without
// wrapping around the buffer's ends; the last search pattern stays as it was.
// Answers a shared slot valid until the next search, or null.
Position *search_fixed(Window *window, const Position *start, bool backward, const char16_t *pattern);

// The pattern address of an ex command line: cursor stands after the opening
// "/" (forward) or "?" (backward) and is left after the closing one.  The
// cursor line is searched last.  Answers the line found, or null (reported).
Line *search_address(Window *window, char16_t direction, const char16_t **cursor);

// A compiled pattern shared by its holders; freed when the last lets go.
struct PatternRef {
    RegexProgram *program;
    int32_t count;
};

// The pattern that "n", "N", "~" and empty patterns reuse, or null.
extern PatternRef *last_pattern;

// No pattern searched for, substituted or listed yet.
void reset_search_state();
void reset_substitute_state();
void reset_global_state();

// Rewrites typed text in the dialect of "regextype" into the internal syntax,
// stopping at the delimiter outside a set or at the end; cursor is left on
// the delimiter (or the end).  Answers an owned string, or null.
char16_t *translate_pattern(const char16_t **cursor, char16_t delimiter);
// Compiles with count 1; null when the compiler refused (reported).
PatternRef *pattern_new(const char16_t *pattern);
void pattern_release(PatternRef *ref);
// Makes the typed pattern at text the last pattern (an empty one reuses it).
// Answers the text after the pattern and its delimiter, or null.
const char16_t *parse_pattern(const char16_t *text, char16_t delimiter, bool terminated);

// Searches with the typed pattern at *cursor, which is advanced past it.
Position *search_text(Window *window, const Position *start, bool backward, const char16_t **cursor);

// Matching the last pattern in lines.  Every result is the shared slot.
Position *match_in_line(Line *line, int32_t column);
// The last match starting before limit (negative: no limit).
Position *last_match_before(Line *line, int32_t column, int32_t limit);
Position *search_forward(Window *window, Line *line, int32_t column, bool wrap);
Position *search_backward(Window *window, Line *line, int32_t column, bool wrap);
