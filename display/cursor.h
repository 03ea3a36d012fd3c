// The cursor's screen position and scrolling to keep it visible.
#pragma once

#include <cstdint>

struct Window;
struct Line;

// cursor_row, cursor_col, cursor_vcol and cursor_rows from the cursor and top.
void compute_cursor(Window *window);
// The column part only, after a motion within the line; sets moved.
void compute_cursor_column(Window *window);
// Scrolls or recentres so that the cursor's line is shown.
void keep_cursor_visible(Window *window);
// Chooses top so that line has about `above` rows above it, and redraws.
void recentre(Window *window, Line *line, int above);
// Move top back or forward by up to n lines; answer the rows that came into
// or went out of view.  The caller redraws.
int top_back(Window *window, int n);
int top_forward(Window *window, int n);
// Move the view by n lines with the screen's rows moved to match.
void scroll_back_lines(Window *window, int n);
void scroll_forward_lines(Window *window, int n);
