// How lines lay out in a window's columns: the rows each takes and the cell
// each character lands in.  A line's measure is kept until its text, the
// window's width, a setting that changes layout or the character display
// changes, so that asking again costs a look-up.
#pragma once

#include <cstdint>

struct Window;
struct Line;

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
// A place on a line from which its rows can be drawn: before the character
// at index, standing at column of row, vcol display columns into the text.
struct LayoutPoint {
    int32_t index;
    int32_t row;
    int32_t column;
    int32_t vcol;
};
// The latest place the measure knows of that stands in a row before row (the
// line's start when row is 0), for drawing the rows from row on without
// walking the line from its start.
LayoutPoint layout_point_before_row(Window *window, const Line *line, int32_t row);
// Rows from the earlier of a and b up to, not including, the later; stops
// once the sum reaches twice the window's rows.
int rows_between(Window *window, Line *a, Line *b);

// The work done, for the benchmarks: lines measured from their start, and
// characters walked over by those measures and by finding cells.
struct LayoutCounts {
    int64_t lines;
    int64_t chars;
};
extern LayoutCounts layout_counts;

// Forgets every measure, as a fresh editor has none.
void reset_layout_cache();
