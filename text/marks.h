// Marks and line utilities.
#pragma once

#include <cstdint>

// The measures of lines in a window's rows (line_layout, line_rows,
// rows_between) belong to the display, beside the cache that keeps them.
#include "display/layout.h"

struct Window;
struct Buffer;
struct Line;
struct Position;

// Every named mark and the context mark are forgotten.
void clear_marks(Buffer *buffer);
// False when name is not a letter or all the buffer's slots hold other names.
bool set_mark(char16_t name, Buffer *buffer, Position position);
// The previous-context mark: the cursor before a jump, the target of ' and `.
void set_context_mark(Window *window);
// The marked position (' and ` name the context mark), or null when unset.
Position *find_mark(char16_t name, Buffer *buffer);
// Forgets every mark on a line that leaves the buffer.
void drop_marks(Line *line, Buffer *buffer);

// Splits text in place at any character of delimiters.  Answers the word
// count and, through words, a null-terminated array of pointers into text
// (allocated with alloc_mem; null when there are no words or memory ran out).
int split_words(char16_t *text, const char16_t *delimiters, char16_t ***words);
