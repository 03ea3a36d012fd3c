// Marks and line utilities.
#pragma once

#include <cstdint>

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

// Where one character of a line lands in a window: its row within the line's
// rows, its screen column (the number margin included), its width there, and
// its display column in the text (margin excluded).
struct CellSpot {
    int32_t row;
    int32_t column;
    int32_t width;
    int32_t vcol;
};

// Lays a line out in the window's columns as the screen update draws it: a
// character's form that does not fit in the rest of a row starts the next
// row, and in list mode the closing '$' never takes a row's last column.
// Answers the rows the line takes (at least 1); when spot is given it gets
// the cell of the character at index, or of the line's end when index is at
// or beyond the length (that cell may lie in the row after the last).
int line_layout(Window *window, const Line *line, int32_t index, CellSpot *spot);
// Screen rows a line takes in the window, at least 1.
int line_rows(Window *window, Line *line);
// Rows from the earlier of a and b up to, not including, the later; stops
// once the sum reaches twice the window's rows.
int rows_between(Window *window, Line *a, Line *b);
